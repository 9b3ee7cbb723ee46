#include "app/start_up.h"

#include "calc/calculation_tables.h"
#include "calc/holiday_table.h"
#include "calc/calendar_layout.h"
#include "screens/calendar/calendar_screen.h"
#include "screens/registration/registration_screen.h"
#include "screens/registration/sample_data.h"
#include "ui/session.h"
#include "core/atomic_writer.h"
#include "ui/boxes.h"
#include "app/main_frame.h"
#include "core/messages.h"
#include "ui/pause.h"
#include "ui/photo_file.h"
#include "ui/picture_store.h"
#include "core/program_folder.h"
#include "app/screen_hooks.h"
#include "ui/splash.h"
#include "core/text_util.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"
#include "store/photo_links.h"
#include "store/settings_file.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLockFile>
#include <QStackedWidget>
#include <QTimer>

#include <exception>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace memoran {

namespace {

constexpr char kOn[] = "ON";
constexpr double kOpeningPauseSeconds = 0.7;
// An exception out of a step: the classic "internal error".
constexpr int kStepFailureCode = 51;
// The longest wait for the calendar's first paint before the test exit.
constexpr int kFirstPaintWaitMs = 5000;
// The header and the five rows for new entries, as a failed load leaves them.
constexpr int kEmptyMasterRows = 1 + 5;

constexpr char kFirstStartLine1[] = "記念日マスタ.datがないので１件のみ";
constexpr char kFirstStartLine2[] = "サンプルデータを生成します。";
constexpr char kMasterKeptLine1[]
    = "記念日マスタ.datは読み込めなかったため、変更せずにそのまま残します。";
constexpr char kMasterKeptLine2[] = "この起動中は記念日の登録を保存できません。";

constexpr char kMasterReadLabel[] = "記念日マスタ読込";
constexpr char kDbReadLabel[] = "記念日データ読込";
constexpr char kPhotoLinkReadLabel[] = "顔写真リンク読込";

// Outcomes that later steps decide on, and the failures shown so far: a
// file that cannot be read is reported once, however many steps read it.
struct StartUpContext
{
    int step = 0;
    IoResult masterOpened;
    IoResult dbOpened;
    std::set<std::string> reported;
};

StartUpContext& Context()
{
    static StartUpContext context;
    return context;
}

std::unique_ptr<QLockFile>& InstanceLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

OpeningWindow& Pending()
{
    static OpeningWindow pending = OpeningWindow::None;
    return pending;
}

std::string Location(std::string_view label)
{
    std::string location(label);
    location += " : ";
    location += std::to_string(Context().step);
    return location;
}

bool FirstReport(std::string_view label)
{
    return Context().reported.insert(std::string(label)).second;
}

void Report(std::string_view label, const IoResult& result)
{
    if (!result.ok() && FirstReport(label))
        ShowErrorBox(Location(label), result);
}

// The error box with a note on what becomes of the master: nothing is made
// over it, and this session cannot save registrations.
void ReportMasterUnreadable(const IoResult& result)
{
    if (result.ok() || !FirstReport(kMasterReadLabel))
        return;
    BuildErrorBoxMessage(Location(kMasterReadLabel), result.code, result.description);
    // After the remedy line, before the closing advice (lines 6, 7 and the end).
    MessageLineBuffer& lines = App().MessageLines;
    const std::vector<std::string> tail(lines.begin() + 6, lines.begin() + 9);
    std::size_t i = 6;
    for (const char* note : {kMasterKeptLine1, kMasterKeptLine2})
        lines[i++] = note;
    for (const std::string& line : tail)
        lines[i++] = line;
    ShowBox(BuildMessage(), BoxIcon::Information, BoxButtons::Ok, kErrorBoxTitle);
}

bool TryLock(QLockFile& lock)
{
    lock.setStaleLockTime(0);
    return lock.tryLock(0);
}

// True unless another instance holds the lock. A folder that cannot hold a
// lock file at all (read-only, unreachable) tells nothing about other
// instances, so the start goes on.
bool TakeInstanceLock()
{
    const std::string folder = ProgramFolder();
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(folder + kInstanceLockName));
    bool locked = TryLock(*lock);
    if (!locked && lock->error() != QLockFile::LockFailedError) {
        // A program folder named by MEMORAKU_HOME may not exist yet; the
        // first start creates it like every other folder of its own.
        MakeFolderPath(folder);
        locked = TryLock(*lock);
    }
    if (locked) {
        InstanceLock() = std::move(lock);
        return true;
    }
    return lock->error() != QLockFile::LockFailedError;
}

