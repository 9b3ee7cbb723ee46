#include "app/start_up.h"
#include "app/start_up_testing.h"

#include "app/main_frame.h"
#include "app/single_instance.h"
#include "calc/calculation_tables.h"
#include "calc/calendar_layout.h"
#include "calc/holiday_table.h"
#include "core/atomic_writer.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "export/list_export.h"
#include "screens/calendar/calendar_screen.h"
#include "screens/list/list_screen.h"
#include "screens/registration/registration_screen.h"
#include "screens/registration/sample_data.h"
#include "screens/reminders/comment_window.h"
#include "screens/reminders/upcoming_window.h"
#include "screens/tools/tools_screen.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"
#include "store/photo_links.h"
#include "store/settings_file.h"
#include "ui/boxes.h"
#include "ui/pause.h"
#include "ui/photo_file.h"
#include "ui/picture_store.h"
#include "ui/display_options.h"
#include "ui/session.h"
#include "ui/settings_ini.h"
#include "ui/splash.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QStackedWidget>
#include <QTimer>

#include <sys/stat.h>

#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace memoran {

namespace {

constexpr double kOpeningPauseSeconds = 0.7;
// An exception out of a step: the classic "internal error".
constexpr int kStepFailureCode = 51;
// The classic "out of memory".
constexpr int kOutOfMemoryCode = 7;
// The longest wait for the calendar's first paint before the test exit.
constexpr int kFirstPaintWaitMs = 5000;
// The header and the five rows for new entries, as a failed load leaves them.
constexpr int kEmptyMasterRows = 1 + 5;

constexpr char kFirstStartLine1[] = "記念日マスタ.datがないので１件のみ";
constexpr char kFirstStartLine2[] = "サンプルデータを生成します。";
constexpr char kMasterKeptLine1[]
    = "記念日マスタ.datは読み込めなかったため、変更せずにそのまま残します。";
constexpr char kMasterKeptLine2[] = "この起動中は記念日の登録を保存できません。";
constexpr char kMasterDetailPrefix[] = "　エラー詳細： ";

constexpr char kRestoredRowsHint[]
    = "復元した入力は登録画面の表に「未保存」と表示されています。保存ボタンで確定してください。";

constexpr char kMasterReadLabel[] = "記念日マスタ読込";
constexpr char kDbReadLabel[] = "記念日データ読込";
constexpr char kPhotoLinkReadLabel[] = "顔写真リンク読込";

IoResult NotReadYet()
{
    return IoResult::Failure(kStepFailureCode, "読み込みが完了していません。");
}

// What the steps work on, the outcomes that later steps decide on, and the
// failures shown so far: a file that cannot be read is reported once,
// however many steps read it.
struct StartUpContext
{
    StartUpContext(Session& s, MainFrame& f, MasterReader reader)
        : session(s)
        , frame(f)
        , readMaster(std::move(reader))
    {
    }

