/*
 * Keeps a table whose rows can be reordered while the cells stay put: a row number leads through
 * rows[r].slot to a place in each column's storage, and the cell there holds the id of a look in a
 * shared list. The slots of the rows are a permutation of 0 to the row count minus 1, and code
 * that drops or moves rows has to keep it so. Changes of size go through StructureChanged, which
 * repairs the current cell before it notifies. Changes reach listeners at once or, between
 * BeginUpdate and EndUpdate, merged at the outermost EndUpdate.
 */
#include "core/grid.h"

#include "core/dates.h"
#include "core/grid_internal.h"
#include "core/text.h"
#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace memoran {

using grid_internal::ColumnCells;
using grid_internal::InlineCell;
using grid_internal::Layout;
using grid_internal::RowInfo;
using grid_internal::TextPool;

namespace {

const CellStyle kDefaultStyle;
const std::string kEmptyText;

} // namespace

// Returns the id of a look, adding the look when no equal one is listed. Index and list grow
// together: with 3 looks listed, an unknown one is entered in the index as 3 and pushed to place
// 3. Equal looks thus share one id.
std::uint32_t Grid::Impl::Intern(const CellStyle& style)
{
    // A NaN size would never compare equal and so would add a new entry on every call.
    if (std::isnan(style.fontSize)) {
        CellStyle sane = style;
        sane.fontSize = 0;
        return Intern(sane);
    }
    auto [it, inserted] = styleIndex.try_emplace(style, std::uint32_t(styles.size()));
    if (inserted)
        styles.push_back(style);
    return it->second;
}

// Calls the listeners from a copy of the list, so one may add or remove listeners while it runs. A
// listener removed during the round is still called in it, and one added waits for the next
// change.
void Grid::Impl::Emit(const GridChange& change)
{
    auto copy = listeners;
    for (auto& [id, listener] : copy)
        if (listener)
            listener(change);
}

// One cell's change, on the path of every bulk fill: inside a batch it only marks the batch.
void Grid::Impl::NotifyCell(int r, int c)
{
    if (batchDepth > 0)
        batchChanged = true;
    else
        Emit(GridChange {GridChange::Kind::Cell, r, c});
}

// Sends a change at once, or inside a batch only sets a flag. Row and column are dropped there: a
// Cell change is absorbed by the final Reset, and EndUpdate reads the current cell and top row
// afresh.
void Grid::Impl::Notify(GridChange::Kind kind, int r, int c)
{
    if (batchDepth > 0) {
        switch (kind) {
        case GridChange::Kind::Visibility:
            pendingVisibility = true;
            break;
        case GridChange::Kind::CurrentCell:
            pendingCurrentCell = true;
            break;
        case GridChange::Kind::TopRow:
            pendingTopRow = true;
            break;
        default:
            batchChanged = true;
            break;
        }
        return;
    }
    Emit(GridChange {kind, r, c});
}

void Grid::Impl::MoveSlot(std::uint32_t from, std::uint32_t to)
{
    for (auto& column : cells)
        column.Move(from, to);
}

// Storage holds exactly the slots of the rows; new rows take new slots at
// the end. Dropped rows free slots anywhere after a sort: kept rows from
// beyond the new end move into them, so that the storage can be cut.
void Grid::Impl::ResizeRows(std::size_t count)
{
    std::size_t old = rows.size();
    if (count < old) {
        std::vector<std::uint32_t> freed;
        // Freed slots below the cut and kept rows with slots beyond it are equal in number,
        // because the slots are a permutation. With slots 3, 0, 2, 1 cut to 2 rows, the dropped
        // rows free slot 1, and row 0 moves from slot 3 into it, leaving 1, 0.
        for (std::size_t r = count; r < old; ++r)
            if (rows[r].slot < count)
                freed.push_back(rows[r].slot);
        auto next = freed.begin();
        for (std::size_t r = 0; r < count && next != freed.end(); ++r) {
            if (rows[r].slot >= count) {
                MoveSlot(rows[r].slot, *next);
                rows[r].slot = *next++;
            }
        }
    }
    rows.resize(count);
    for (std::size_t r = old; r < count; ++r)
        rows[r].slot = std::uint32_t(r);
    // Cutting comes last: before the moves it would take the contents of kept rows with it.
    for (auto& column : cells)
        column.Resize(count);
}

