/*
 * Shows a bar of buttons above a stack of screens and keeps the screens in step with each other.
 * Mouse events on the bar reach eventFilter, which turns them into a hint, an emphasised caption
 * or a click; a click goes on to SwitchScreen or ExitApplication, and both ask first when the
 * shared session holds unsaved edits. The constructor wires the screens' signals together, so that
 * a save, a restore or new settings on one screen refresh others. Buttons and screens are numbered
 * from 1, while the arrays behind them start at 0.
 */
#include "app/main_frame.h"

#include "core/text.h"
#include "screens/calendar/calendar_screen.h"
#include "screens/list/list_screen.h"
#include "screens/reminders/comment_window.h"
#include "screens/reminders/upcoming_window.h"
#include "screens/registration/registration_screen.h"
#include "screens/tools/calendar_sync_panel.h"
#include "screens/tools/tools_screen.h"
#include "ui/mouse.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/picture_store.h"
#include "ui/pressable.h"
#include "ui/session.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QSysInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace memoran {

namespace {

// A picture and the caption laid over it, placed separately. The texts are UTF-8 and are decoded
// where they are used.
struct BarButton
{
    int pictureLeft;
    int pictureWidth;
    const char* caption;
    int captionLeft;
    int captionTop;
    const char* hint;
};

// Twips, relative to the bar.
const BarButton kBarButtons[MainFrame::kButtonCount] = {
    {60, 3000, "記念日カレンダー", 840, 240, "記念日やイベントのカレンダーを表示します。"},
    {3120, 3000, "記念日登録", 4080, 240,
        "記念日を登録、修正、削除およびカレンダーに表示するアイコンの登録をします。"},
    {6180, 3000, "記念日一覧", 7200, 240,
        "記念日一覧を表示します。年度、キーワードでの検索とエクセルへの出力も可能です。"},
    {9240, 3000, "各種設定", 10320, 240,
        "このアプリの各種設定と説明、顔写真の登録、エクセルへのテンプレート出力およびヘルプ画面を"
        "表示します。"},
    {12300, 1260, "終了", 12960, 210, "このアプリを終了します。"},
};
constexpr int kPictureTop = 60;
constexpr int kPictureHeight = 600;
constexpr int kBarHeight = 1150;
constexpr int kLineTop = 750;
constexpr int kHintStripTop = 780;
// The strip reaches to 780 + 465 = 1245 twips, past the bar's 1150, so its lowest 95 twips do not
// show.
constexpr int kHintStripHeight = 465;
constexpr int kHintTextLeft = 240;
constexpr int kHintTextWidth = 16815;
// The place of 終了 in kBarButtons, counted from 1; it has to follow when the rows are reordered.
constexpr int kExitButton = 5;
const char kUpcomingBuildLocation[] = "直近イベント作成";

constexpr QPoint kFramePosition = TwipsPoint(90, 75);
constexpr QPoint kDeveloperFramePosition = TwipsPoint(29500, 1500);
constexpr QSize kFrameSize = TwipsSize(14000, 8700);

const QColor kBarColour(240, 240, 240);
const QColor kLineColour(128, 128, 128);
const QColor kHintStripColour(255, 255, 255);
const QColor kCaptionColour(0, 0, 0);
const QColor kEmphasisColour(0, 0, 255);

constexpr double kCaptionPoints = 12;
constexpr double kHintPoints = 9.75;
const char kInitialHint[] = "MouseHelp";
const char kHintStripHint[]
    = "マウスポインターがあるボタンなどの機能を表示します。"
      "最初のクリックでボタンが反応しない場合は続けてクリックしてください。";

// Button 3 has picture 32 when off and 33 when on.
int OffPicture(int k)
{
    return 10 * k + 2;
}

int OnPicture(int k)
{
    return 10 * k + 3;
}

} // namespace

