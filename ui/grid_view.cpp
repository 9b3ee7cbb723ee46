/*
 * Shows a Grid in a Qt table view and carries changes both ways. Signals from the GridModel
 * re-apply the layout, the current cell or the top row, while the user's moves, typing and
 * scrolling go back in Grid numbers. As each direction would set off the other, m_syncing mutes
 * the current-cell handler and m_resetting mutes viewport reports during a rebuild. Mouse events
 * from cells, headers and the corner share one left-press flag and end in the same signals. Column
 * fitting measures texts and writes the widths to the Grid.
 */
#include "ui/grid_view.h"

#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/grid_painting.h"
#include "ui/picture_store.h"
#include "ui/qt_text.h"
#include "ui/row_heights.h"
#include "ui/table_behaviour.h"
#include "ui/text_measurer.h"
#include "ui/twips.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace memoran {

namespace {

// Texts measured exactly per column when fitting widths: the widest by a
// per-character estimate, which kerning and shaping change only slightly.
constexpr std::size_t kFitCandidates = 8;

} // namespace

// Lives inside the Grid's listener: when the Grid goes, so does the link, and
// the model learns that its Grid is gone.
GridView::GridView(Grid* grid, QWidget* parent)
    : QTableView(parent)
    , m_model(new GridModel(grid, this))
{
    auto* horizontal = new GridHeader(Qt::Horizontal, m_model, this);
    auto* vertical = new GridHeader(Qt::Vertical, m_model, this);
    horizontal->onMouse
        = [this](QEvent::Type type, Qt::MouseButton button, int section, QPoint pos) {
              OnHeaderMouse(Qt::Horizontal, type, button, section, pos);
          };
    vertical->onMouse = [this](QEvent::Type type, Qt::MouseButton button, int section, QPoint pos) {
        OnHeaderMouse(Qt::Vertical, type, button, section, pos);
    };
    setHorizontalHeader(horizontal);
    setVerticalHeader(vertical);

    auto* delegate = new GridDelegate(this, m_model);
    // The cell is only noted here; closeEditor emits typingFinished for it, so a handler that
    // rebuilds the table never does so under an open editor.
    delegate->onCommitted = [this](int row, int col) { m_typed = std::make_pair(row, col); };
    setItemDelegate(delegate);
    // Sections take the default size as they are made; setting it afterwards
    // would resize every row of a large table once more.
    if (grid != nullptr)
        vertical->setDefaultSectionSize(TwipsToPixels(grid->DefaultRowHeight()));
    setModel(m_model);

    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    // Whole rows at the top, as the Grid's top row is a row number; the
    // top-left cell shows Grid cell (0, 0).
    m_corner = SetUpTableView(this, this);

    m_model->SetBaseFont(font());
    // From here until ApplyLayout clears the flag, scroll bar changes are not reported, as they
    // would give the Grid rows from a half-built table.
    connect(
        m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_resetting = true; });
    connect(m_model, &GridModel::gridReset, this, &GridView::ApplyLayout);
    connect(m_model, &GridModel::gridVisibilityChanged, this, &QWidget::setVisible);
    connect(m_model, &GridModel::gridCurrentCellChanged, this, [this](int row, int col) {
        SyncCurrentFromGrid();
        emit currentCellChanged(row, col);
    });
    connect(m_model, &GridModel::gridTopRowRequested, this, &GridView::ScrollToGridRow);
    connect(m_model, &GridModel::cornerChanged, this, [this] {
        if (m_corner != nullptr)
            m_corner->update();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &GridView::ReportViewport);

    // The signals tell only of later changes, so the Grid's present state is applied by hand.
    // Visibility is applied only when it is off: setVisible(true) here would show a view without a
    // parent as a window at once.
    ApplyLayout();
    if (grid != nullptr && !grid->Visible())
        setVisible(false);
}

GridView::~GridView()
{
    // The view lets go of the model before the model goes.
    disconnect(m_model, nullptr, this, nullptr);
    // With the connections cut first, nothing the model emits while it is taken off and deleted
    // can reach ApplyLayout or the other handlers.
    setModel(nullptr);
    delete m_model;
}

