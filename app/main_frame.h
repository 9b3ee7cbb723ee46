#pragma once

#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QStackedWidget;

namespace memoran {

class CalendarScreen;
class RegistrationScreen;
class ListScreen;
class ToolsScreen;
class UpcomingWindow;
class CommentWindow;
struct Session;

inline constexpr char kMainFrameCaption[] = "Memoraku";

// The hidden developer machine name. Empty: no computer matches it.
inline constexpr std::string_view kDeveloperMachineName = "";

// The computer's name: COMPUTERNAME when it is set, else the host name.
std::string ComputerName();

// Where the frame starts, in pixels: left 90, top 75 (twips); left 29500,
// top 1500 on the developer machine. An empty developer name matches no
// computer, not even one without a name.
QPoint MainFramePosition(std::string_view computerName, std::string_view developerMachineName);

// The main frame: the bar of five picture buttons, the hint strip and the
// four screens, which stay alive behind each other below the bar.
class MainFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kButtonCount = 5;
    static constexpr int kScreenCount = 4;

    // Closing the frame ends the process through `quit`
    // (QCoreApplication::quit when empty; tests pass a recorder).
    explicit MainFrame(
        Session& session, std::function<void()> quit = {}, QWidget* parent = nullptr);
    ~MainFrame() override;

    // Top 75, left 90 (or the developer place), 14000 × 8700 twips.
    void PlaceFrame(std::string_view computerName = ComputerName(),
        std::string_view developerMachineName = kDeveloperMachineName);

    void ShowHint(const QString& text);
    QString Hint() const;

    // All five buttons "Off" (10j + 2), then button k "On" (10k + 3).
    void SetBarPictures(int k);
    // The picture number button k shows now.
    int BarPictureNumber(int k) const;

    // Shows screen k (1 calendar, 2 registration, 3 list, 4 tools) unless
    // the user chooses to stay with unsaved edits.
    void SwitchScreen(int k);
    // The fifth button: asks about unsaved edits, then closes every other
    // window and the frame, which ends the process.
    void ExitApplication();

    CalendarScreen* Calendar() const { return m_calendarScreen; }
    RegistrationScreen* Registration() const { return m_registrationScreen; }
    ListScreen* List() const { return m_listScreen; }
    ToolsScreen* Tools() const { return m_toolsScreen; }
    UpcomingWindow* Upcoming() const { return m_upcomingWindow; }
    CommentWindow* Comment() const { return m_commentWindow; }
    // The upcoming events and the comment make way for a screen or a list.
    void HideReminderWindows();
    // After the tools screen saved the settings: the month list and the
    // upcoming list read anew, so that a new range takes effect at once.
    void RefreshAfterSettings();
    // The upcoming list rebuilt and its window opened.
    void ShowUpcomingNow();
    QWidget* Screen(int k) const; // 1..4
    QWidget* CurrentScreen() const;
    // Brings screen k forward without asking or hiding anything.
    void ShowScreen(int k);

    QLabel* BarPicture(int k) const { return m_pictures.at(k - 1); }
    QLabel* BarCaption(int k) const { return m_captions.at(k - 1); }
    QWidget* Bar() const { return m_bar; }
    QWidget* HintStrip() const { return m_hintStrip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The button (1..5) whose picture or caption `object` is, else 0.
    int ButtonOf(QObject* object) const;
    // Caption k bold blue, the others black and not bold; 0: all normal.
    void EmphasizeCaption(int k);
    void OnButtonClicked(int k);
    void LayOut();

    Session& m_session;
    std::function<void()> m_quit;
    QWidget* m_bar = nullptr;
    QWidget* m_line = nullptr;
    QWidget* m_hintStrip = nullptr;
    QLabel* m_hintText = nullptr;
    std::array<QLabel*, kButtonCount> m_pictures {};
    std::array<QLabel*, kButtonCount> m_captions {};
    std::array<int, kButtonCount> m_pictureNumbers {};
    int m_emphasized = -1;
    int m_pressedButton = 0;
    QStackedWidget* m_screens = nullptr;
    CalendarScreen* m_calendarScreen = nullptr;
    RegistrationScreen* m_registrationScreen = nullptr;
    ListScreen* m_listScreen = nullptr;
    ToolsScreen* m_toolsScreen = nullptr;
    UpcomingWindow* m_upcomingWindow = nullptr;
    CommentWindow* m_commentWindow = nullptr;
};

// The unsaved-changes question: yes discards the edits (the flag is
// cleared) and returns true; no keeps them and returns false.
bool AskDiscardEdits(Session& session);

} // namespace memoran