std::string ComputerName()
{
    // The environment variable wins, so it can stand in for the real host name.
    QString name = qEnvironmentVariable("COMPUTERNAME");
    if (name.isEmpty()) {
        name = QSysInfo::machineHostName();
    }
    return name.toStdString();
}

QPoint MainFramePosition(std::string_view computerName, std::string_view developerMachineName)
{
    const std::string developer = NormalizeInput(developerMachineName);
    // Without a developer name the usual position is taken, even if the computer's name is empty
    // too.
    if (!developer.empty() && NormalizeInput(computerName) == developer) {
        return kDeveloperFramePosition;
    }
    return kFramePosition;
}

// The bar's children take m_bar as their parent, so m_bar must stay declared before them: members
// are initialised in the order of declaration. The screens start without a parent and pass to the
// stack with addWidget. The session is held by reference and must outlive the frame.
MainFrame::MainFrame(Session& session, std::function<void()> quit, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_quit(std::move(quit))
    , m_bar(new QWidget(this))
    , m_line(new QWidget(m_bar))
    , m_hintStrip(new QWidget(m_bar))
    , m_hintText(new QLabel(QString::fromUtf8(kInitialHint), m_hintStrip))
    , m_screens(new QStackedWidget(this))
    , m_calendarScreen(new CalendarScreen(session))
    , m_registrationScreen(new RegistrationScreen(session))
    , m_listScreen(new ListScreen(session))
    , m_toolsScreen(new ToolsScreen(session))
    , m_upcomingWindow(new UpcomingWindow(session, this))
    , m_commentWindow(new CommentWindow(session, this))
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QString::fromUtf8(kMainFrameCaption));
    setWindowIcon(PictureStore::ProgramIcon());

    m_bar->setObjectName(QStringLiteral("Bar"));
    FillBackground(m_bar, kBarColour);
    // Without tracking, Qt reports moves only while a mouse button is held down, and hovering
    // would go unnoticed.
    m_bar->setMouseTracking(true);
    m_bar->installEventFilter(this);

    m_line->setObjectName(QStringLiteral("BarLine"));
    FillBackground(m_line, kLineColour);

    const QFont captionFont = MakeFont(kMeiryoUi, kCaptionPoints);
    for (int i = 0; i < kButtonCount; ++i) {
        const BarButton& button = kBarButtons[i];
        QLabel* picture = new QLabel(m_bar);
        picture->setObjectName(QStringLiteral("BarPicture%1").arg(i + 1));
        picture->setGeometry(
            TwipsRect(button.pictureLeft, kPictureTop, button.pictureWidth, kPictureHeight));
        m_pictures[i] = picture;

        // Created after its picture, so it lies on top; no background of its
        // own, so the picture shows through.
        QLabel* caption = new QLabel(QString::fromUtf8(button.caption), m_bar);
        caption->setObjectName(QStringLiteral("BarCaption%1").arg(i + 1));
        caption->setFont(captionFont);
        caption->move(TwipsPoint(button.captionLeft, button.captionTop));
        m_captions[i] = caption;

        // Either one is the button.
        for (QLabel* label : {picture, caption}) {
            MarkPressable(label, caption->text());
            label->setMouseTracking(true);
            label->installEventFilter(this);
        }
    }
    EmphasizeCaption(0);

    m_hintStrip->setObjectName(QStringLiteral("HintStrip"));
    FillBackground(m_hintStrip, kHintStripColour);
    m_hintStrip->setMouseTracking(true);
    m_hintStrip->installEventFilter(this);
    m_hintText->setObjectName(QStringLiteral("HintText"));
    m_hintText->setFont(MakeFont(kMeiryoUi, kHintPoints, true));
    m_hintText->setGeometry(TwipsRect(kHintTextLeft, 0, kHintTextWidth, kHintStripHeight));
    m_hintText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Moves over the text belong to the strip.
    m_hintText->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_screens->setObjectName(QStringLiteral("Screens"));
    m_screens->addWidget(m_calendarScreen);
    m_screens->addWidget(m_registrationScreen);
    m_screens->addWidget(m_listScreen);
    m_screens->addWidget(m_toolsScreen);
    m_screens->setCurrentWidget(m_calendarScreen);
    // The lit picture is not tied to the stack, so it is set by hand to match the calendar chosen
    // above.
    SetBarPictures(1);
    connect(m_calendarScreen, &CalendarScreen::hintRequested, this, &MainFrame::ShowHint);
    connect(
        m_calendarScreen, &CalendarScreen::monthListOpening, this, &MainFrame::HideReminderWindows);
    connect(m_commentWindow, &CommentWindow::upcomingRequested, m_upcomingWindow,
        &UpcomingWindow::OpenWindow);
    connect(m_listScreen, &ListScreen::hintRequested, this, &MainFrame::ShowHint);
    connect(m_toolsScreen, &ToolsScreen::hintRequested, this, &MainFrame::ShowHint);
    connect(m_toolsScreen, &ToolsScreen::settingsSaved, this, &MainFrame::RefreshAfterSettings);
    // The restored master is the table, the month and the list from now on.
    connect(m_toolsScreen, &ToolsScreen::masterRestored, this, [this] {
        m_registrationScreen->TableReloaded();
        // The name panel offers the restored names; a master that cannot be
        // read was already reported by the restore.
        m_registrationScreen->FillChoiceLists();
        m_registrationScreen->ForgetUnsavedRows();
        m_calendarScreen->RefreshMonth();
        m_listScreen->ShowThisYear();
    });
    connect(m_toolsScreen, &ToolsScreen::upcomingRequested, this, &MainFrame::ShowUpcomingNow);
    connect(m_toolsScreen, &ToolsScreen::displayOptionsChanged, m_calendarScreen,
        &CalendarScreen::RefreshMonth);
    // Queued: the photo panel's handler returns before the frame goes.
    connect(m_toolsScreen, &ToolsScreen::quitRequested, this, &MainFrame::ExitApplication,
        Qt::QueuedConnection);
    connect(m_registrationScreen, &RegistrationScreen::hintRequested, this, &MainFrame::ShowHint);
    // Each save goes on to the family's calendar server, in the background;
    // the tools screen makes its panel then, not at start.
    connect(m_registrationScreen, &RegistrationScreen::saveDone, m_toolsScreen,
        [this] { m_toolsScreen->CalendarSync()->PublishAfterSave(); });
    connect(m_registrationScreen, &RegistrationScreen::saveDone, m_calendarScreen,
        &CalendarScreen::RefreshMonth);
    // Every load of the database puts this year into the list's year box.
    connect(m_registrationScreen, &RegistrationScreen::databaseReloaded, m_listScreen,
        &ListScreen::ShowThisYear);

    PlaceFrame();
    // A hidden widget gets its resize event only when it is shown, so the children are laid out
    // here once for anyone who needs their sizes earlier.
    LayOut();
}