// The order matters. The headers come first because the row and column steps ask whether they are
// hidden. The flag is cleared before the scroll, so that the rebuild ends with a report of the
// rows really shown.
void GridView::ApplyLayout()
{
    m_resetting = true;
    UpdateHeaders();
    ApplyRowHeights();
    ApplyColWidths();
    // The scroll range must fit the new rows before the top row is restored.
    updateGeometries();
    SyncCurrentFromGrid();
    m_resetting = false;
    if (Grid* g = SourceGrid())
        ScrollToGridRow(g->TopRow());
    else
        ReportViewport();
}

void GridView::UpdateHeaders()
{
    Grid* g = SourceGrid();
    const bool row = g != nullptr && m_headersVisible && m_model->HasHeaderRow();
    horizontalHeader()->setVisible(row);
    if (row)
        horizontalHeader()->setFixedHeight(TwipsToPixels(g->RowHeight(0)));
    const bool col
        = g != nullptr && m_headersVisible && m_model->HasHeaderCol() && !g->ColHidden(0);
    verticalHeader()->setVisible(col);
    if (col)
        verticalHeader()->setFixedWidth(TwipsToPixels(g->ColWidth(0)));
    if (m_corner != nullptr)
        m_corner->update();
}

void GridView::ApplyRowHeights()
{
    QHeaderView* header = verticalHeader();
    Grid* g = SourceGrid();
    const int rows = m_model->rowCount();
    // With no rows the list is emptied, as its row numbers would mean nothing for the next rows.
    // The default height is still brought up to date, since new sections take it as they are made.
    if (g == nullptr || rows == 0) {
        m_sizedRows.clear();
        if (g != nullptr && header->defaultSectionSize() != TwipsToPixels(g->DefaultRowHeight()))
            header->setDefaultSectionSize(TwipsToPixels(g->DefaultRowHeight()));
        return;
    }
    // The lambda turns each view row into its Grid row. isHidden() is asked rather than
    // isVisible(), which would be false for any header while the view itself is not on screen.
    const RowPixelSizes sizes = FitRowPixelSizes(rows,
        horizontalHeader()->isHidden() ? 0 : g->RowHeight(0), TwipsToPixels(g->DefaultRowHeight()),
        header->maximumSectionSize(), [&](int row) { return g->RowHeight(m_model->GridRow(row)); });
    ApplyRowPixelSizes(header, sizes, &m_sizedRows);
}

void GridView::ApplyColWidths()
{
    QHeaderView* header = horizontalHeader();
    Grid* g = SourceGrid();
    if (g == nullptr)
        return;
    // The running edge is kept in twips, starting after the fixed column when that is shown. A
    // hidden column does not move it, so the next shown column starts where the last one ended.
    long long left = verticalHeader()->isHidden() ? 0 : g->ColWidth(0);
    for (int col = 0; col < m_model->columnCount(); ++col) {
        const int gridCol = m_model->GridCol(col);
        const bool hidden = g->ColHidden(gridCol);
        setColumnHidden(col, hidden);
        if (hidden)
            continue;
        const long long right = left + g->ColWidth(gridCol);
        // The width is the distance between two rounded edges, so rounding errors do not add up
        // across the table. If a pixel were 15 twips and edges rounded down, three columns of 20
        // twips would have edges at 0, 1, 2 and 4 pixels: widths 1, 1 and 2, where rounding each
        // width alone would lose a pixel.
        header->resizeSection(col, TwipsEdge(right) - TwipsEdge(left));
        left = right;
    }
}

void GridView::SyncCurrentFromGrid()
{
    Grid* g = SourceGrid();
    QItemSelectionModel* selection = selectionModel();
    if (g == nullptr || selection == nullptr)
        return;
    const int row = m_model->ViewRow(g->Row());
    const int col = m_model->ViewCol(g->Col());
    // Moving the current cell from the Grid does not scroll: the Grid's top
    // row says where the view stands.
    const bool autoScroll = hasAutoScroll();
    setAutoScroll(false);
    // Keeps currentChanged from writing the cell back to the Grid it has just come from.
    m_syncing = true;
    // A view that selects rows shows the current row whole.
    const QItemSelectionModel::SelectionFlags rows = selectionBehavior() == SelectRows
        ? QItemSelectionModel::Rows
        : QItemSelectionModel::NoUpdate;
    // A negative row or column means the Grid's current cell has no cell in the view. clear() then
    // drops the current index along with the selection.
    if (row >= 0 && col >= 0)
        selection->setCurrentIndex(
            m_model->index(row, col), QItemSelectionModel::ClearAndSelect | rows);
    else
        selection->clear();
    m_syncing = false;
    setAutoScroll(autoScroll);
}