void Grid::Impl::ResizeCols(int count)
{
    cols.resize(std::size_t(count));
    cells.resize(std::size_t(count));
    for (auto& column : cells)
        column.Resize(rows.size());
}

// Like the table it stands in for, the grid has a current cell at the first data cell
// once there is one, and keeps the current cell's numbers unless they fell off the end.
// `leaveFixed` moves a current cell that now lies in the headers into the data.
bool Grid::Impl::FixPosition(bool leaveFixed)
{
    int oldRow = row;
    int oldCol = col;
    // With 5 rows, 1 of them fixed, a current row of 4 becomes 2 when the grid shrinks to 3 rows.
    // With only the header left it becomes 0, and with no rows -1, for the move to the first data
    // cell needs count > fixed.
    auto fix = [leaveFixed](int& at, int count, int fixed) {
        if (at >= count)
            at = count - 1;
        if ((at < 0 || (leaveFixed && at < fixed)) && count > fixed)
            at = fixed;
    };
    fix(row, int(rows.size()), fixedRows);
    fix(col, int(cols.size()), fixedCols);
    if (topRow >= int(rows.size()))
        topRow = std::max(0, int(rows.size()) - 1);
    return row != oldRow || col != oldCol;
}

// Shown rows and the current cell may change with any change of rows or columns.
void Grid::Impl::StructureChanged(bool leaveFixed)
{
    shownDirty = true;
    bool moved = FixPosition(leaveFixed);
    // The reset goes out first, so that a listener knows of the new size before it hears of a
    // current cell inside it.
    NotifyReset();
    if (moved)
        Notify(GridChange::Kind::CurrentCell, row, col);
}

// Empties every cell and row, leaving `count` rows; the columns keep their
// layout and memory for the refill.
void Grid::Impl::ClearContents(std::size_t count)
{
    for (auto& column : cells)
        column.Clear(count);
    // All cells are alike now, so every row may take the slot of its number.
    rows.resize(count);
    for (std::size_t r = 0; r < count; ++r)
        rows[r] = RowInfo {std::uint32_t(r)};
    for (auto& c : cols)
        c = Column {};
    defaultRowHeight = grid_internal::kInitialRowHeight;
    defaultColWidth = grid_internal::kInitialColWidth;
    // The default look is entry 0 of both the list and the index. They must restart together,
    // since Intern takes the next id from the list's size.
    styles.assign(1, CellStyle {});
    styleIndex.clear();
    styleIndex.emplace(CellStyle {}, 0);
    shownDirty = true;
}

// Lists the rows by ascending number, the order ShownIndexOf's binary search rests on. It is const
// because ShownRows, a reading call, triggers it when the list is marked dirty.
void Grid::Impl::RebuildShown() const
{
    shown.clear();
    for (int r = 0; r < int(rows.size()); ++r)
        if (!rows[std::size_t(r)].hidden)
            shown.push_back(r);
    shownDirty = false;
}