MainFrame::~MainFrame() = default;

void MainFrame::PlaceFrame(std::string_view computerName, std::string_view developerMachineName)
{
    // Back to the normal state first, so that the position and size apply to a frame that was
    // minimised or maximised.
    setWindowState(Qt::WindowNoState);
    move(MainFramePosition(computerName, developerMachineName));
    resize(kFrameSize);
}

void MainFrame::ShowHint(const QString& text)
{
    m_hintText->setText(text);
}

QString MainFrame::Hint() const
{
    return m_hintText->text();
}

// Lights button k and sets the others to their off picture: for k = 2 the numbers are 12, 23, 32,
// 42 and 52. They are kept because BarPictureNumber cannot tell them from the pixmaps.
void MainFrame::SetBarPictures(int k)
{
    for (int j = 1; j <= kButtonCount; ++j) {
        const int number = j == k ? OnPicture(j) : OffPicture(j);
        QLabel* picture = BarPicture(j);
        picture->setPixmap(PictureStore::Picture(number, picture->size()));
        m_pictureNumbers[j - 1] = number;
    }
}

int MainFrame::BarPictureNumber(int k) const
{
    return m_pictureNumbers.at(k - 1);
}

// Changes the screen for the user. The question comes before the pictures and the stack are
// touched, so a No leaves both as they were; only the reminder windows are already hidden by then.
// Numbers without a screen are ignored.
void MainFrame::SwitchScreen(int k)
{
    if (k < 1 || k > kScreenCount) {
        return;
    }
    HideReminderWindows();
    if (m_session.unsavedEdits && !AskDiscardEdits(m_session)) {
        return;
    }
    SetBarPictures(k);
    m_calendarScreen->HideMonthList();
    m_screens->setCurrentWidget(Screen(k));
    // The tools screen is told of each entry, also when it was already the current one.
    if (k == 4) {
        m_toolsScreen->EnterScreen();
    }
}