void GridView::ScrollToGridRow(int gridRow)
{
    // A row that is not shown gives way to the next one below it, and past the end to the last
    // row. The scroll bar counts whole rows, so a view row is its value.
    int row = m_model->ViewRowAtOrBelow(gridRow);
    if (row < 0)
        row = m_model->rowCount() - 1;
    if (row >= 0)
        verticalScrollBar()->setValue(row);
    // Called even though the scroll bar reports its changes: setting the value it already has
    // emits nothing, and a value past its maximum is cut back, so the Grid must hear which row
    // really came out on top.
    ReportViewport();
}

void GridView::ReportViewport()
{
    Grid* g = SourceGrid();
    if (m_resetting || g == nullptr)
        return;
    const int rows = m_model->rowCount();
    if (rows == 0) {
        // A bottom of -1 lies below either top, so the Grid gets an empty range.
        g->ReportViewport(m_model->HasHeaderRow() ? 1 : 0, -1);
        return;
    }
    int top = rowAt(0);
    if (top < 0)
        top = 0;
    // rowAt gives -1 where the rows end above the bottom edge. Five rows of 20 pixels in a
    // viewport of 300 leave pixel 299 empty, so the bottom is view row 4.
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = rows - 1;
    g->ReportViewport(m_model->GridRow(top), m_model->GridRow(bottom));
}

int GridView::GridRowAt(int y) const
{
    const int row = rowAt(y);
    return row < 0 ? -1 : m_model->GridRow(row);
}

int GridView::GridColAt(int x) const
{
    const int col = columnAt(x);
    return col < 0 ? -1 : m_model->GridCol(col);
}

void GridView::TrackMouse(int gridRow, int gridCol)
{
    m_mouseRow = gridRow;
    m_mouseCol = gridCol;
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    TrackMouse(GridRowAt(pos.y()), GridColAt(pos.x()));
    // Copied before the base call, which can move the current cell and so run handlers; a mouse
    // event processed inside them would overwrite the members.
    const int row = m_mouseRow;
    const int col = m_mouseCol;
    // Only the left button moves the current cell.
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = true;
        QTableView::mousePressEvent(event);
    } else {
        event->accept();
    }
    emit mousePressed(event->button(), row, col, viewport()->mapTo(this, pos));
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A press's handler may reset the model, which would make the view take
    // the double click for a press elsewhere; it is a press, then a request to type.
    mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !editTriggers().testFlag(DoubleClicked))
        return;
    // Looked up only after the press was handled, because an index taken earlier would be stale if
    // a handler reset the model.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        edit(index, DoubleClicked, event);
}

void GridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    TrackMouse(GridRowAt(pos.y()), GridColAt(pos.x()));
    const int row = m_mouseRow;
    const int col = m_mouseCol;
    QTableView::mouseMoveEvent(event);
    emit mouseMoved(row, col, viewport()->mapTo(this, pos));
}

void GridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    TrackMouse(GridRowAt(pos.y()), GridColAt(pos.x()));
    const int row = m_mouseRow;
    const int col = m_mouseCol;
    // Decided before the base call. The click belongs to the cell under the release, which may
    // differ from the pressed one and is -1 where there is no cell.
    const bool click = event->button() == Qt::LeftButton && m_leftPressed;
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = false;
        QTableView::mouseReleaseEvent(event);
    }
    if (click)
        emit clicked(row, col);
}

