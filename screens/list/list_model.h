#pragma once

#include "calc/list_rows.h"

#include <QAbstractTableModel>

namespace memoran {

// Presents the list's shown places to a view: view rows are ListRows::Shown(),
// view columns the list's date, name, label and elapsed years; the running
// number is the vertical header, the icon number is not shown. Read only.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kFirstCol = kDbColDate;
    static constexpr int kViewCols = kDbColElapsed - kDbColDate + 1;

    explicit ListModel(const ListRows* rows, QObject* parent = nullptr);

    const ListRows& Rows() const { return *m_rows; }
    // The list column of a view column and back; -1 where there is none.
    static int ListCol(int viewCol);
    static int ViewCol(int listCol);
    // The place of a view row, -1 when there is none.
    int Place(int viewRow) const;
    // How a list column's cells stand.
    static Qt::Alignment Alignment(int listCol, bool header);

    // One model reset after the rows changed.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const ListRows* m_rows;
    int m_count = 0; // the shown places the view was last told about
};

} // namespace memoran