QStackedWidget* ScreenStack(MDIForm1* frame)
{
    return qobject_cast<QStackedWidget*>(frame->form1()->parentWidget());
}

// Notices the first paint of the calendar screen or of anything on it.
class FirstPaintWatcher : public QObject
{
public:
    explicit FirstPaintWatcher(QWidget* screen)
        : m_screen(screen)
    {
    }

    bool painted() const { return m_painted; }
    void WaitForPaint()
    {
        if (m_painted)
            return;
        QTimer::singleShot(kFirstPaintWaitMs, &m_loop, &QEventLoop::quit);
        m_loop.exec();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* widget = static_cast<QWidget*>(watched);
            if (widget == m_screen || m_screen->isAncestorOf(widget)) {
                m_painted = true;
                m_loop.quit();
            }
        }
        return false;
    }

private:
    QWidget* m_screen;
    bool m_painted = false;
    QEventLoop m_loop;
};

bool ExitWhenShown()
{
    return qEnvironmentVariable("MEMORAKU_EXIT_WHEN_SHOWN") == QLatin1String("1");
}

StepOutcome ResetFrameState()
{
    App().UnsavedEdits = 0;
    if (MDIForm1* frame = MainFrame())
        frame->setWindowState(Qt::WindowNoState);
    return StepOutcome::Continue;
}

StepOutcome ShowSplashWindow()
{
    MDIForm1* frame = MainFrame();
    if (frame == nullptr)
        return StepOutcome::Continue;
    Form97* splash = OpenSplashWindow(frame);
    splash->PlaceBeside(frame);
    splash->setWindowState(Qt::WindowNoState);
    splash->show();
    return StepOutcome::Continue;
}

StepOutcome BuildStartTables()
{
    ShowSplashMessage("起動時の変数を設定しています。");
    BuildCalculationTables();
    return StepOutcome::Continue;
}

StepOutcome PrepareDataFolder()
{
    MakeFolderPath(DataFolder());
    Report(kPhotoLinkReadLabel, LoadPhotoLinks());
    return StepOutcome::Continue;
}

StepOutcome PreparePhotoFolder()
{
    App().PhotoFolder = PhotoFolderPath();
    MakeFolderPath(App().PhotoFolder);
    return StepOutcome::Continue;
}

StepOutcome BuildHolidaysAndDayCells()
{
    BuildHolidayTable();
    BuildDayCellMap(App().DayCellMap);
    return StepOutcome::Continue;
}

StepOutcome LayOutCalendarScreen()
{
    ShowSplashMessage("カレンダーのレイアウトを計算しています。");
    RunScreenHook(ScreenHook::LayOutCalendar);
    return StepOutcome::Continue;
}

StepOutcome OpenDataFiles()
{
    StartUpContext& context = Context();
    MasterFile master;
    context.masterOpened = OpenMasterFile(&master);
    ReportMasterUnreadable(context.masterOpened);
    DbFile db;
    context.dbOpened = OpenDbFile(&db);
    Report(kDbReadLabel, context.dbOpened);
    return StepOutcome::Continue;
}

void CreateSampleData()
{
    ShowBox(
        SetMessageLines({kFirstStartLine1, kFirstStartLine2}), BoxIcon::Question, BoxButtons::Ok);
    // A database without its master is left over; the write that follows
    // replaces it anyway and reports its own failure, so a failed delete is not.
    RemoveFile(DbFilePath());
    Report("サンプルデータ作成", CreateFirstStartRecord());
}