void GridView::OnHeaderMouse(Qt::Orientation orientation, QEvent::Type type, Qt::MouseButton button,
    int section, QPoint headerPos)
{
    const bool horizontal = orientation == Qt::Horizontal;
    // A header event always has one coordinate 0, the fixed row or column. The other comes from
    // the section, so section 2 of the horizontal header is row 0 and column GridCol(2), and no
    // section gives -1.
    const int row = horizontal ? 0 : (section < 0 ? -1 : m_model->GridRow(section));
    const int col = horizontal ? (section < 0 ? -1 : m_model->GridCol(section)) : 0;
    QHeaderView* header = horizontal ? horizontalHeader() : verticalHeader();
    const QPoint pos = header->viewport()->mapTo(this, headerPos);
    TrackMouse(row, col);
    switch (type) {
    case QEvent::MouseButtonPress:
        // A press of another button clears the flag, so a right press during a left one calls off
        // the click.
        m_leftPressed = button == Qt::LeftButton;
        emit mousePressed(button, row, col, pos);
        break;
    case QEvent::MouseMove:
        emit mouseMoved(row, col, pos);
        break;
    case QEvent::MouseButtonRelease:
        // The flag is cleared before the signal goes out, so one press gives at most one click
        // even if a handler causes further events.
        if (button == Qt::LeftButton && std::exchange(m_leftPressed, false))
            emit clicked(row, col);
        break;
    default:
        break;
    }
}

void GridView::OnCornerMouse(QEvent::Type type, Qt::MouseButton button, QPoint cornerPos)
{
    const QPoint pos = m_corner->mapTo(this, cornerPos);
    TrackMouse(0, 0);
    switch (type) {
    case QEvent::MouseButtonPress:
    // The second press of a double click counts as a press, so quick clicks on the corner each
    // give a click.
    case QEvent::MouseButtonDblClick:
        m_leftPressed = button == Qt::LeftButton;
        emit mousePressed(button, 0, 0, pos);
        break;
    case QEvent::MouseMove:
        emit mouseMoved(0, 0, pos);
        break;
    case QEvent::MouseButtonRelease:
        if (button == Qt::LeftButton && std::exchange(m_leftPressed, false))
            emit clicked(0, 0);
        break;
    default:
        break;
    }
}

void GridView::PaintCorner()
{
    QPainter painter(m_corner);
    PaintGridCell(&painter, m_corner->rect(), *m_model, 0, 0, palette(), true, false);
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_corner || m_corner == nullptr)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // Returning true keeps the button from painting itself over Grid cell (0, 0).
        PaintCorner();
        return true;
    // Eaten, so that the corner never selects the whole table.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        OnCornerMouse(event->type(), mouse->button(), mouse->position().toPoint());
        return true;
    }
    default:
        return QTableView::eventFilter(watched, event);
    }
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // A new height changes the bottom row even when the scroll bar's value, and with it the top
    // row, stays the same.
    ReportViewport();
}

void GridView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_model->SetBaseFont(font());
        viewport()->update();
    }
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    Grid* g = SourceGrid();
    // An invalid index, as when the table empties, leaves the Grid's current cell as it is.
    if (m_syncing || g == nullptr || !current.isValid())
        return;
    // The Grid reports the move back, which emits currentCellChanged.
    g->SetCurrentCell(m_model->GridRow(current.row()), m_model->GridCol(current.column()));
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Emptied before emitting, so a handler that opens another editor starts afresh. An edit that
    // committed nothing left no cell here and emits nothing.
    if (auto typed = std::exchange(m_typed, std::nullopt))
        emit typingFinished(typed->first, typed->second);
}

// Letters typed where typing is not allowed leave the current cell where it is.
void GridView::keyboardSearch(const QString&) { }