void MainFrame::RefreshAfterSettings()
{
    // The anniversary table was loaded anew: the list shows this year again.
    m_listScreen->ShowThisYear();
    m_calendarScreen->RefreshMonth();
    m_calendarScreen->RefreshMonthList();
    // Rebuilt even if its window is hidden, since the range of days is one of the settings. A
    // failure is reported last, when the other screens are already up to date.
    if (IoResult built = m_upcomingWindow->BuildUpcomingList(); !built.ok())
        ShowErrorBox(kUpcomingBuildLocation, built);
}

void MainFrame::ShowUpcomingNow()
{
    if (IoResult built = m_upcomingWindow->BuildUpcomingList(); !built.ok())
        ShowErrorBox(kUpcomingBuildLocation, built);
    // Opens after a failed build too, once the error box has been answered.
    m_upcomingWindow->OpenWindow();
}

void MainFrame::HideReminderWindows()
{
    m_upcomingWindow->hide();
    m_commentWindow->hide();
}

// The orderly way out, from the bar's last button or the tools screen. A No to the question stops
// it before anything is closed. Otherwise the other windows go first and the frame last, because
// close() leads to closeEvent, and the quit function called there may end the process without
// returning.
void MainFrame::ExitApplication()
{
    if (m_session.unsavedEdits && !AskDiscardEdits(m_session)) {
        return;
    }
    // A normal end: nothing unsaved is left to offer back next time.
    m_registrationScreen->ForgetUnsavedRows();
    // Guarded: closing one window may delete another.
    std::vector<QPointer<QWidget>> windows;
    // The windows are collected before any is closed, so the loop below does not walk a list that
    // changes under it; a QPointer turns null when its window is deleted.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this) {
            windows.emplace_back(window);
        }
    }
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->isVisible()) {
            window->close();
        }
    }
    close();
}

QWidget* MainFrame::Screen(int k) const
{
    switch (k) {
    case 1:
        return m_calendarScreen;
    case 2:
        return m_registrationScreen;
    case 3:
        return m_listScreen;
    case 4:
        return m_toolsScreen;
    // The exit button, 5, ends here too: it has no screen.
    default:
        return nullptr;
    }
}

// Changes the stack alone: no question, no new bar pictures and no EnterScreen, unlike
// SwitchScreen.
void MainFrame::ShowScreen(int k)
{
    if (QWidget* screen = Screen(k))
        m_screens->setCurrentWidget(screen);
}

QWidget* MainFrame::CurrentScreen() const
{
    return m_screens->currentWidget();
}