    Session& session;
    MainFrame& frame;
    MasterReader readMaster;
    std::unique_ptr<SplashWindow> splash;
    int step = 0;
    // Failed until the step that opens them has read them: a step that ends
    // early must not leave a file taken for missing and made anew.
    IoResult masterOpened = NotReadYet();
    IoResult dbOpened = NotReadYet();
    // The master's bytes as the open read them: the table and the name
    // list are filled from them, not from a second read.
    MasterFile masterFile;
    // The master ends in a partial record: bytes the user may still want.
    bool masterPartialRecord = false;
    // The regeneration has loaded the master and written the database from
    // it: both tables stand as the files now are, and are not read again.
    bool tablesRegenerated = false;
    std::set<std::string> reported;
    OpeningWindow openingWindow = OpeningWindow::None;
    // The user took back rows a process that did not end normally left unsaved.
    bool unsavedRowsRestored = false;
};

// Held until the process ends; the kernel drops it then, however it ends.
SingleInstanceLock& InstanceLock()
{
    static SingleInstanceLock lock;
    return lock;
}

std::string Location(const StartUpContext& context, std::string_view label)
{
    std::string location(label);
    location += " : ";
    location += std::to_string(context.step);
    return location;
}

bool FirstReport(StartUpContext& context, std::string_view label)
{
    return context.reported.insert(std::string(label)).second;
}

void Report(StartUpContext& context, std::string_view label, const IoResult& result)
{
    if (!result.ok() && FirstReport(context, label))
        ShowErrorBox(Location(context, label), result);
}

// The error box with a note on what becomes of the master: nothing is made
// over it, and this session cannot save registrations.
void ReportMasterUnreadable(StartUpContext& context, const IoResult& result)
{
    if (result.ok() || !FirstReport(context, kMasterReadLabel))
        return;
    MessageLineBuffer& lines = context.session.messageLines;
    BuildErrorBoxMessage(
        lines, Location(context, kMasterReadLabel), result.code, result.description);
    std::vector<std::string> notes;
    // A known code shows the table's general text; what exactly went wrong
    // (a FIFO, a device) is what the user needs to put it right.
    if (!result.description.empty()
        && ErrorTextFor(result.code, result.description).content != result.description)
        notes.push_back(kMasterDetailPrefix + result.description);
    notes.insert(notes.end(), {kMasterKeptLine1, kMasterKeptLine2});
    // After the remedy line, before the closing advice (lines 6, 7 and the end).
    const std::vector<std::string> tail(lines.begin() + 6, lines.begin() + 9);
    std::size_t i = 6;
    for (const std::string& note : notes)
        lines[i++] = note;
    for (const std::string& line : tail)
        lines[i++] = line;
    ShowBox(BuildMessage(lines), BoxIcon::Information, BoxButtons::Ok, kErrorBoxTitle);
}

// Only OtherInstance stops the start: a folder that cannot be locked tells
// nothing about other instances.
InstanceLockResult TakeInstanceLock(const DataFolder& data)
{
    const std::string& folder = data.program;
    InstanceLockResult result = InstanceLockResult::Unavailable;
    SingleInstanceLock lock = SingleInstanceLock::Acquire(folder, &result);
    if (result == InstanceLockResult::Unavailable) {
        // A program folder named by MEMORAKU_HOME may not exist yet; the
        // first start creates it like every other folder of its own.
        MakeFolderPath(folder);
        lock = SingleInstanceLock::Acquire(folder, &result);
    }
    InstanceLock() = std::move(lock);
    return result;
}

// A writer killed between creating its temporary file and renaming it leaves
// the file behind. Only while the lock is held: then no writer of ours runs.
void RemoveLeftoverTemporaryFiles(const DataFolder& data)
{
    std::set<std::string> folders {data.program, data.cabinet, data.photos, data.backups};
    // No state folder (no home to put it in) is no folder to clean: an empty
    // name would mean the working folder.
    if (!data.state.empty())
        folders.insert(data.state);
    // A data file kept elsewhere through a symlink is written in its target's folder.
    for (const std::string& path :
        {MasterFilePath(data), DbFilePath(data), PhotoLinkFilePath(data), SettingsFilePath(data)}) {
        std::string target;
        if (ResolveLinkTarget(path, &target).ok())
            folders.insert(SplitPath(target).folder);
    }
    for (const std::string& folder : folders)
        RemoveStaleTemporaryFiles(folder);
}

// Whatever a read of the master fails with, a thrown exception included, is a
// failure to read it: taken for an empty file, it would have the first-start
// sample written over the user's registrations.
template<typename Read> IoResult Guarded(Read&& read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return IoResult::Failure(kOutOfMemoryCode, "メモリが不足しています。");
    } catch (const std::exception& failure) {
        return IoResult::Failure(kStepFailureCode, failure.what());
    } catch (...) {
        return IoResult::Failure(kStepFailureCode, "不明な例外が発生しました。");
    }
}

IoResult ReadMaster(StartUpContext& context, MasterFile* file)
{
    IoResult result = Guarded([&] {
        return context.readMaster ? context.readMaster(file)
                                  : OpenMasterFile(MasterFilePath(context.session.folder), file);
    });
    if (!result.ok())
        *file = MasterFile {};
    return result;
}

// The MasterTable from the bytes the open read, or empty and never to be
// saved when they cannot be read.
IoResult LoadMasterTableGuarded(StartUpContext& context)
{
    MasterData& master = context.session.master;
    // Before the fill: an exception halfway must not leave it cleared.
    master.unreadable = true;
    // A failed read still goes through the fill, which sets up the empty table.
    return Guarded(
        [&] { return FillMasterTable(context.masterFile, context.masterOpened, &master); });
}