void RegenerateDatabase()
{
    if (IoResult loaded = LoadMasterTable(); !loaded.ok()) {
        ReportMasterUnreadable(loaded);
        return;
    }
    if (IoResult saved = SaveMasterFile(); !saved.ok()) {
        Report("記念日マスタ保存", saved);
        return;
    }
    Report("記念日データ作成", WriteAnniversaryDb());
}

StepOutcome CreateFirstStartOrLostData()
{
    const StartUpContext& context = Context();
    // Nothing is made over a file that could not be read: an unreadable
    // master is no first start, an unreadable database no lost one.
    if (!context.masterOpened.ok())
        return StepOutcome::Continue;
    if (App().MasterCount == 0)
        CreateSampleData();
    else if (context.dbOpened.ok() && App().DbCount == 0)
        RegenerateDatabase();
    return StepOutcome::Continue;
}

StepOutcome LoadMaster()
{
    if (!Context().masterOpened.ok()) {
        // The file failed once already and the box said so: the session
        // stays without it rather than trusting a second read.
        SetUpMasterTable();
        App().MasterTable.SetRows(kEmptyMasterRows);
        return StepOutcome::Continue;
    }
    ReportMasterUnreadable(LoadMasterTable());
    return StepOutcome::Continue;
}

StepOutcome PlaceIconPalette()
{
    RunScreenHook(ScreenHook::PlaceIconPalette);
    return StepOutcome::Continue;
}

StepOutcome LoadAnniversaries()
{
    ShowSplashMessage("記念日マスタを読み込んでいます。");
    Report(kDbReadLabel, LoadAnniversaryDb());
    RunScreenHook(ScreenHook::SetListYearBox);
    RunScreenHook(ScreenHook::FillChoiceLists);
    Report(kPhotoLinkReadLabel, LoadPhotoLinks());
    return StepOutcome::Continue;
}

StepOutcome FillTodayMonth()
{
    ShowSplashMessage("画像データを読み込んでいます。");
    RunScreenHook(ScreenHook::ShowTodayMonth);
    return StepOutcome::Continue;
}

StepOutcome ShowBarPictures()
{
    SetBarPictures(1);
    return StepOutcome::Continue;
}

StepOutcome ReadSettingsAndUpcoming()
{
    Report("設定読込", ReadSettings());
    RunScreenHook(ScreenHook::SetSettingsBoxes);
    RunScreenHook(ScreenHook::BuildUpcomingList);
    return StepOutcome::Continue;
}

StepOutcome WritePlaceholderPhoto()
{
    Report("No_Data.JPG書込",
        WriteJpegFile(App().PhotoFolder + kPlaceholderPhotoFile, Form90::PlaceholderPhoto()));
    return StepOutcome::Continue;
}

StepOutcome ShowCalendarScreen()
{
    MDIForm1* frame = MainFrame();
    if (frame == nullptr)
        return StepOutcome::Continue;
    FirstPaintWatcher watcher(frame->form1());
    const bool exitWhenShown = ExitWhenShown();
    if (exitWhenShown)
        QCoreApplication::instance()->installEventFilter(&watcher);
    frame->setWindowState(Qt::WindowNoState);
    frame->show();
    if (Form97* splash = SplashWindow())
        splash->hide();
    // Not SwitchScreen: nothing is to be asked or hidden on the way in.
    if (QStackedWidget* stack = ScreenStack(frame))
        stack->setCurrentWidget(frame->form1());
    if (!exitWhenShown)
        return StepOutcome::Continue;
    watcher.WaitForPaint();
    QCoreApplication::instance()->removeEventFilter(&watcher);
    return StepOutcome::EndProcess;
}

StepOutcome PauseBeforeOpeningWindow()
{
    Pause(kOpeningPauseSeconds);
    return StepOutcome::Continue;
}

