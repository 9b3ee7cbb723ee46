#pragma once

#include "core/grid.h"
#include "ui/mouse.h"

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
class MonthListPanel;
struct MonthFill;
struct Session;

// The calendar screen: the month grid under a top bar with the year and
// month, the arrows, "本年" / "今月" and the month's event list.
class CalendarScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kArrowCount = 4;

    explicit CalendarScreen(Session& session, QWidget* parent = nullptr);
    ~CalendarScreen() override;

    // The day cell map and the calendar grid's layout, with the holiday
    // labels, the icons and the two frames placed over it.
    void LayOutCalendar();

    // Captions and the shown month to this month, then the fill; an open
    // month list is read anew for it.
    void ShowMonth(int year, int month);
    // Fills the grid and its overlays for one month; an invalid year or month
    // leaves everything as it is.
    void RunMonthFill(int year, int month);
    // The shown month again, after the occasions changed.
    void RefreshMonth();
    // Captions and the shown month to today's month, then the fill and an
    // open month list.
    void ShowTodayMonth();

    // Arrow k (1 year back, 2 year forward, 3 month back, 4 month forward),
    // with its press effect; stays within the navigable years.
    void StepMonth(int k);
    // "本年": today's year, the shown month; "今月": today's year and month.
    void JumpToThisYear();
    void JumpToThisMonth();

    // "印刷用PDF": the shown month as a printable PDF in the data folder.
    void ExportShownMonthPdf();

    // The selection frame around day cell n (1..42).
    void SelectDay(int n);

    // "本月のデータを表示する": the shown month's entries of the database file.
    void ShowMonthList();
    // After the data or the shown month changed: an open list is read again
    // where it stands; a closed one is read anew when it is next opened anyway.
    void RefreshMonthList();
    void HideMonthList();

    QWidget* Background() const { return m_background; }
    GridView* CalendarView() const { return m_calendarView; }
    Grid& CalendarGrid() { return m_calendarGrid; }
    MonthListPanel* MonthList() const { return m_monthListPanel; }
    QLineEdit* ShowListButton() const { return m_showListButton; }
    FrameShape* TodayFrame() const { return m_todayFrame; }
    FrameShape* SelectionFrame() const { return m_selectionFrame; }
    QLabel* HolidayLabel(int n) const { return m_holidayLabels.at(n); }
    QLabel* Icon(int n) const { return m_icons.at(n); }
    // The 六曜 in day cell n's corner, and the 旧暦 date its tooltip shows;
    // both empty for the neighbouring months' days and with the switch off.
    QLabel* RokuyoLabel(int n) const { return m_rokuyoLabels.at(n); }
    QString DayToolTip(int n) const { return m_dayToolTips.at(n); }
    QLabel* Arrow(int k) const { return m_arrows.at(k - 1); }
    QLabel* EraCaption() const { return m_eraCaption; }
    QLabel* PrintButton() const { return m_printButton; }
    // The picture store number arrow k shows now.
    int ArrowPictureNumber(int k) const { return m_arrowPictures.at(k - 1); }

signals:
    // A hint for the frame's hint strip.
    void hintRequested(const QString& text);
    // The month list is about to open over the other windows of the start.
    void monthListOpening();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Emphasis { None, ThisYear, ThisMonth, ShowList, PrintPdf, AllNormal };
    struct Hover
    {
        const char* hint; // null: the hint stays
        Emphasis emphasis;
    };

    void BuildTopBar();
    void BuildCalendar();
    void TrackHover(QWidget* widget, const char* hint, Emphasis emphasis);
    void OnHover(const Hover& hover);
    void SetArrowPicture(int k, int number);
    // Captions and the shown month.
    void ShowYearMonth(int year, int month);
    void PlaceUnitLabels();
    void OnCalendarPress(Qt::MouseButton button);
    // The 旧暦 date of the day cell under a tooltip request on the grid.
    bool ShowDayToolTip(QEvent* event);
    void ShowRokuyo(const MonthFill& fill);
    // The fill with each event line shortened to fit its cell.
    MonthFill ElideEventLines(MonthFill fill) const;
    void ShowBanner(const std::string& text, double seconds);
    // The list's title and rows for the shown month, from the database file,
    // or the banner that says there are none.
    void FillMonthList();
    bool OnClick(QWidget* widget, QEvent* event);

    Session& m_session;
    Grid m_calendarGrid;

    QWidget* m_background = nullptr;
    QLabel* m_todayPlate = nullptr;
    std::array<QLabel*, 2> m_todayButtons {}; // "本年", "今月"
    std::array<QLabel*, kArrowCount> m_arrows {};
    std::array<int, kArrowCount> m_arrowPictures {};
    std::array<QLabel*, 2> m_captions {}; // year, month
    std::array<QLabel*, 2> m_units {}; // "年", "月"
    QLabel* m_eraCaption = nullptr; // 和暦 of the shown month
    QLabel* m_showListBox = nullptr;
    QLineEdit* m_showListButton = nullptr;
    QLabel* m_printButton = nullptr;

    GridView* m_calendarView = nullptr;
    std::array<QLabel*, 43> m_holidayLabels {}; // 1..42
    std::array<QLabel*, 43> m_icons {}; // 1..42
    std::array<QLabel*, 43> m_rokuyoLabels {}; // 1..42
    std::array<QString, 43> m_dayToolTips {}; // 1..42
    FrameShape* m_todayFrame = nullptr;
    FrameShape* m_selectionFrame = nullptr;

    MonthListPanel* m_monthListPanel = nullptr;
    QLineEdit* m_banner = nullptr; // コメント表示

    std::unordered_map<const QObject*, Hover> m_hovers;
    ClickTracker m_clicks;
};

} // namespace memoran