// Applies `change` to the looks of a rectangle given by any two opposite corners and notifies at
// most once. Corners are ordered before they are clipped: rows 5 to 2 in a grid of 4 rows become 2
// to 5, then 2 to 3. A rectangle wholly outside ends up reversed and is left alone.
template<class Change>
void Grid::Impl::ChangeRange(int row1, int col1, int row2, int col2, Change&& change)
{
    Impl& impl = *this;
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, int(impl.rows.size()) - 1);
    col2 = std::min(col2, int(impl.cols.size()) - 1);
    if (row1 > row2 || col1 > col2)
        return;
    // The change depends only on the old look, so each old look is changed and interned once.
    constexpr std::uint32_t kUnmapped = std::numeric_limits<std::uint32_t>::max();
    // Sized once, although Intern may add looks on the way: each cell is visited once, so the ids
    // read here were all in the list before the loop began.
    std::vector<std::uint32_t> mapped(impl.styles.size(), kUnmapped);
    bool changed = false;
    for (int c = col1; c <= col2; ++c) {
        ColumnCells& column = impl.cells[std::size_t(c)];
        for (int r = row1; r <= row2; ++r) {
            const std::uint32_t slot = impl.SlotOf(r);
            const std::uint32_t old = column.Style(slot);
            if (mapped[old] == kUnmapped) {
                CellStyle style = impl.styles[old];
                change(style);
                mapped[old] = impl.Intern(style);
            }
            // A change that gives the same look back, such as painting a cell the colour it has,
            // writes nothing and notifies nobody.
            if (mapped[old] != old) {
                column.SetStyle(slot, mapped[old]);
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    if (row1 == row2 && col1 == col2)
        impl.Notify(GridChange::Kind::Cell, row1, col1);
    else
        impl.NotifyReset();
}

Grid::Grid()
    : m_impl(std::make_unique<Impl>())
{
}

Grid::~Grid() = default;

int Grid::Rows() const
{
    return int(m_impl->rows.size());
}

int Grid::Cols() const
{
    return int(m_impl->cols.size());
}

void Grid::SetRows(int rows)
{
    if (rows < 0 || rows == Rows())
        return;
    m_impl->ResizeRows(std::size_t(rows));
    m_impl->StructureChanged();
}

void Grid::SetCols(int cols)
{
    if (cols < 0 || cols == Cols())
        return;
    m_impl->ResizeCols(cols);
    m_impl->StructureChanged();
}

int Grid::FixedRows() const
{
    return m_impl->fixedRows;
}

int Grid::FixedCols() const
{
    return m_impl->fixedCols;
}

// A current cell caught in the new headers moves out, from row 0 to row 1 when n becomes 1. If n
// leaves no data row, FixPosition keeps the position.
void Grid::SetFixedRows(int n)
{
    if (n < 0 || n == m_impl->fixedRows)
        return;
    m_impl->fixedRows = n;
    m_impl->StructureChanged(true);
}

void Grid::SetFixedCols(int n)
{
    if (n < 0 || n == m_impl->fixedCols)
        return;
    m_impl->fixedCols = n;
    m_impl->StructureChanged(true);
}

std::string_view Grid::Text(int row, int col) const
{
    if (!m_impl->ValidCell(row, col))
        return {};
    return m_impl->cells[std::size_t(col)].Text(m_impl->SlotOf(row));
}

void Grid::SetText(int row, int col, std::string text)
{
    if (!m_impl->ValidCell(row, col))
        return;
    if (m_impl->cells[std::size_t(col)].SetText(m_impl->SlotOf(row), text))
        m_impl->NotifyCell(row, col);
}

std::string Grid::DisplayText(int row, int col) const
{
    return FormatForDisplay(Text(row, col), ColFormat(col));
}

// The reference points into the shared list of looks, which later changes can extend or replace,
// so copy the look to keep it past the next change.
const CellStyle& Grid::Style(int row, int col) const
{
    if (!m_impl->ValidCell(row, col))
        return kDefaultStyle;
    return m_impl->styles[m_impl->cells[std::size_t(col)].Style(m_impl->SlotOf(row))];
}

void Grid::SetStyle(int row, int col, const CellStyle& style)
{
    if (!m_impl->ValidCell(row, col))
        return;
    auto& column = m_impl->cells[std::size_t(col)];
    const std::uint32_t slot = m_impl->SlotOf(row);
    std::uint32_t interned = m_impl->Intern(style);
    if (column.Style(slot) == interned)
        return;
    column.SetStyle(slot, interned);
    m_impl->Notify(GridChange::Kind::Cell, row, col);
}

// `change` runs once for each different look in the rectangle, not once for each cell, so it can't
// be used to count or number cells. An empty function would throw when called and is turned away
// here.
void Grid::ModifyStyle(
    int row1, int col1, int row2, int col2, const std::function<void(CellStyle&)>& change)
{
    if (!change)
        return;
    m_impl->ChangeRange(row1, col1, row2, col2, change);
}

void Grid::SetBackColor(int row1, int col1, int row2, int col2, Color color)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [color](CellStyle& s) { s.back = color; });
}

void Grid::SetForeColor(int row1, int col1, int row2, int col2, Color color)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [color](CellStyle& s) { s.fore = color; });
}

void Grid::SetFontName(int row1, int col1, int row2, int col2, const std::string& name)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [&name](CellStyle& s) { s.fontName = name; });
}

void Grid::SetFontSize(int row1, int col1, int row2, int col2, float points)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [points](CellStyle& s) { s.fontSize = points; });
}

// False stores 0, a normal weight of the cell's own, not -1, which would leave the choice to the
// column or the view.
void Grid::SetBold(int row1, int col1, int row2, int col2, bool bold)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [bold](CellStyle& s) { s.bold = bold ? 1 : 0; });
}

void Grid::SetCellAlign(int row1, int col1, int row2, int col2, Align align)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [align](CellStyle& s) { s.align = align; });
}

