/*
 * Gives table views and their headers one common behaviour: fixed sections, single-cell selection
 * and mouse tracking.
 */
#include "ui/table_behaviour.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QTableView>

namespace memoran {

void SetUpTableHeader(QHeaderView* header)
{
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // Without this the style's own minimum would widen very narrow sections.
    header->setMinimumSectionSize(0);
    // Mouse moves reach the viewport, and without tracking they arrive only while a button is
    // held.
    header->viewport()->setMouseTracking(true);
}

QAbstractButton* SetUpTableView(QTableView* view, QObject* cornerFilter)
{
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setWordWrap(false);
    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);

    // The empty name matches any button. Only direct children are searched, so a button placed in
    // a cell, a child of the viewport, is not taken for the corner.
    auto* corner = view->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (corner != nullptr) {
        corner->setMouseTracking(true);
        corner->installEventFilter(cornerFilter);
    }
    return corner;
}

} // namespace memoran