// Works in two passes, because exact measuring is slow: each shown cell gets a cheap estimate, and
// only the kFitCandidates widest per column are measured exactly. A column of 1000 texts costs
// 1000 estimates and at most 8 exact measurements. The fixed row and column are fitted too if
// shown.
void GridView::FitColumnWidths(int marginTwips)
{
    Grid* g = SourceGrid();
    if (g == nullptr)
        return;
    struct Candidate
    {
        int estimate;
        std::string text;
        TextMeasurer* measurer;
        int pictureSide;
        bool pictureCentred;
    };
    struct Column
    {
        int col;
        bool formatted;
        const CellStyle* lastStyle = nullptr;
        TextMeasurer* measurer = nullptr;
        std::vector<Candidate> widest; // widest estimate first
    };
    // A centred picture shares its width with the text, while any other stands beside it with
    // padding between. Text of 40 pixels and a picture of 16 need 40 when centred, otherwise 40 +
    // 16 + 2 = 58.
    auto need = [](int textWidth, const Candidate& candidate) {
        if (candidate.pictureSide == 0)
            return textWidth;
        return candidate.pictureCentred ? std::max(textWidth, candidate.pictureSide)
                                        : textWidth + candidate.pictureSide + kTextPadding;
    };

    // Owns the measurers for the whole call, as columns and candidates hold plain pointers to
    // them. Styles whose fonts have the same key share one.
    std::unordered_map<QString, std::unique_ptr<TextMeasurer>> measurers;
    auto measurerFor = [this, &measurers](const CellStyle& style) {
        const QFont& font = m_model->CellFont(style);
        auto& measurer = measurers[font.key()];
        if (!measurer)
            measurer = std::make_unique<TextMeasurer>(font);
        return measurer.get();
    };

    std::vector<Column> columns;
    for (int col = 0; col < g->Cols(); ++col)
        if (!g->ColHidden(col))
            columns.push_back(Column {col, !g->ColFormat(col).empty(), nullptr, nullptr, {}});

    // One pass in row order, as the Grid keeps its cells row by row.
    std::string formattedText;
    for (int row : g->ShownRows()) {
        for (Column& column : columns) {
            const CellStyle& style = g->Style(row, column.col);
            // Looks are shared between cells, so a column mostly keeps one measurer.
            if (&style != column.lastStyle) {
                column.lastStyle = &style;
                column.measurer = measurerFor(style);
            }
            std::string_view text = g->Text(row, column.col);
            if (column.formatted) {
                // The string is declared outside the loops because `text` only views it; it is
                // overwritten by the next formatted cell, which is why a kept candidate copies its
                // text.
                formattedText = g->DisplayText(row, column.col);
                text = formattedText;
            }
            // A picture is counted as wide as its row is high; 0 stands for no picture.
            const int side = style.picture > 0 ? TwipsToPixels(g->RowHeight(row)) : 0;
            if (text.empty() && side == 0)
                continue;
            Candidate candidate {0, {}, column.measurer, side, style.pictureAlign == Align::Center};
            candidate.estimate = need(column.measurer->Estimate(text), candidate);
            auto& widest = column.widest;
            // The last entry is the narrowest kept, so a full list turns away anything not wider.
            // On a tie the earlier row stays.
            if (widest.size() == kFitCandidates && candidate.estimate <= widest.back().estimate)
                continue;
            candidate.text = text;
            // The comparison is reversed because the list runs from widest to narrowest. A 70 put
            // into 90, 70, 50 lands after the equal 70.
            auto at = std::upper_bound(widest.begin(), widest.end(), candidate.estimate,
                [](int estimate, const Candidate& other) { return estimate > other.estimate; });
            widest.insert(at, std::move(candidate));
            if (widest.size() > kFitCandidates)
                widest.pop_back();
        }
    }

    const int gridLine = showGrid() ? 1 : 0;
    g->BeginUpdate();
    for (const Column& column : columns) {
        int width = 0;
        for (const Candidate& candidate : column.widest)
            width = std::max(width, need(candidate.measurer->Exact(candidate.text), candidate));
        // Text 60 pixels wide with grid lines on gives 60 + 2 * 2 + 1 = 65 pixels. A column
        // without any text or picture shrinks to padding, line and margin.
        const int pixels = width + 2 * kTextPadding + gridLine;
        g->SetColWidth(column.col, pixels * kTwipsPerPixel + marginTwips);
    }
    g->EndUpdate();
}

void GridView::SetGridLines(bool on)
{
    setShowGrid(on);
}

void GridView::SetScrollBars(bool on)
{
    // Turning the bars off only hides them; ScrollToGridRow still moves the table through the
    // hidden vertical bar.
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
}

void GridView::SetSelectionHighlight(bool on)
{
    m_highlight = on;
    viewport()->update();
}

void GridView::SetHeadersVisible(bool on)
{
    m_headersVisible = on;
    // The whole layout is redone, since row and column edges are counted from the headers' sizes.
    ApplyLayout();
}

void GridView::SetPictureProvider(GridModel::PictureProvider provider)
{
    m_model->SetPictureProvider(std::move(provider));
    // Cells already on screen would otherwise keep the old provider's pictures until something
    // else repainted them.
    viewport()->update();
}

} // namespace memoran
