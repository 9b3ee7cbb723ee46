/*
 * Shows the rows held by a ListRows to a Qt table view without copying them. Each request turns
 * the view's row and column into a place and a list column through Place() and ListCol(), then
 * fetches the text from the rows. The owner changes the rows first and calls Refresh() afterwards,
 * which tells the view the new count.
 */
#include "screens/list/list_model.h"

#include "ui/qt_text.h"

#include <string>

namespace memoran {

// The rows are read at once and on every later request, so the pointer must not be null and the
// rows must outlive the model.
ListModel::ListModel(const ListRows* rows, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(rows)
    , m_count(int(rows->Shown().size()))
{
}

int ListModel::ListCol(int viewCol)
{
    return viewCol >= 0 && viewCol < kViewCols ? viewCol + kFirstCol : -1;
}

int ListModel::ViewCol(int listCol)
{
    return listCol >= kFirstCol && listCol < kFirstCol + kViewCols ? listCol - kFirstCol : -1;
}

int ListModel::Place(int viewRow) const
{
    // Checked against both counts: between a change of the rows and Refresh() the view may still
    // ask for rows that are gone, and those get -1.
    const std::vector<int>& shown = m_rows->Shown();
    return viewRow >= 0 && viewRow < m_count && viewRow < int(shown.size())
        ? shown[std::size_t(viewRow)]
        : -1;
}

Qt::Alignment ListModel::Alignment(int listCol, bool header)
{
    // The titles stand centred; the corner keeps its column's alignment.
    if (header && listCol != kDbColRow)
        return Qt::AlignHCenter;
    // The column indexes the table unchecked; data() and headerData() have sorted out -1 before
    // they come here.
    switch (kDbColumnLooks[std::size_t(listCol)].align) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

void ListModel::Refresh()
{
    beginResetModel();
    // The count changes between the two reset calls, so the view never sees a new count under its
    // old state.
    m_count = int(m_rows->Shown().size());
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : m_count;
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kViewCols;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    const int place = index.isValid() ? Place(index.row()) : -1;
    const int col = ListCol(index.column());
    if (place < 0 || col < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        std::string buffer;
        return ToQString(m_rows->Text(place, col, buffer));
    }
    case Qt::TextAlignmentRole:
        return int(Alignment(col, false) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const int col = ListCol(section);
        if (col < 0)
            return {};
        if (role == Qt::DisplayRole)
            return ToQString(m_rows->HeaderText(col));
        if (role == Qt::TextAlignmentRole)
            return int(Alignment(col, true) | Qt::AlignVCenter);
        return {};
    }
    // The vertical header: its section is a view row, and its text the running number of that
    // row's place.
    const int place = Place(section);
    if (place < 0)
        return {};
    if (role == Qt::DisplayRole) {
        std::string buffer;
        return ToQString(m_rows->Text(place, kDbColRow, buffer));
    }
    if (role == Qt::TextAlignmentRole)
        return int(Alignment(kDbColRow, false) | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Typed changes would be kept nowhere: neither the database nor the
    // master is written from this list.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace memoran