// Returning true keeps an event from its widget and from the parents behind it. Labels of the bar
// are handled first; the strip and the bare bar follow.
bool MainFrame::eventFilter(QObject* watched, QEvent* event)
{
    const int k = ButtonOf(watched);
    if (k != 0) {
        QWidget* widget = static_cast<QWidget*>(watched);
        const bool isCaption = widget == BarCaption(k);
        if (IsHover(event)) {
            if (isCaption) {
                ShowHint(QString::fromUtf8(kBarButtons[k - 1].hint));
                EmphasizeCaption(k);
            }
            // Over a picture nothing changes; the bar must not see it either.
            return event->type() == QEvent::MouseMove;
        }
        if (IsLeftButton(event, QEvent::MouseButtonPress)) {
            m_pressedButton = k;
            return true;
        }
        if (IsLeftButton(event, QEvent::MouseButtonRelease)) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Qt sends the release to the label that was pressed, wherever the pointer is by then.
            // The test of the rectangle lets the user call a click off by dragging away; a press
            // on a caption released on the picture beside it does not count either.
            const bool clicked = m_pressedButton == k && widget->rect().contains(at);
            // Cleared before the click is handled, since that may open a question box and take in
            // further events, or not return at all.
            m_pressedButton = 0;
            if (clicked) {
                OnButtonClicked(k);
            }
            return true;
        }
        return false;
    }
    if (watched == m_hintStrip && IsHover(event)) {
        ShowHint(QString::fromUtf8(kHintStripHint));
    } else if (watched == m_bar && IsHover(event)) {
        // Only the emphasis goes; the last hint stays readable.
        EmphasizeCaption(0);
    }
    return QWidget::eventFilter(watched, event);
}

void MainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

// Both ways of closing arrive here, the close box directly and ExitApplication through close(),
// which has asked its question before. Without a quit function the event loop is asked to end.
void MainFrame::closeEvent(QCloseEvent* event)
{
    // The close box ends the program at once: nothing is asked, nothing saved.
    event->accept();
    if (m_quit) {
        m_quit();
    } else {
        QCoreApplication::quit();
    }
}

// Gives the number from 1 for a picture or its caption, and 0 for anything else, which eventFilter
// takes as not a button.
int MainFrame::ButtonOf(QObject* object) const
{
    for (int i = 0; i < kButtonCount; ++i) {
        if (object == m_pictures[i] || object == m_captions[i]) {
            return i + 1;
        }
    }
    return 0;
}

void MainFrame::EmphasizeCaption(int k)
{
    // Hovering calls this with every mouse move, so an unchanged caption must not cost new fonts
    // and sizes.
    if (m_emphasized == k) {
        return;
    }
    m_emphasized = k;
    for (int j = 1; j <= kButtonCount; ++j) {
        QLabel* caption = BarCaption(j);
        QFont font = caption->font();
        font.setBold(j == k);
        caption->setFont(font);
        SetTextColour(caption, j == k ? kEmphasisColour : kCaptionColour);
        // Bold text is wider, and the label would cut it off at its old size.
        caption->adjustSize();
    }
}

void MainFrame::OnButtonClicked(int k)
{
    if (k == kExitButton) {
        ExitApplication();
    } else {
        SwitchScreen(k);
    }
}

void MainFrame::LayOut()
{
    const int barHeight = TwipsToPixels(kBarHeight);
    m_bar->setGeometry(0, 0, width(), barHeight);
    m_line->setGeometry(0, TwipsToPixels(kLineTop), width(), 1);
    // A child of the bar: the part below the bar's edge is cut off, as in a
    // container of the bar's height.
    m_hintStrip->setGeometry(
        0, TwipsToPixels(kHintStripTop), width(), TwipsToPixels(kHintStripHeight));
    // A frame lower than the bar would give a negative height, so it stops at 0.
    m_screens->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
}

// Returns true when the caller may go on. Anything but Yes counts as keeping the edits.
bool AskDiscardEdits(Session& session)
{
    const std::string message = SetMessageLines(session.messageLines,
        {
            "現在表示されているデータは修正保存されていません。",
            "はい　  保存しないで　画面を変更します。",
            "いいえ　画面を変更を中止します。 保存ボタンをクリックしてください。",
        });
    const bool discard = ShowBox(message, BoxIcon::Question, BoxButtons::YesNo) == kAnswerYes;
    // After a Yes the flag is down, so the same edits are not asked about again at the next switch
    // or at the exit.
    session.unsavedEdits = !discard;
    return discard;
}

} // namespace memoran
