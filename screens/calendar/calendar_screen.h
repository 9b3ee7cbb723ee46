#pragma once

#include "core/grid.h"

#include <QPoint>
#include <QWidget>

#include <array>
#include <string>
#include <unordered_map>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace memoran {

class FrameShape;
class GridView;
class MDIForm1;

// The calendar screen: the month grid under a top bar with the year and
// month, the arrows, "本年" / "今月" and the month's event list.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kArrowCount = 4;

    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The calendar grid's layout into App().DayCellMap, with the holiday
    // labels, the icons and the two frames placed over it.
    void LayOutCalendar();

    // Captions, CurrentYear and CurrentMonth to this month, then the fill.
    void ShowMonth(int year, int month);
    // Fills the grid and its overlays for one month; an invalid year or month
    // leaves everything as it is.
    void RunMonthFill(int year, int month);
    // The month in CurrentYear / CurrentMonth.
    void RefreshMonth();
    // Captions, CurrentYear and CurrentMonth to today's month, then the fill.
    void ShowTodayMonth();

    // Arrow k (1 year back, 2 year forward, 3 month back, 4 month forward),
    // with its press effect; stays within FirstYear..LastYear.
    void StepMonth(int k);
    // "本年": today's year, the shown month; "今月": today's year and month.
    void JumpToThisYear();
    void JumpToThisMonth();

    // The selection frame around day cell n (1..42).
    void SelectDay(int n);

    // "本月のデータを表示する": the shown month's entries of the database file.
    void ShowMonthList();
    // After the data changed elsewhere: an open list is read again; a closed
    // one is read anew when it is next opened anyway.
    void RefreshMonthList();
    void HideMonthList();

    QWidget* picture5() const { return m_picture5; }
    GridView* calendarView() const { return m_calendarView; }
    Grid& calendarGrid() { return m_calendarGrid; }
    GridView* monthListView() const { return m_listView; }
    Grid& monthListGrid() { return m_listGrid; }
    QWidget* monthListPanel() const;
    FrameShape* todayFrame() const { return m_todayFrame; }
    FrameShape* selectionFrame() const { return m_selectionFrame; }
    QLabel* holidayLabel(int n) const { return m_holidayLabels.at(n); }
    QLabel* icon(int n) const { return m_icons.at(n); }
    QLabel* arrow(int k) const { return m_arrows.at(k - 1); }
    // The picture store number arrow k shows now.
    int arrowPictureNumber(int k) const { return m_arrowPictures.at(k - 1); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Emphasis { None, ThisYear, ThisMonth, ShowList, Back, AllNormal, BackNormal };
    struct Hover
    {
        const char* hint; // null: the hint stays
        Emphasis emphasis;
    };

    void BuildTopBar();
    void BuildCalendar();
    void BuildMonthList();
    void AttachToFrame(MDIForm1* frame);
    void TrackHover(QWidget* widget, const char* hint, Emphasis emphasis);
    void OnHover(const Hover& hover);
    void SetArrowPicture(int k, int number);
    int CaptionValue(int i) const;
    // Captions, CurrentYear and CurrentMonth.
    void ShowYearMonth(int year, int month);
    void PlaceUnitLabels();
    void OnCalendarPress(Qt::MouseButton button);
    void ShowBanner(const std::string& text, double seconds);
    bool OnListPanelMouse(QWidget* widget, QEvent* event);
    bool OnClick(QWidget* widget, QEvent* event);

    Grid m_calendarGrid;
    Grid m_listGrid;

    QWidget* m_picture5;
    QLabel* m_image4;
    std::array<QLabel*, 2> m_todayButtons {}; // Label5(1) "本年", Label5(2) "今月"
    std::array<QLabel*, kArrowCount> m_arrows {}; // Image5(1..4)
    std::array<int, kArrowCount> m_arrowPictures {};
    std::array<QLabel*, 2> m_captions {}; // Label2(1) year, Label2(2) month
    std::array<QLabel*, 2> m_units {}; // "年", "月"
    QLabel* m_label7;
    QLineEdit* m_text21;

    GridView* m_calendarView;
    std::array<QLabel*, 43> m_holidayLabels {}; // 1..42
    std::array<QLabel*, 43> m_icons {}; // 1..42
    FrameShape* m_todayFrame; // Shape2
    FrameShape* m_selectionFrame; // Shape1

    QFrame* m_listPanel;
    QLabel* m_label4;
    GridView* m_listView;
    QPushButton* m_command4;
    QLineEdit* m_banner; // コメント表示

    std::unordered_map<const QObject*, Hover> m_hovers;
    QWidget* m_pressed = nullptr; // the clickable control the left button went down on
    bool m_dragging = false;
    QPoint m_dragFrom;
};

} // namespace memoran
