/*
 * Draws and edits the cells of a Grid. GridDelegate for data and GridHeader for the fixed row and
 * column each translate view numbers into Grid numbers through GridModel and then call the same
 * PaintGridCell, so both follow one set of look rules. That function reads the Grid's style
 * directly instead of asking for the model's roles. The header hands its mouse events to
 * `onMouse`, and the delegate reports `onCommitted` after an edit has been stored.
 */
#include "ui/grid_painting.h"

#include "ui/background.h"
#include "ui/grid_view.h"
#include "ui/qt_text.h"
#include "ui/table_behaviour.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <string>

namespace memoran {

namespace {

constexpr int kTextPadding = GridView::kTextPadding;

int PictureSide(const QRect& rect)
{
    return std::min(rect.width(), rect.height());
}

} // namespace

// Paints in layers: background, text, picture, then the header's lines. It changes the painter's
// font and pen and does not put them back. The row and column are Grid numbers; -1 from a failed
// mapping, or a cell the Grid no longer has, paints nothing.
void PaintGridCell(QPainter* painter, const QRect& rect, const GridModel& model, int row, int col,
    const QPalette& palette, bool header, bool selected)
{
    const Grid* grid = model.SourceGrid();
    if (grid == nullptr || row < 0 || col < 0 || row >= grid->Rows() || col >= grid->Cols())
        return;
    const CellStyle& style = grid->Style(row, col);
    QColor back = style.back != kDefaultColor
        ? ToQColor(style.back)
        : palette.color(header ? QPalette::Button : QPalette::Base);
    // Selection wins over the cell's own colour, and the text colour below follows the same rule
    // so that the two stay readable together.
    if (selected)
        back = palette.color(QPalette::Highlight);
    painter->fillRect(rect, back);

    QRect textRect = rect.adjusted(kTextPadding, 0, -kTextPadding, 0);
    QPixmap picture;
    QRect pictureRect;
    // In a cell 100 wide and 20 high the picture is 20 square. Aligned right it starts at 80 and
    // the text ends one padding before it; by default it starts at 0 and the text begins one
    // padding after it. Centred it starts at 40 and the text keeps its full width. A null pixmap
    // leaves the text area unchanged.
    if (style.picture > 0) {
        const int side = PictureSide(rect);
        picture = model.Picture(style.picture, QSize(side, side));
        if (!picture.isNull()) {
            // Matters for a cell taller than wide: 20 by 50 gives a side of 20 and a top offset of
            // 15.
            const int top = rect.top() + (rect.height() - side) / 2;
            int left = rect.left();
            switch (style.pictureAlign) {
            case Align::Center:
                left = rect.left() + (rect.width() - side) / 2;
                break;
            case Align::Right:
                left = rect.left() + rect.width() - side;
                textRect.setRight(left - kTextPadding);
                break;
            default:
                textRect.setLeft(left + side + kTextPadding);
                break;
            }
            pictureRect = QRect(left, top, side, side);
        }
    }

    const std::string display = grid->DisplayText(row, col);
    if (!display.empty()) {
        QColor fore = style.fore != kDefaultColor
            ? ToQColor(style.fore)
            : palette.color(header ? QPalette::ButtonText : QPalette::Text);
        if (selected)
            fore = palette.color(QPalette::HighlightedText);
        painter->setFont(model.CellFont(style));
        painter->setPen(fore);
        const Qt::Alignment align = model.HorizontalAlignment(row, col, display) | Qt::AlignVCenter;
        // TextSingleLine draws line breaks as spaces, so a text of several lines stays on one.
        painter->drawText(textRect, int(align) | Qt::TextSingleLine, ToQString(display));
    }
    // Drawn after the text, so a centred picture covers the text where they meet.
    if (!picture.isNull())
        painter->drawPixmap(pictureRect, picture);
    // Only the right and bottom edges, so that neighbouring sections do not double the line
    // between them.
    if (header) {
        painter->setPen(palette.color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

// The model is borrowed and used without a null check, so it must exist whenever the header
// paints.
GridHeader::GridHeader(Qt::Orientation orientation, const GridModel* model, QWidget* parent)
    : QHeaderView(orientation, parent)
    , m_model(model)
{
    SetUpTableHeader(this);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const bool horizontal = orientation() == Qt::Horizontal;
    // A section number maps in one direction only; the other coordinate is 0, the fixed row or
    // column itself.
    const int row = horizontal ? 0 : m_model->GridRow(logicalIndex);
    const int col = horizontal ? m_model->GridCol(logicalIndex) : 0;
    // Keeps the font and pen set by PaintGridCell from reaching the next section.
    painter->save();
    PaintGridCell(painter, rect, *m_model, row, col, palette(), true, false);
    painter->restore();
}

// The base class is not called in these handlers, so QHeaderView's own pressing and resizing of
// sections does not run.
void GridHeader::mousePressEvent(QMouseEvent* event)
{
    Forward(QEvent::MouseButtonPress, event);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double-click in place of the second press, so passing it on as a press gives the
    // listener two complete press and release pairs.
    Forward(QEvent::MouseButtonPress, event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    Forward(QEvent::MouseMove, event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    Forward(QEvent::MouseButtonRelease, event);
}

// The section is -1 where the pointer is past the last one. For a move, button() is NoButton. The
// event is accepted even with no listener, so it does not go on to the parent widget.
void GridHeader::Forward(QEvent::Type type, QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (onMouse)
        onMouse(type, event->button(), logicalIndexAt(pos), pos);
    event->accept();
}

GridDelegate::GridDelegate(GridView* view, GridModel* model)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_model(model)
{
}

void GridDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected
        = m_view->SelectionHighlight() && option.state.testFlag(QStyle::State_Selected);
    PaintGridCell(painter, option.rect, *m_model, m_model->GridRow(index.row()),
        m_model->GridCol(index.column()), option.palette, false, selected);
}

QWidget* GridDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Frameless and with the cell's own font and alignment, so the text keeps its look when
    // editing starts.
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    const Grid* grid = m_model->SourceGrid();
    const int row = m_model->GridRow(index.row());
    const int col = m_model->GridCol(index.column());
    if (grid != nullptr && row >= 0 && col >= 0) {
        editor->setFont(m_model->CellFont(grid->Style(row, col)));
        editor->setAlignment(
            m_model->HorizontalAlignment(row, col, grid->DisplayText(row, col)) | Qt::AlignVCenter);
    }
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Edits the stored text, which may differ from the displayed one. The cast relies on
    // createEditor making a QLineEdit.
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void GridDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Taken before setData, because handling the change could reset the mapping and `index` would
    // then name another cell.
    const int row = m_model->GridRow(index.row());
    const int col = m_model->GridCol(index.column());
    // A refused edit is not reported.
    if (model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole) && onCommitted)
        onCommitted(row, col);
}

void GridDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The editor covers the whole cell, including the area of a picture.
    editor->setGeometry(option.rect);
}

} // namespace memoran
