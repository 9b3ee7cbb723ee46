#pragma once

#include "core/grid.h"

#include <QFrame>
#include <QPoint>

#include <string>

class QLabel;
class QPushButton;

namespace memoran {

class GridView;

// "本月のデータを表示する"'s panel: a title, the month's entries of the
// database file and "戻る". Dragging its background or title moves it;
// "戻る" pressed with any button hides it, and turns bold under the pointer.
class MonthListPanel : public QFrame
{
    Q_OBJECT
public:
    // What a fill found.
    enum class Filled {
        Listed, // the entries are listed and the panel shown
        NoData, // the database holds nothing: the empty list is ready to show
        NoEntries, // none in this month: the list stays hidden
        Unreadable, // the file could not be read: the box was shown, the panel hidden
    };

    explicit MonthListPanel(QWidget* parent);
    ~MonthListPanel() override;

    // Back at its first place, as each opening puts it.
    void PlaceAtStart();
    // The title and the rows of one month, from the database file at `dbPath`.
    Filled Fill(const std::string& dbPath, int year, int month);

    QLabel* Title() const { return m_title; }
    // Made at the first fill or the first call: a start that never opens
    // the panel makes no table view.
    GridView* ListView();
    Grid& ListGrid() { return m_listGrid; }
    QPushButton* BackButton() const { return m_backButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press, move or release on the background or the title: the drag.
    bool OnDragMouse(QEvent* event);
    void MakeListView();

    Grid m_listGrid;
    QLabel* m_title = nullptr;
    GridView* m_listView = nullptr;
    QPushButton* m_backButton = nullptr;
    bool m_dragging = false;
    QPoint m_dragFrom;
};

} // namespace memoran
