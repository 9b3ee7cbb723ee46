#pragma once

#include "ui/grid_model.h"

#include <QEvent>
#include <QHeaderView>
#include <QPoint>
#include <QStyledItemDelegate>

#include <functional>

class QPainter;

namespace memoran {

class GridView;

// How a Grid's cells are drawn, apart from the view that lays them out: one
// painter for every cell, the header that draws the fixed row and column
// with it, and the delegate that draws and edits the data cells.

// One cell as the tables show it: its back colour (the highlight when
// `selected`), its picture, its text in its font and alignment, and for a
// header cell its edge lines. Cells outside the Grid draw nothing.
void PaintGridCell(QPainter* painter, const QRect& rect, const GridModel& model, int row, int col,
    const QPalette& palette, bool header, bool selected);

// The fixed row or column: sections neither resize, move nor select; every
// mouse event goes to `onMouse` with the section under the pointer.
class GridHeader : public QHeaderView
{
public:
    using MouseHandler = std::function<void(QEvent::Type, Qt::MouseButton, int section, QPoint)>;

    GridHeader(Qt::Orientation orientation, const GridModel* model, QWidget* parent);

    MouseHandler onMouse;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Forward(QEvent::Type type, QMouseEvent* event);

    const GridModel* m_model;
};

// Draws the data cells and edits one in a frameless line box in the cell's
// font; `onCommitted` hears of a typed text the model took.
class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(GridView* view, GridModel* model);

    std::function<void(int gridRow, int gridCol)> onCommitted;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(
        QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;

private:
    GridView* m_view;
    GridModel* m_model;
};

} // namespace memoran