// A database older than its master is one that a kill between the two
// renames of a save left behind (a save writes the master first): it no
// longer matches. Equal times are not older: a coarse clock gives both the
// same second.
bool DatabaseOlderThanMaster(const DataFolder& data)
{
    struct stat master
    {
    };
    struct stat db
    {
    };
    if (::stat(MasterFilePath(data).c_str(), &master) != 0
        || ::stat(DbFilePath(data).c_str(), &db) != 0)
        return false;
    return std::tie(db.st_mtim.tv_sec, db.st_mtim.tv_nsec)
        < std::tie(master.st_mtim.tv_sec, master.st_mtim.tv_nsec);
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

StepOutcome ResetFrameState(StartUpContext& context)
{
    context.session.unsavedEdits = false;
    context.frame.setWindowState(Qt::WindowNoState);
    return StepOutcome::Continue;
}

StepOutcome ShowSplashWindow(StartUpContext& context)
{
    context.splash = std::make_unique<SplashWindow>(&context.frame);
    context.splash->PlaceBeside(&context.frame);
    context.splash->setWindowState(Qt::WindowNoState);
    context.splash->show();
    return StepOutcome::Continue;
}

void ShowSplashMessage(StartUpContext& context, std::string_view text)
{
    if (context.splash)
        context.splash->ShowSplashMessage(text);
}

StepOutcome BuildStartTables(StartUpContext& context)
{
    ShowSplashMessage(context, "起動時の変数を設定しています。");
    BuildCalculationTables(&context.session.calculationTables);
    return StepOutcome::Continue;
}

StepOutcome PrepareDataFolder(StartUpContext& context)
{
    const DataFolder& data = context.session.folder;
    MakeFolderPath(data.cabinet);
    Report(context, kPhotoLinkReadLabel,
        LoadPhotoLinks(PhotoLinkFilePath(data), &context.session.photoLinks));
    return StepOutcome::Continue;
}

StepOutcome PreparePhotoFolder(StartUpContext& context)
{
    MakeFolderPath(context.session.folder.photos);
    return StepOutcome::Continue;
}

StepOutcome BuildHolidaysAndDayCells(StartUpContext& context)
{
    BuildHolidayTable();
    BuildDayCellMap(&context.session.dayCellMap);
    return StepOutcome::Continue;
}

StepOutcome LayOutCalendarScreen(StartUpContext& context)
{
    ShowSplashMessage(context, "カレンダーのレイアウトを計算しています。");
    context.frame.Calendar()->LayOutCalendar();
    return StepOutcome::Continue;
}

StepOutcome OpenDataFiles(StartUpContext& context)
{
    Session& session = context.session;
    context.masterOpened = ReadMaster(context, &context.masterFile);
    session.master.count = context.masterFile.count;
    context.masterPartialRecord = context.masterFile.bytes.size() % kMasterRecordSize != 0;
    if (!context.masterOpened.ok())
        session.master.unreadable = true;
    ReportMasterUnreadable(context, context.masterOpened);
    // Refused too when it throws: an unreadable database is never regenerated.
    context.dbOpened = Guarded(
        [&] { return CountDbRecords(DbFilePath(session.folder), &session.anniversaries.dbCount); });
    Report(context, kDbReadLabel, context.dbOpened);
    return StepOutcome::Continue;
}

void CreateSampleData(StartUpContext& context)
{
    Session& session = context.session;
    ShowBox(SetMessageLines(session.messageLines, {kFirstStartLine1, kFirstStartLine2}),
        BoxIcon::Question, BoxButtons::Ok);
    // A database without its master is left over; the write that follows
    // replaces it anyway and reports its own failure, so a failed delete is not.
    RemoveFile(DbFilePath(session.folder));
    Report(context, "サンプルデータ作成", CreateFirstStartRecord(session));
    // The sample made the master anew: the start goes on with that file.
    context.masterOpened = ReadMaster(context, &context.masterFile);
    ReportMasterUnreadable(context, context.masterOpened);
    context.frame.Calendar()->RefreshMonth();
}

void RegenerateDatabase(StartUpContext& context)
{
    Session& session = context.session;
    if (IoResult loaded = LoadMasterTableGuarded(context); !loaded.ok()) {
        ReportMasterUnreadable(context, loaded);
        return;
    }
    // Renumbering would drop a partial last record the user did not ask to
    // lose: the database alone is made, and the next save renumbers.
    if (!context.masterPartialRecord) {
        if (IoResult saved = SaveMasterFile(MasterFilePath(session.folder), &session.master);
            !saved.ok()) {
            Report(context, "記念日マスタ保存", saved);
            return;
        }
    }
    const IoResult written
        = WriteAnniversaryDb(DbFilePath(session.folder), session.master, &session.anniversaries);
    context.tablesRegenerated = written.ok();
    Report(context, "記念日データ作成", written);
}

StepOutcome CreateFirstStartOrLostData(StartUpContext& context)
{
    // Nothing is made over a file that could not be read: an unreadable
    // master is no first start, an unreadable database no lost one.
    if (!context.masterOpened.ok())
        return StepOutcome::Continue;
    if (context.session.master.count == 0)
        CreateSampleData(context);
    else if (context.dbOpened.ok()
        && (context.session.anniversaries.dbCount == 0
            || DatabaseOlderThanMaster(context.session.folder)))
        RegenerateDatabase(context);
    return StepOutcome::Continue;
}

StepOutcome LoadMaster(StartUpContext& context)
{
    MasterData& master = context.session.master;
    if (context.tablesRegenerated)
        return StepOutcome::Continue;
    if (!context.masterOpened.ok()) {
        // The file failed once already and the box said so: the session
        // stays without it rather than trusting a second read.
        SetUpMasterTable(&master.table);
        master.table.SetRows(kEmptyMasterRows);
        master.unreadable = true;
        return StepOutcome::Continue;
    }
    ReportMasterUnreadable(context, LoadMasterTableGuarded(context));
    return StepOutcome::Continue;
}

StepOutcome PlaceIconPalette(StartUpContext& context)
{
    context.frame.Registration()->PlaceIconPalette();
    return StepOutcome::Continue;
}

StepOutcome LoadAnniversaries(StartUpContext& context)
{
    ShowSplashMessage(context, "記念日マスタを読み込んでいます。");
    if (!context.tablesRegenerated)
        Report(context, kDbReadLabel,
            LoadAnniversaryDb(DbFilePath(context.session.folder), &context.session.anniversaries));
    context.frame.List()->ShowThisYear();
    Report(context, kPhotoLinkReadLabel,
        LoadPhotoLinks(PhotoLinkFilePath(context.session.folder), &context.session.photoLinks));
    const IoResult lists
        = context.frame.Registration()->FillChoiceLists(context.masterFile, context.masterOpened);
    context.masterFile = MasterFile {};
    // An unreadable master has been reported once already.
    if (!context.session.master.unreadable)
        Report(context, kMasterReadLabel, lists);
    return StepOutcome::Continue;
}

StepOutcome OfferUnsavedRows(StartUpContext& context)
{
    context.unsavedRowsRestored = context.frame.Registration()->OfferUnsavedRows();
    if (context.unsavedRowsRestored)
        context.frame.ShowHint(QString::fromUtf8(kRestoredRowsHint));
    return StepOutcome::Continue;
}

StepOutcome FillTodayMonth(StartUpContext& context)
{
    ShowSplashMessage(context, "画像データを読み込んでいます。");
    // Before the first fill, which shows the 六曜 or not; an earlier build's
    // file of its own is taken into the one settings file first.
    Report(context, "表示設定読込", TakeOldSettingsFile(context.session.folder.program));
    Report(context, "表示設定読込",
        ReadDisplayOptions(
            SettingsIniPath(context.session.folder), &context.session.displayOptions));
    context.frame.Calendar()->ShowTodayMonth();
    return StepOutcome::Continue;
}

StepOutcome ShowBarPictures(StartUpContext& context)
{
    context.frame.SetBarPictures(1);
    return StepOutcome::Continue;
}

StepOutcome ReadSettingsAndUpcoming(StartUpContext& context)
{
    Report(context, "設定読込",
        ReadSettings(SettingsFilePath(context.session.folder), &context.session.settings));
    context.frame.Tools()->SetSettingBoxes();
    Report(context, "直近イベント作成", context.frame.Upcoming()->BuildUpcomingList());
    return StepOutcome::Continue;
}

StepOutcome WritePlaceholderPhoto(StartUpContext& context)
{
    Report(context, "No_Data.JPG書込",
        WritePhotoBytes(context.session.folder.photos + kPlaceholderPhotoFile,
            PictureStore::PlaceholderPhotoJpeg()));
    // Not reported here: the list export says so when the file is missing.
    WriteListExportIfMissing(ListExportPath(context.session.folder));
    return StepOutcome::Continue;
}

StepOutcome ShowCalendarScreen(StartUpContext& context)
{
    MainFrame& frame = context.frame;
    FirstPaintWatcher watcher(frame.Calendar());
    const bool exitWhenShown = ExitWhenShown();
    if (exitWhenShown)
        QCoreApplication::instance()->installEventFilter(&watcher);
    frame.setWindowState(Qt::WindowNoState);
    frame.show();
    if (context.splash)
        context.splash->hide();
    // Not SwitchScreen: nothing is to be asked or hidden on the way in.
    frame.ShowScreen(1);
    if (!exitWhenShown)
        return StepOutcome::Continue;
    watcher.WaitForPaint();
    QCoreApplication::instance()->removeEventFilter(&watcher);
    return StepOutcome::EndProcess;
}

StepOutcome PauseBeforeOpeningWindow(StartUpContext&)
{
    Pause(kOpeningPauseSeconds);
    return StepOutcome::Continue;
}

StepOutcome ShowOpeningWindow(StartUpContext& context)
{
    const Settings& settings = context.session.settings;
    context.openingWindow = ChooseOpeningWindow(settings.showComment, settings.showUpcoming);
    // The comment returns once typed; its "戻る" opens the upcoming events.
    if (context.openingWindow == OpeningWindow::Comment)
        context.frame.Comment()->ShowComment();
    else if (context.openingWindow == OpeningWindow::Upcoming)
        context.frame.Upcoming()->OpenWindow();
    return StepOutcome::Continue;
}

StepOutcome StartUnsavedMarker(StartUpContext& context)
{
    context.session.unsavedEdits = context.unsavedRowsRestored;
    context.frame.Registration()->StartUnsavedMarkerTimer();
    return StepOutcome::Continue;
}

StepOutcome PlaceMainFrame(StartUpContext& context)
{
    if (TakeInstanceLock(context.session.folder) == InstanceLockResult::OtherInstance) {
        ShowBox(kAlreadyRunningMessage, BoxIcon::None, BoxButtons::Ok);
        return StepOutcome::EndProcess;
    }
    if (InstanceLock().IsHeld())
        RemoveLeftoverTemporaryFiles(context.session.folder);
    context.frame.PlaceFrame();
    return StepOutcome::Continue;
}

struct StartUpStep
{
    const char* name;
    const char* label; // names the step in the error box
    StepOutcome (*run)(StartUpContext&);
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
    {"OfferUnsavedRows", "未保存入力の復元", OfferUnsavedRows},
    {"ShowCalendarScreen", "カレンダー表示", ShowCalendarScreen},
    {"PauseBeforeOpeningWindow", "待機", PauseBeforeOpeningWindow},
    {"ShowOpeningWindow", "起動時ウィンドウ表示", ShowOpeningWindow},
    {"StartUnsavedMarker", "未保存表示開始", StartUnsavedMarker},
};

} // namespace

