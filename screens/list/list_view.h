#pragma once

#include "screens/list/list_model.h"

#include <QEvent>
#include <QPoint>
#include <QTableView>

#include <vector>

class QAbstractButton;

namespace memoran {

// The list's table: the shown places of ListRows in the anniversary table's
// looks (fixed header and running-number column, fixed widths and heights),
// the current cell kept in the rows, mouse events reported by place and
// list column. Positions in the signals are in this widget's pixels.
class ListView : public QTableView
{
    Q_OBJECT
public:
    // Not over any cell or header.
    static constexpr int kNoPlace = -2;

    enum class Scroll { KeepTop, ToTop };

    explicit ListView(ListRows* rows, QWidget* parent = nullptr);

    ListModel* Model() const { return m_model; }
    // One model reset after the rows changed: the current cell shown again,
    // and either the place that stood at the top kept there (or the next
    // shown one) or the first row at the top.
    void Refresh(Scroll scroll);

signals:
    // place: a place of the rows, ListRows::kHeaderRow for the header row, or
    // kNoPlace; col: a list column (kDbCol*), -1 outside the columns.
    void mousePressed(Qt::MouseButton button, int place, int col, QPoint pos);
    void mouseMoved(int place, int col, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyboardSearch(const QString& search) override;

private:
    void ApplyColWidths();
    void ApplyRowHeights();
    void SyncCurrent();
    int PlaceAt(int y) const;
    int ColAt(int x) const;
    void OnHeaderMouse(Qt::Orientation orientation, QEvent::Type type, Qt::MouseButton button,
        int section, QPoint headerPos);

    ListRows* m_rows;
    ListModel* m_model;
    QAbstractButton* m_corner = nullptr;
    bool m_syncing = false;
    bool m_refreshing = false;
    int m_topPlace = -1; // the place at the top, as the view last showed it
    std::vector<int> m_sizedRows; // view rows whose height is not the default
};

} // namespace memoran