void Grid::SetPicture(int row, int col, int picture)
{
    m_impl->ChangeRange(row, col, row, col, [picture](CellStyle& s) { s.picture = picture; });
}

void Grid::SetPictureAlign(int row1, int col1, int row2, int col2, Align align)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [align](CellStyle& s) { s.pictureAlign = align; });
}

int Grid::DefaultRowHeight() const
{
    return m_impl->defaultRowHeight;
}

void Grid::SetDefaultRowHeight(int twips)
{
    if (twips < 0 || twips == m_impl->defaultRowHeight)
        return;
    m_impl->defaultRowHeight = twips;
    m_impl->NotifyReset();
}

// A negative stored height means the row has none of its own. Zero is a height like any other, and
// a hidden row still answers with its height.
int Grid::RowHeight(int row) const
{
    if (!m_impl->ValidRow(row))
        return 0;
    int height = m_impl->rows[std::size_t(row)].height;
    return height < 0 ? m_impl->defaultRowHeight : height;
}

bool Grid::RowHasOwnHeight(int row) const
{
    return m_impl->ValidRow(row) && m_impl->rows[std::size_t(row)].height >= 0;
}

// A height equal to the default is still stored as the row's own, so the row keeps it when
// SetDefaultRowHeight is called later.
void Grid::SetRowHeight(int row, int twips)
{
    if (!m_impl->ValidRow(row) || twips < 0)
        return;
    auto& height = m_impl->rows[std::size_t(row)].height;
    if (height == twips)
        return;
    height = twips;
    m_impl->NotifyReset();
}

void Grid::SetAllRowHeights(int twips)
{
    if (twips < 0)
        return;
    m_impl->defaultRowHeight = twips;
    for (auto& r : m_impl->rows)
        r.height = -1;
    m_impl->NotifyReset();
}

bool Grid::RowHidden(int row) const
{
    return m_impl->ValidRow(row) && m_impl->rows[std::size_t(row)].hidden;
}

void Grid::SetRowHidden(int row, bool hidden)
{
    if (!m_impl->ValidRow(row))
        return;
    auto& flag = m_impl->rows[std::size_t(row)].hidden;
    if (flag == hidden)
        return;
    flag = hidden;
    // Without this mark ShownRows would go on returning the old list. It must be set before the
    // listeners are told, as they may ask for the list at once.
    m_impl->shownDirty = true;
    m_impl->NotifyReset();
}

void Grid::SetAllRowsHidden(bool hidden)
{
    for (auto& r : m_impl->rows)
        r.hidden = hidden;
    m_impl->shownDirty = true;
    m_impl->NotifyReset();
}

// With the default of 300 and a height of 450 for row 0, row 2 starts at 750. A row number past
// the end gives the height of the whole grid, and a negative one gives 0.
int Grid::RowTop(int row) const
{
    int top = 0;
    int end = std::min(row, Rows());
    for (int r = 0; r < end; ++r)
        top += RowHeight(r);
    return top;
}

int Grid::DefaultColWidth() const
{
    return m_impl->defaultColWidth;
}

void Grid::SetDefaultColWidth(int twips)
{
    if (twips < 0 || twips == m_impl->defaultColWidth)
        return;
    m_impl->defaultColWidth = twips;
    m_impl->NotifyReset();
}

int Grid::ColWidth(int col) const
{
    if (!m_impl->ValidCol(col))
        return 0;
    int width = m_impl->cols[std::size_t(col)].width;
    return width < 0 ? m_impl->defaultColWidth : width;
}

void Grid::SetColWidth(int col, int twips)
{
    if (!m_impl->ValidCol(col) || twips < 0)
        return;
    auto& width = m_impl->cols[std::size_t(col)].width;
    if (width == twips)
        return;
    width = twips;
    m_impl->NotifyReset();
}

Align Grid::ColAlign(int col) const
{
    return m_impl->ValidCol(col) ? m_impl->cols[std::size_t(col)].align : Align::Default;
}

void Grid::SetColAlign(int col, Align align)
{
    if (!m_impl->ValidCol(col) || m_impl->cols[std::size_t(col)].align == align)
        return;
    m_impl->cols[std::size_t(col)].align = align;
    m_impl->NotifyReset();
}

const std::string& Grid::ColFormat(int col) const
{
    return m_impl->ValidCol(col) ? m_impl->cols[std::size_t(col)].format : kEmptyText;
}

