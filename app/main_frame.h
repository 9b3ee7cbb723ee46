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

class Form1;
class Form2;
class Form3;
class Form4;

inline constexpr char kMainFrameCaption[] = "Memoraku";

// UnsavedEdits while the registration table holds unsaved edits; also what
// AskDiscardEdits returns for "stay".
inline constexpr std::int16_t kEditsUnsaved = 9;

// The hidden developer machine name. Empty: no computer matches it.
inline constexpr std::string_view kDeveloperMachineName = "";

// The computer's name: COMPUTERNAME when it is set, else the host name.
std::string ComputerName();

// Where the frame starts, in pixels: left 90, top 75 (twips); left 29500,
// top 1500 on the developer machine. An empty developer name matches no
// computer, not even one without a name.
QPoint MainFramePosition(std::string_view computerName, std::string_view developerMachineName);

// Steps of the screen switch that belong to windows the frame does not own.
// Each window fills its hook when it is built; an empty hook is skipped.
struct SwitchHooks
{
    std::function<void()> hideUpcomingWindow; // the upcoming-events window, if visible
    std::function<void()> hideCommentWindow; // the one-point comment window, if visible
    std::function<void()> hideDayEventPanel; // the calendar's month list panel
    // Entering the tools screen: HideToolPanels, then show the help link and
    // its picture again.
    std::function<void()> enterToolsScreen;
};

// The main frame: the bar of five picture buttons, the hint strip and the
// four screens, which stay alive behind each other below the bar.
class MDIForm1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kButtonCount = 5;
    static constexpr int kScreenCount = 4;

    explicit MDIForm1(QWidget* parent = nullptr);
    ~MDIForm1() override;

    // Top 75, left 90 (or the developer place), 14000 × 8700 twips.
    void PlaceFrame(std::string_view computerName = ComputerName(),
        std::string_view developerMachineName = kDeveloperMachineName);

    void ShowHint(const QString& text);
    QString hint() const;

    // All five buttons "Off" (10j + 2), then button k "On" (10k + 3).
    void SetBarPictures(int k);
    // The picture number button k shows now.
    int barPictureNumber(int k) const;

    // Shows screen k (1 calendar, 2 registration, 3 list, 4 tools) unless
    // the user chooses to stay with unsaved edits.
    void SwitchScreen(int k);
    // The fifth button: asks about unsaved edits, then closes every other
    // window and the frame, which ends the process.
    void ExitApplication();

    SwitchHooks& switchHooks() { return m_hooks; }

    Form1* form1() const { return m_form1; }
    Form2* form2() const { return m_form2; }
    Form3* form3() const { return m_form3; }
    Form4* form4() const { return m_form4; }
    QWidget* screen(int k) const; // 1..4
    QWidget* currentScreen() const;

    QLabel* barPicture(int k) const { return m_pictures.at(k - 1); }
    QLabel* barCaption(int k) const { return m_captions.at(k - 1); }
    QWidget* bar() const { return m_bar; }
    QWidget* hintStrip() const { return m_hintStrip; }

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

    QWidget* m_bar;
    QWidget* m_line;
    QWidget* m_hintStrip;
    QLabel* m_hintText;
    std::array<QLabel*, kButtonCount> m_pictures {};
    std::array<QLabel*, kButtonCount> m_captions {};
    std::array<int, kButtonCount> m_pictureNumbers {};
    int m_emphasized = -1;
    int m_pressedButton = 0;
    QStackedWidget* m_screens;
    Form1* m_form1;
    Form2* m_form2;
    Form3* m_form3;
    Form4* m_form4;
    SwitchHooks m_hooks;
};

// The frame of the running program (the last one built), or null.
MDIForm1* MainFrame();

// The shared operations every screen calls by name; without a frame the
// frame's part is skipped.
void ShowHint(std::string_view text);
void SetBarPictures(int k);
void SwitchScreen(int k);
void ExitApplication();

// The unsaved-changes question: yes sets UnsavedEdits to 0 and returns 0
// (go on), no sets it to 9 and returns 9 (stay).
int AskDiscardEdits();

// What closing the frame does to end the process; QCoreApplication::quit by
// default. Tests put a recorder here so that the test process goes on. An
// empty function restores the default.
void SetQuitFunction(std::function<void()> quit);

} // namespace memoran
