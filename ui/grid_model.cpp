/*
 * Translates between a Grid's own row and column numbers and those of a Qt view, splitting off the
 * first fixed row and column as headers. Rebuild takes a snapshot of the shown rows and columns,
 * and the index functions and counts answer from it, while texts and styles are read from the live
 * Grid. Changes arrive through one listener: OnGridChange turns them into Qt signals, and a Grid
 * reset is the only change that takes a new snapshot. Edits go to the Grid through setData. The
 * Grid may be destroyed before the model or after it, and the shared Link handles both orders.
 */
#include "ui/grid_model.h"

#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/picture_store.h"
#include "ui/qt_text.h"
#include "ui/twips.h"
#include "core/number_format.h"

#include <QBrush>
#include <QFontMetrics>

#include <algorithm>
#include <memory>
#include <string>

namespace memoran {

namespace {

// The size of a cell whose look names no font size and whose base font has none.
constexpr double kFallbackPoints = 9;

} // namespace

// Lives in the listener's closure, so it is destroyed when the Grid drops that listener. If
// `model` is still set then, the Grid went first and the model is told; if it is null, the model
// went first and nothing is called.
struct GridModel::Link
{
    GridModel* model = nullptr;
    ~Link()
    {
        if (model != nullptr)
            model->OnGridDestroyed();
    }
};

GridModel::GridModel(Grid* grid, QObject* parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
    , m_pictures(&PictureStore::Icon)
{
    if (m_grid != nullptr) {
        auto link = std::make_shared<Link>();
        link->model = this;
        m_link = link.get();
        m_listenerId = m_grid->AddListener([link](const GridChange& change) {
            if (link->model != nullptr)
                link->model->OnGridChange(change);
        });
    }
    // No begin or end of a reset here: no view can be attached to the model yet.
    Rebuild();
}

GridModel::~GridModel()
{
    // A null link means there was no Grid or it is already gone, so m_grid is not touched. `model`
    // is cleared before RemoveListener, because dropping the listener destroys the Link, which
    // would otherwise call back into this half-destroyed model.
    if (m_link != nullptr) {
        m_link->model = nullptr;
        m_grid->RemoveListener(m_listenerId);
    }
}

void GridModel::OnGridDestroyed()
{
    // Runs from the Link's destructor, so the pointer is about to dangle. m_grid is cleared before
    // Rebuild, which then leaves an empty table. Receivers of gridReset find SourceGrid() null
    // here.
    m_link = nullptr;
    beginResetModel();
    m_grid = nullptr;
    Rebuild();
    endResetModel();
    emit gridReset();
}

// With shown rows {0, 2, 3} and a fixed row, row 0 becomes the header, the offset is 1 and view
// rows 0 and 1 are Grid rows 2 and 3. If Grid row 0 is hidden there is no header row and the
// offset is 0. The offset is 1 only when m_shown has an entry, so rowCount cannot go negative.
void GridModel::Rebuild()
{
    m_shown.clear();
    m_rowOffset = 0;
    m_cols = 0;
    m_headerRow = false;
    m_headerCol = false;
    if (m_grid == nullptr)
        return;
    m_shown = m_grid->ShownRows();
    m_headerRow = m_grid->FixedRows() > 0 && !m_shown.empty() && m_shown.front() == 0;
    m_rowOffset = m_headerRow ? 1 : 0;
    m_headerCol = m_grid->FixedCols() > 0 && m_grid->Cols() > 0;
    m_cols = m_grid->Cols() - (m_headerCol ? 1 : 0);
}

void GridModel::OnGridChange(const GridChange& change)
{
    switch (change.kind) {
    case GridChange::Kind::Reset:
        // Rebuild has to run between the two calls, as the counts change there. gridReset comes
        // after them, once views can ask for the new rows.
        beginResetModel();
        Rebuild();
        endResetModel();
        emit gridReset();
        break;
    // One changed cell belongs to the corner, a header section or the data area, and each has its
    // own signal. A cell in a hidden row maps to -1 and is passed over.
    case GridChange::Kind::Cell: {
        const bool inHeaderRow = m_headerRow && change.row == 0;
        const bool inHeaderCol = m_headerCol && change.col == 0;
        if (inHeaderRow && inHeaderCol) {
            emit cornerChanged();
        } else if (inHeaderRow) {
            const int section = ViewCol(change.col);
            if (section >= 0)
                emit headerDataChanged(Qt::Horizontal, section, section);
        } else if (inHeaderCol) {
            const int section = ViewRow(change.row);
            if (section >= 0)
                emit headerDataChanged(Qt::Vertical, section, section);
        } else {
            const int row = ViewRow(change.row);
            const int col = ViewCol(change.col);
            if (row >= 0 && col >= 0)
                emit dataChanged(index(row, col), index(row, col));
        }
        break;
    }
    case GridChange::Kind::Visibility:
        emit gridVisibilityChanged(m_grid->Visible());
        break;
    case GridChange::Kind::CurrentCell:
        emit gridCurrentCellChanged(m_grid->Row(), m_grid->Col());
        break;
    case GridChange::Kind::TopRow:
        emit gridTopRowRequested(change.row);
        break;
    }
}

int GridModel::GridRow(int viewRow) const
{
    if (viewRow < 0 || std::size_t(viewRow + m_rowOffset) >= m_shown.size())
        return -1;
    return m_shown[std::size_t(viewRow + m_rowOffset)];
}

int GridModel::GridCol(int viewCol) const
{
    if (viewCol < 0 || viewCol >= m_cols)
        return -1;
    return viewCol + (m_headerCol ? 1 : 0);
}

// The binary search relies on m_shown being in ascending order. It starts after the header row, so
// that row gives -1. With {0, 2, 3} and offset 1, Grid row 2 gives 0, while hidden row 1 lands on
// 2, does not match and gives -1.
int GridModel::ViewRow(int gridRow) const
{
    const auto first = m_shown.begin() + m_rowOffset;
    const auto found = std::lower_bound(first, m_shown.end(), gridRow);
    if (found == m_shown.end() || *found != gridRow)
        return -1;
    return int(found - first);
}

int GridModel::ViewCol(int gridCol) const
{
    const int col = gridCol - (m_headerCol ? 1 : 0);
    return col >= 0 && col < m_cols ? col : -1;
}

// Like ViewRow, but a hidden row gives the next shown one: with {0, 2, 3} and offset 1, row 1
// gives 0 and row 4 gives -1.
int GridModel::ViewRowAtOrBelow(int gridRow) const
{
    const auto first = m_shown.begin() + m_rowOffset;
    const auto found = std::lower_bound(first, m_shown.end(), gridRow);
    return found == m_shown.end() ? -1 : int(found - first);
}

void GridModel::SetPictureProvider(PictureProvider provider)
{
    m_pictures = std::move(provider);
    // The cache key holds only number and size, so the old provider's pictures would otherwise
    // still be found.
    m_pictureCache.clear();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(
            index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DecorationRole});
}

QPixmap GridModel::Picture(int number, QSize size) const
{
    const auto key = std::make_tuple(number, size.width(), size.height());
    auto found = m_pictureCache.find(key);
    // A null pixmap is cached as well, so a number without a picture is asked for once per size.
    if (found == m_pictureCache.end())
        found
            = m_pictureCache.emplace(key, m_pictures ? m_pictures(number, size) : QPixmap()).first;
    return found->second;
}

void GridModel::SetBaseFont(const QFont& font)
{
    m_baseFont = font;
    // Cached fonts take what their style leaves open from the base font, so they are stale once it
    // changes.
    m_fontCache.clear();
}

// A negative `bold` means the base font's weight, 0 regular and above 0 bold. The reference points
// at m_baseFont or into the map; further insertions leave it valid, but SetBaseFont does not.
const QFont& GridModel::CellFont(const CellStyle& style) const
{
    if (style.fontName.empty() && style.fontSize <= 0 && style.bold < 0)
        return m_baseFont;
    const auto key = std::make_tuple(style.fontName, style.fontSize, int(style.bold));
    auto found = m_fontCache.find(key);
    if (found == m_fontCache.end()) {
        const QString family
            = style.fontName.empty() ? m_baseFont.family() : ToQString(style.fontName);
        // pointSizeF is -1 for a font sized in pixels, hence the fallback below.
        double points = style.fontSize > 0 ? style.fontSize : m_baseFont.pointSizeF();
        if (points <= 0)
            points = kFallbackPoints;
        const bool bold = style.bold < 0 ? m_baseFont.bold() : style.bold > 0;
        found = m_fontCache.emplace(key, MakeFont(family, points, bold)).first;
    }
    return found->second;
}

Qt::Alignment GridModel::HorizontalAlignment(
    int gridRow, int gridCol, std::string_view displayText) const
{
    if (m_grid == nullptr)
        return Qt::AlignLeft;
    Align align = m_grid->Style(gridRow, gridCol).align;
    if (align == Align::Default)
        align = m_grid->ColAlign(gridCol);
    switch (align) {
    case Align::Left:
        return Qt::AlignLeft;
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    default:
        // Judges the text as displayed, not as stored.
        return ParseNumber(displayText, nullptr) ? Qt::AlignRight : Qt::AlignLeft;
    }
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size()) - m_rowOffset;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::CellData(int gridRow, int gridCol, int role) const
{
    // Checked against the live Grid, because within a batch the snapshot may still list rows the
    // Grid has already lost.
    if (m_grid == nullptr || gridRow < 0 || gridCol < 0 || gridRow >= m_grid->Rows()
        || gridCol >= m_grid->Cols())
        return {};
    const CellStyle& style = m_grid->Style(gridRow, gridCol);
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(m_grid->DisplayText(gridRow, gridCol));
    case Qt::EditRole:
        return ToQString(m_grid->Text(gridRow, gridCol));
    case Qt::BackgroundRole:
        // An empty value leaves the colour to the view's palette.
        if (style.back == kDefaultColor)
            return {};
        return QBrush(ToQColor(style.back));
    case Qt::ForegroundRole:
        if (style.fore == kDefaultColor)
            return {};
        return QBrush(ToQColor(style.fore));
    case Qt::FontRole:
        if (style.fontName.empty() && style.fontSize <= 0 && style.bold < 0)
            return {};
        return CellFont(style);
    case Qt::TextAlignmentRole:
        return int(HorizontalAlignment(gridRow, gridCol, m_grid->DisplayText(gridRow, gridCol))
            | Qt::AlignVCenter);
    case Qt::DecorationRole: {
        if (style.picture <= 0)
            return {};
        // The largest square that fits the cell, so the shorter side decides.
        const int side = std::min(
            TwipsToPixels(m_grid->ColWidth(gridCol)), TwipsToPixels(m_grid->RowHeight(gridRow)));
        const QPixmap picture = Picture(style.picture, QSize(side, side));
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    default:
        return {};
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    return CellData(GridRow(index.row()), GridCol(index.column()), role);
}

// Without the matching fixed row or column the answer is empty, where the base class would number
// the sections.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && m_headerRow)
        return CellData(0, GridCol(section), role);
    if (orientation == Qt::Vertical && m_headerCol)
        return CellData(GridRow(section), 0, role);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || m_grid == nullptr)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_grid->Editable() && m_grid->ColEditable(GridCol(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || m_grid == nullptr)
        return false;
    const int row = GridRow(index.row());
    const int col = GridCol(index.column());
    if (row < 0 || col < 0)
        return false;
    // Emits no dataChanged itself; that signal comes from OnGridChange when the Grid reports the
    // cell.
    m_grid->SetText(row, col, value.toString().toStdString());
    return true;
}

} // namespace memoran
