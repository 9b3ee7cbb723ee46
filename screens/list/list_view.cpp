/*
 * Paints the anniversary list and turns mouse input on its cells, headers and corner into two
 * signals that speak of places and list columns instead of view rows and columns. Cells, headers
 * and corner are drawn by one function, so they look alike. The rows object owns the current cell:
 * currentChanged writes the view's choice into it and SyncCurrent brings it back, with m_syncing
 * keeping the second from triggering the first. After the rows change, Refresh has to run; it
 * resets the model, then sizes the rows, restores the current cell and sets the scroll position,
 * in that order.
 */
#include "screens/list/list_view.h"

#include "ui/qt_text.h"
#include "ui/row_heights.h"
#include "ui/table_behaviour.h"
#include "ui/twips.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace memoran {

namespace {

// Pixels between a cell's left and right edges and its text, as every table
// of the program has them.
constexpr int kTextPadding = 2;
// The list column indexes the looks table directly, so it must be a real column; callers filter
// out the negative "no column" value or pass view columns that exist.
int ColWidthTwips(int listCol)
{
    return kDbColumnLooks[std::size_t(listCol)].width;
}

void PaintCell(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment align,
    const QFont& font, const QPalette& palette, bool header, bool selected)
{
    // Selection wins over the header look, and the header look over a plain cell. The background
    // goes down first because text and lines are drawn on top of it.
    painter->fillRect(rect,
        palette.color(selected ? QPalette::Highlight
                : header       ? QPalette::Button
                               : QPalette::Base));
    if (!text.isEmpty()) {
        painter->setFont(font);
        painter->setPen(palette.color(selected ? QPalette::HighlightedText
                : header                       ? QPalette::ButtonText
                                               : QPalette::Text));
        // The padding comes off both sides, so a cell 80 pixels wide leaves 76 for its text,
        // whatever the alignment.
        painter->drawText(rect.adjusted(kTextPadding, 0, -kTextPadding, 0),
            int(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    }
    // Headers draw only their right and bottom edges; the left and top lines come from the
    // neighbours, so no line is doubled.
    if (header) {
        painter->setPen(palette.color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

// The fixed row or column: drawn as the table draws its cells, pressed as
// part of the table, and of a size fixed by the list's layout, so that no
// model reset measures its sections again.
class ListHeader : public QHeaderView
{
public:
    using MouseHandler = std::function<void(QEvent::Type, Qt::MouseButton, int section, QPoint)>;

    ListHeader(Qt::Orientation orientation, const ListModel* model, int thickness, QWidget* parent)
        : QHeaderView(orientation, parent)
        , m_model(model)
        , m_thickness(thickness)
    {
        SetUpTableHeader(this);
        if (orientation == Qt::Horizontal)
            setFixedHeight(thickness);
        else
            setFixedWidth(thickness);
    }

    MouseHandler onMouse;

    // length() is the sum of the section sizes, so the hint follows what ApplyColWidths and
    // ApplyRowHeights set without looking at any text.
    QSize sizeHint() const override
    {
        return orientation() == Qt::Horizontal ? QSize(length(), m_thickness)
                                               : QSize(m_thickness, length());
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const bool horizontal = orientation() == Qt::Horizontal;
        // The vertical header stands for a single list column, the running number, so each of its
        // sections takes that column's alignment; a horizontal section is first translated from
        // its view column.
        const int col = horizontal ? ListModel::ListCol(logicalIndex) : int(kDbColRow);
        if (col < 0)
            return;
        const QString text
            = m_model->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        // PaintCell leaves its own font and pen on the painter, so the state is put back for
        // whatever is painted next.
        painter->save();
        PaintCell(painter, rect, text, ListModel::Alignment(col, horizontal), font(), palette(),
            true, false);
        painter->restore();
    }

    // Sections neither resize, move nor select: every press is the table's.
    void mousePressEvent(QMouseEvent* event) override { Forward(QEvent::MouseButtonPress, event); }
    // The second press of a quick pair arrives as a double click; passing it on as a press keeps
    // fast clicking on a header from losing every other one.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        Forward(QEvent::MouseButtonPress, event);
    }
    void mouseMoveEvent(QMouseEvent* event) override { Forward(QEvent::MouseMove, event); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    // The position stays in header coordinates here and OnHeaderMouse maps it to the view.
    // logicalIndexAt gives -1 beyond the last section, which is passed on as it is. The base class
    // is not called, so it starts no resizing or selecting.
    void Forward(QEvent::Type type, QMouseEvent* event)
    {
        const QPoint pos = event->position().toPoint();
        if (onMouse)
            onMouse(type, event->button(), logicalIndexAt(pos), pos);
        event->accept();
    }

    const ListModel* m_model;
    int m_thickness;
};

// Paints the cells without the style's help, so no focus frame or other style decoration appears.
// The font is the view's, not the option's.
class ListDelegate : public QStyledItemDelegate
{
public:
    explicit ListDelegate(QTableView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        const int col = ListModel::ListCol(index.column());
        if (col < 0)
            return;
        PaintCell(painter, option.rect, index.data(Qt::DisplayRole).toString(),
            ListModel::Alignment(col, false), m_view->font(), option.palette, false,
            option.state.testFlag(QStyle::State_Selected));
    }

private:
    QTableView* m_view;
};

} // namespace

// The headers are installed before the model, so that the sections setModel creates belong to
// them. The model, headers and delegate are children of the view and go with it.
ListView::ListView(ListRows* rows, QWidget* parent)
    : QTableView(parent)
    , m_rows(rows)
    , m_model(new ListModel(rows, this))
{
    auto* horizontal
        = new ListHeader(Qt::Horizontal, m_model, TwipsToPixels(kDbHeaderHeight), this);
    auto* vertical
        = new ListHeader(Qt::Vertical, m_model, TwipsToPixels(ColWidthTwips(kDbColRow)), this);
    horizontal->onMouse
        = [this](QEvent::Type type, Qt::MouseButton button, int section, QPoint pos) {
              OnHeaderMouse(Qt::Horizontal, type, button, section, pos);
          };
    vertical->onMouse = [this](QEvent::Type type, Qt::MouseButton button, int section, QPoint pos) {
        OnHeaderMouse(Qt::Vertical, type, button, section, pos);
    };
    setHorizontalHeader(horizontal);
    setVerticalHeader(vertical);
    setItemDelegate(new ListDelegate(this));
    // Sections take the default size as they are made.
    vertical->setDefaultSectionSize(TwipsToPixels(kDbRowHeight));
    setModel(m_model);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The top-left cell shows the sort mark.
    m_corner = SetUpTableView(this, this);
    // Both need the sections that setModel has made.
    ApplyColWidths();
    ApplyRowHeights();
    // Rows scroll whole: the scroll bar's value is the top row. Its place is
    // noted while the rows are those the view shows; they change before a
    // refresh.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            m_topPlace = m_model->Place(value);
    });
}

void ListView::Refresh(Scroll scroll)
{
    // Copied before the reset, because the remembered place is the only link between the old view
    // rows and the new ones.
    const int topPlace = m_topPlace;
    m_refreshing = true;
    m_model->Refresh();
    ApplyRowHeights();
    // The scroll range must fit the new rows before the top row is set.
    updateGeometries();
    SyncCurrent();
    int top = 0;
    if (scroll == Scroll::KeepTop && topPlace >= 0) {
        const std::vector<int>& shown = m_rows->Shown();
        // Finds the first shown place not below the old top, which needs Shown in ascending order.
        // With places 2, 5 and 9 shown, an old top of 5 gives row 1, 6 gives row 2 (place 9), and
        // 12 gives 3, which the next line brings back to 2. With nothing shown the result is -1,
        // raised to 0 when the scroll bar is set.
        top = int(std::lower_bound(shown.begin(), shown.end(), topPlace) - shown.begin());
        top = std::min(top, m_model->rowCount() - 1);
    }
    verticalScrollBar()->setValue(std::max(top, 0));
    m_refreshing = false;
    // The scroll bar's handler was silenced during the refresh, so the place is noted here. It is
    // read back from the bar, which limits the value to its range and may stand higher than asked
    // near the end of the list.
    m_topPlace = m_model->Place(verticalScrollBar()->value());
    // The corner takes its text straight from the rows and is no part of the model, so the reset
    // does not repaint it.
    if (m_corner != nullptr)
        m_corner->update();
    horizontalHeader()->viewport()->update();
}

// Rounds the running edges, not the widths, so that rounding errors do not add up. With 15 twips
// to a pixel, three columns of 100 twips rounded singly would take 7 pixels each, 21 in all; edges
// at 100, 200 and 300 fall on 7, 13 and 20, giving widths of 7, 6 and 7. Counting starts after the
// running-number column because that column stands to the left of them.
void ListView::ApplyColWidths()
{
    QHeaderView* header = horizontalHeader();
    long long left = ColWidthTwips(kDbColRow);
    for (int col = 0; col < m_model->columnCount(); ++col) {
        const long long right = left + ColWidthTwips(ListModel::ListCol(col));
        header->resizeSection(col, TwipsEdge(right) - TwipsEdge(left));
        left = right;
    }
}

// As every table of the program: the row edges in pixels are the twips
// edges rounded while few rows differ, else each row rounded on its own.
void ListView::ApplyRowHeights()
{
    QHeaderView* header = verticalHeader();
    const int rows = m_model->rowCount();
    const int usual = TwipsToPixels(kDbRowHeight);
    // No sections are left to size. The noted rows are forgotten with them, and the default height
    // is restored so that rows added later start from it.
    if (rows == 0) {
        m_sizedRows.clear();
        if (header->defaultSectionSize() != usual)
            header->setDefaultSectionSize(usual);
        return;
    }
    const RowPixelSizes sizes = FitRowPixelSizes(rows, kDbHeaderHeight, usual,
        header->maximumSectionSize(), [](int) { return kDbRowHeight; });
    ApplyRowPixelSizes(header, sizes, &m_sizedRows);
}

// Shows the rows' current cell in the view. If its row is hidden or its column has no view column,
// the selection is cleared, yet the rows keep their current cell, so it can reappear once a later
// search shows it.
void ListView::SyncCurrent()
{
    QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr)
        return;
    const int row = m_rows->ShownIndexOf(m_rows->CurrentRow());
    const int col = ListModel::ViewCol(m_rows->CurrentCol());
    // Moving the current cell from the rows does not scroll.
    const bool autoScroll = hasAutoScroll();
    // Qt scrolls to a new current cell while auto scroll is on, which would spoil the top row
    // Refresh is about to set. The former setting is put back at the end.
    setAutoScroll(false);
    m_syncing = true;
    if (row >= 0 && col >= 0)
        selection->setCurrentIndex(m_model->index(row, col), QItemSelectionModel::ClearAndSelect);
    else
        selection->clear();
    m_syncing = false;
    setAutoScroll(autoScroll);
}

// rowAt gives -1 below the last row, which becomes kNoPlace before the model is asked.
int ListView::PlaceAt(int y) const
{
    const int row = rowAt(y);
    return row < 0 ? kNoPlace : m_model->Place(row);
}

int ListView::ColAt(int x) const
{
    const int col = columnAt(x);
    return col < 0 ? -1 : ListModel::ListCol(col);
}

void ListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Place and column are taken before the base class acts, since moving the current cell may
    // scroll the table and put another cell under the same point.
    const int place = PlaceAt(pos.y());
    const int col = ColAt(pos.x());
    // Only the left button moves the current cell.
    if (event->button() == Qt::LeftButton)
        QTableView::mousePressEvent(event);
    else
        event->accept();
    // Sent after the base class has run, so that a receiver already finds the pressed cell current
    // in the rows. The viewport begins beside and below the headers, hence the mapping to this
    // widget.
    emit mousePressed(event->button(), place, col, viewport()->mapTo(this, pos));
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The list takes no typing: a second press is a press.
    mousePressEvent(event);
}

void ListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int place = PlaceAt(pos.y());
    const int col = ColAt(pos.x());
    QTableView::mouseMoveEvent(event);
    emit mouseMoved(place, col, viewport()->mapTo(this, pos));
}