void Grid::SetColFormat(int col, std::string format)
{
    if (!m_impl->ValidCol(col) || m_impl->cols[std::size_t(col)].format == format)
        return;
    m_impl->cols[std::size_t(col)].format = std::move(format);
    m_impl->NotifyReset();
}

bool Grid::ColHidden(int col) const
{
    return m_impl->ValidCol(col) && m_impl->cols[std::size_t(col)].hidden;
}

// Unlike a row's flag this leaves the shown rows alone, since a hidden column hides no row.
void Grid::SetColHidden(int col, bool hidden)
{
    if (!m_impl->ValidCol(col) || m_impl->cols[std::size_t(col)].hidden == hidden)
        return;
    m_impl->cols[std::size_t(col)].hidden = hidden;
    m_impl->NotifyReset();
}

bool Grid::ColEditable(int col) const
{
    return m_impl->ValidCol(col) && m_impl->cols[std::size_t(col)].editable;
}

void Grid::SetColEditable(int col, bool editable)
{
    if (!m_impl->ValidCol(col) || m_impl->cols[std::size_t(col)].editable == editable)
        return;
    m_impl->cols[std::size_t(col)].editable = editable;
    m_impl->NotifyReset();
}

// Hidden columns count with their full width, as hidden rows do in RowTop.
int Grid::ColLeft(int col) const
{
    int left = 0;
    int end = std::min(col, Cols());
    for (int c = 0; c < end; ++c)
        left += ColWidth(c);
    return left;
}

int Grid::Row() const
{
    return m_impl->row;
}

int Grid::Col() const
{
    return m_impl->col;
}

void Grid::SetRow(int row)
{
    SetCurrentCell(row, m_impl->col);
}

void Grid::SetCol(int col)
{
    SetCurrentCell(m_impl->row, col);
}

void Grid::SetCurrentCell(int row, int col)
{
    // -1 means "no current row / column"; anything else must lie inside the grid.
    if (row < -1 || row >= Rows() || col < -1 || col >= Cols())
        return;
    if (row == m_impl->row && col == m_impl->col)
        return;
    m_impl->row = row;
    m_impl->col = col;
    m_impl->Notify(GridChange::Kind::CurrentCell, row, col);
}

std::string_view Grid::CurrentText() const
{
    return Text(m_impl->row, m_impl->col);
}

int Grid::TopRow() const
{
    return m_impl->topRow;
}

void Grid::SetTopRow(int row)
{
    if (!m_impl->ValidRow(row))
        return;
    m_impl->topRow = row;
    // Reported even when unchanged: the view may have scrolled away since.
    m_impl->Notify(GridChange::Kind::TopRow, row);
}

int Grid::BottomRow() const
{
    return m_impl->bottomRow;
}

// Stores the rows without notifying: the view is the caller, and a TopRow change would hand its
// own scrolling back to it as a request.
void Grid::ReportViewport(int topRow, int bottomRow)
{
    m_impl->topRow = topRow;
    m_impl->bottomRow = bottomRow;
}

bool Grid::Visible() const
{
    return m_impl->visible;
}

void Grid::SetVisible(bool visible)
{
    if (m_impl->visible == visible)
        return;
    m_impl->visible = visible;
    m_impl->Notify(GridChange::Kind::Visibility);
}

bool Grid::Editable() const
{
    return m_impl->editable;
}

void Grid::SetEditable(bool editable)
{
    m_impl->editable = editable;
}

// The counts stay, so the current cell needs no repair and a plain reset is enough, without
// StructureChanged.
void Grid::Clear()
{
    m_impl->ClearContents(m_impl->rows.size());
    m_impl->NotifyReset();
}

void Grid::Reset(int rows, int cols)
{
    if (rows < 0 || cols < 0)
        return;
    auto& impl = *m_impl;
    // The columns get their new number first, because ClearContents then gives each of them its
    // slots. The fixed counts are kept.
    impl.cols.resize(std::size_t(cols));
    impl.cells.resize(std::size_t(cols));
    impl.ClearContents(std::size_t(rows));
    impl.StructureChanged();
}