StartUpOutcome RunStartUp(MainFrame& frame, Session& session, MasterReader readMaster)
{
    StartUpContext context {session, frame, std::move(readMaster)};
    // The calendar shows first: the list fills its table when it is opened.
    session.anniversaries.tableOnDemand = true;
    StartUpOutcome outcome;
    for (std::size_t i = 0; i < std::size(kSteps); ++i) {
        const StartUpStep& step = kSteps[i];
        context.step = int(i + 1);
        StepOutcome stepOutcome = StepOutcome::Continue;
        try {
            stepOutcome = step.run(context);
        } catch (const std::exception& failure) {
            ShowErrorBox(Location(context, step.label), kStepFailureCode,
                std::string(step.name) + ": " + failure.what());
        }
        if (stepOutcome == StepOutcome::EndProcess) {
            outcome.endProcess = true;
            break;
        }
    }
    outcome.openingWindow = context.openingWindow;
    // Hidden by now and never shown again; deleted once the events that
    // may still name it are through.
    if (context.splash)
        context.splash.release()->deleteLater();
    return outcome;
}

OpeningWindow ChooseOpeningWindow(DisplaySetting showComment, DisplaySetting showUpcoming)
{
    if (showComment == DisplaySetting::On)
        return OpeningWindow::Comment;
    if (showUpcoming == DisplaySetting::On)
        return OpeningWindow::Upcoming;
    return OpeningWindow::None;
}

void ReleaseInstanceLockForTesting()
{
    InstanceLock().Release();
}

} // namespace memoran