// The horizontal header reports the header row with the section's list column; the vertical one
// reports the section's place with the running-number column. A press on the third row number thus
// gives Place(2) and kDbColRow. Outside the sections, the column is -1 or the place kNoPlace.
void ListView::OnHeaderMouse(Qt::Orientation orientation, QEvent::Type type, Qt::MouseButton button,
    int section, QPoint headerPos)
{
    const bool horizontal = orientation == Qt::Horizontal;
    int place = ListRows::kHeaderRow;
    int col = kDbColRow;
    if (horizontal)
        col = section < 0 ? -1 : ListModel::ListCol(section);
    else
        place = section < 0 ? kNoPlace : m_model->Place(section);
    QHeaderView* header = horizontal ? horizontalHeader() : verticalHeader();
    const QPoint pos = header->viewport()->mapTo(this, headerPos);
    if (type == QEvent::MouseButtonPress)
        emit mousePressed(button, place, col, pos);
    else if (type == QEvent::MouseMove)
        emit mouseMoved(place, col, pos);
}

bool ListView::eventFilter(QObject* watched, QEvent* event)
{
    // The base class filters events of other objects as well, so whatever is not the corner's goes
    // on to it. m_corner is still null while the constructor sets the table up.
    if (watched != m_corner || m_corner == nullptr)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(m_corner);
        PaintCell(&painter, m_corner->rect(), ToQString(m_rows->HeaderText(kDbColRow)),
            ListModel::Alignment(kDbColRow, true), font(), palette(), true, false);
        // Stops the event here, or the button would draw its own face over the cell.
        return true;
    }
    // Eaten, so that the corner never selects the whole table.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = m_corner->mapTo(this, mouse->position().toPoint());
        // A double click counts as a press, as elsewhere in the table; a release is swallowed
        // without a signal.
        if (event->type() == QEvent::MouseMove)
            emit mouseMoved(ListRows::kHeaderRow, kDbColRow, pos);
        else if (event->type() != QEvent::MouseButtonRelease)
            emit mousePressed(mouse->button(), ListRows::kHeaderRow, kDbColRow, pos);
        return true;
    }
    default:
        return QTableView::eventFilter(watched, event);
    }
}

void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // An invalid index comes when the model is reset or the selection cleared. Ignoring it leaves
    // the rows' current cell intact for SyncCurrent to show again.
    if (m_syncing || !current.isValid())
        return;
    m_rows->SetCurrentCell(m_model->Place(current.row()), ListModel::ListCol(current.column()));
}

// Letters typed leave the current cell where it is.
void ListView::keyboardSearch(const QString&) { }

} // namespace memoran