// The current cell keeps its number, so removing a row at or above it makes it name the row that
// followed, unless it falls off the end.
void Grid::RemoveRow(int row)
{
    if (!m_impl->ValidRow(row))
        return;
    auto& impl = *m_impl;
    // The last slot moves into the freed one, so that the storage can be cut.
    std::uint32_t freed = impl.SlotOf(row);
    std::uint32_t last = std::uint32_t(impl.rows.size() - 1);
    impl.rows.erase(impl.rows.begin() + row);
    // With slots 0, 1, 2, 3 and row 1 removed, the rows left have 0, 2, 3; the contents of slot 3
    // go to slot 1, and the last row now points there. A freed slot that is itself the last needs
    // only the cut.
    if (freed != last) {
        impl.MoveSlot(last, freed);
        for (auto& info : impl.rows)
            if (info.slot == last)
                info.slot = freed;
    }
    for (auto& column : impl.cells)
        column.Resize(last);
    impl.StructureChanged();
}

void Grid::LoadColumns(int firstRow, int rows, std::span<const GridColumnTexts> columns)
{
    auto& impl = *m_impl;
    if (firstRow < 0 || rows < 0 || firstRow > Rows())
        return;
    // The header rows take the first slots, so that the loaded rows fill the
    // rest in their order and a pass over a column reads it front to back.
    for (int r = 0; r < firstRow; ++r) {
        // Swapping rather than overwriting keeps the texts of a later header row that sits in slot
        // r. If a removal left row 0 in slot 1 and row 1 in slot 0, the two trade slots and
        // contents, and each still reads its own texts.
        const std::uint32_t slot = impl.rows[std::size_t(r)].slot;
        if (slot == std::uint32_t(r))
            continue;
        for (auto& info : impl.rows) {
            if (info.slot == std::uint32_t(r)) {
                info.slot = slot;
                break;
            }
        }
        for (auto& column : impl.cells)
            column.Swap(slot, std::uint32_t(r));
        impl.rows[std::size_t(r)].slot = std::uint32_t(r);
    }
    const std::size_t total = std::size_t(firstRow) + std::size_t(rows);
    impl.rows.resize(total);
    for (std::size_t r = std::size_t(firstRow); r < total; ++r)
        impl.rows[r] = RowInfo {std::uint32_t(r)};
    // The loop runs over the grid's columns, so a column with no texts given is loaded as empty
    // instead of keeping old cells.
    for (std::size_t c = 0; c < impl.cells.size(); ++c)
        impl.cells[c].Load(std::size_t(firstRow), std::size_t(rows),
            c < columns.size() ? columns[c] : GridColumnTexts {}, impl.loadBytes, impl.loadEnds);
    impl.StructureChanged();
}

const std::vector<int>& Grid::ShownRows() const
{
    if (m_impl->shownDirty)
        m_impl->RebuildShown();
    return m_impl->shown;
}

// With row 1 of 4 hidden the list is 0, 2, 3: row 2 gives index 1, while the search for row 1
// stops at 2 and gives -1.
int Grid::ShownIndexOf(int row) const
{
    const auto& shown = ShownRows();
    auto it = std::lower_bound(shown.begin(), shown.end(), row);
    if (it == shown.end() || *it != row)
        return -1;
    return int(it - shown.begin());
}

void Grid::BeginUpdate()
{
    ++m_impl->batchDepth;
}

void Grid::EndUpdate()
{
    if (m_impl->batchDepth == 0)
        return;
    if (--m_impl->batchDepth > 0)
        return;
    auto& impl = *m_impl;
    // The flags are taken and cleared before any listener runs, so a batch that a listener opens
    // starts clean and the same change is not reported twice.
    bool changed = std::exchange(impl.batchChanged, false);
    bool visibility = std::exchange(impl.pendingVisibility, false);
    bool current = std::exchange(impl.pendingCurrentCell, false);
    bool top = std::exchange(impl.pendingTopRow, false);
    if (changed)
        impl.Emit(GridChange {GridChange::Kind::Reset});
    if (visibility)
        impl.Emit(GridChange {GridChange::Kind::Visibility});
    // The position is read now, so a batch that moved the current cell several times reports only
    // where it ended up.
    if (current)
        impl.Emit(GridChange {GridChange::Kind::CurrentCell, impl.row, impl.col});
    if (top)
        impl.Emit(GridChange {GridChange::Kind::TopRow, impl.topRow});
}

// Ids count up and are not handed out again, so an old id can't remove a later listener.
int Grid::AddListener(Listener listener)
{
    int id = m_impl->nextListenerId++;
    m_impl->listeners.emplace_back(id, std::move(listener));
    return id;
}

void Grid::RemoveListener(int id)
{
    auto& listeners = m_impl->listeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                        [id](const auto& entry) { return entry.first == id; }),
        listeners.end());
}

} // namespace memoran