StepOutcome ShowOpeningWindow()
{
    Pending() = ChooseOpeningWindow(App().ShowComment, App().ShowUpcoming);
    if (Pending() != OpeningWindow::None)
        RunScreenHook(ScreenHook::OpeningWindow);
    return StepOutcome::Continue;
}

StepOutcome StartUnsavedMarker()
{
    App().UnsavedEdits = 0;
    if (MDIForm1* frame = MainFrame())
        frame->form2()->StartUnsavedMarkerTimer();
    return StepOutcome::Continue;
}

struct StartUpStep
{
    const char* name;
    const char* label; // names the step in the error box
    StepOutcome (*run)();
};

const StartUpStep kSteps[] = {
    {"PlaceMainFrame", "多重起動確認", PlaceMainFrame},
    {"ResetFrameState", "画面状態設定", ResetFrameState},
    {"ShowSplashWindow", "起動画面表示", ShowSplashWindow},
    {"BuildStartTables", "起動時変数設定", BuildStartTables},
    {"PrepareDataFolder", "データ書庫作成", PrepareDataFolder},
    {"PreparePhotoFolder", "顔写真書庫作成", PreparePhotoFolder},
    {"BuildHolidaysAndDayCells", "祝日表作成", BuildHolidaysAndDayCells},
    {"LayOutCalendarScreen", "カレンダー配置", LayOutCalendarScreen},
    {"OpenDataFiles", "データファイル確認", OpenDataFiles},
    {"CreateFirstStartOrLostData", "初回データ作成", CreateFirstStartOrLostData},
    {"LoadMaster", kMasterReadLabel, LoadMaster},
    {"PlaceIconPalette", "アイコン配置", PlaceIconPalette},
    {"LoadAnniversaries", kDbReadLabel, LoadAnniversaries},
    {"FillTodayMonth", "今月表示", FillTodayMonth},
    {"ShowBarPictures", "ボタン表示", ShowBarPictures},
    {"ReadSettingsAndUpcoming", "設定読込", ReadSettingsAndUpcoming},
    {"WritePlaceholderPhoto", "No_Data.JPG書込", WritePlaceholderPhoto},
    {"ShowCalendarScreen", "カレンダー表示", ShowCalendarScreen},
    {"PauseBeforeOpeningWindow", "待機", PauseBeforeOpeningWindow},
    {"ShowOpeningWindow", "起動時ウィンドウ表示", ShowOpeningWindow},
    {"StartUnsavedMarker", "未保存表示開始", StartUnsavedMarker},
};

} // namespace

StepOutcome PlaceMainFrame()
{
    if (!TakeInstanceLock()) {
        ShowBox(kAlreadyRunningMessage, BoxIcon::None, BoxButtons::Ok);
        return StepOutcome::EndProcess;
    }
    if (MDIForm1* frame = MainFrame())
        frame->PlaceFrame();
    return StepOutcome::Continue;
}

bool RunStartUp()
{
    Context() = {};
    Pending() = OpeningWindow::None;
    for (std::size_t i = 0; i < std::size(kSteps); ++i) {
        const StartUpStep& step = kSteps[i];
        Context().step = int(i + 1);
        StepOutcome outcome = StepOutcome::Continue;
        try {
            outcome = step.run();
        } catch (const std::exception& failure) {
            ShowErrorBox(Location(step.label), kStepFailureCode,
                std::string(step.name) + ": " + failure.what());
        }
        if (outcome == StepOutcome::EndProcess)
            return false;
    }
    return true;
}

OpeningWindow ChooseOpeningWindow(std::string_view showComment, std::string_view showUpcoming)
{
    if (showComment == kOn)
        return OpeningWindow::Comment;
    if (showUpcoming == kOn)
        return OpeningWindow::Upcoming;
    return OpeningWindow::None;
}

OpeningWindow PendingOpeningWindow()
{
    return Pending();
}

void ReleaseInstanceLockForTesting()
{
    InstanceLock().reset();
}

} // namespace memoran
