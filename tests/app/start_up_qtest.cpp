/*
 * Runs the program's start-up on real folders below a temporary directory and checks what it
 * leaves on disk, in the session and on the screen. A typical test lays down files with the
 * byte-level helpers, queues answers for the message boxes, calls Start and compares bytes, stamps
 * or folder listings. The fixture fixes today's date, sets the pauses to zero and clears injected
 * file faults before each data row, because all of these are process-wide. The frame and the
 * instance lock outlive a start, so a test that starts twice must call Stop in between. The last
 * test runs the built program itself in separate processes.
 */
#include "app/start_up.h"
#include "app/start_up_testing.h"

#include "app/main_frame.h"
#include "app/single_instance.h"
#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "core/clock.h"
#include "core/clock_testing.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "screens/calendar/calendar_screen.h"
#include "screens/registration/name_panel.h"
#include "screens/registration/registration_screen.h"
#include "screens/registration/sample_data.h"
#include "screens/reminders/comment_window.h"
#include "screens/reminders/upcoming_window.h"
#include "screens/tools/tools_screen.h"
#include "store/anniversary_db.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "store/photo_links.h"
#include "store/record_file.h"
#include "store/settings_file.h"
#include "support/box_recorder.h"
#include "support/socket_file.h"
#include "ui/box_log.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/pause.h"
#include "ui/session.h"
#include "ui/splash.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace memoran;
using memoran::test::BoxRecorder;

namespace {

// The box text is spelled out here apart from the program's own strings, so a changed character
// there fails firstStart.
const char kFirstStartLine1[] = "記念日マスタ.datがないので１件のみ";
const char kFirstStartLine2[] = "サンプルデータを生成します。";
// With the day fixed, values derived from it are the same on each run: the sample's date
// 2008/12/19, calendar cell 20 and one day left to the sample's birthday.
constexpr Ymd kToday {std::chrono::year {2026}, std::chrono::month {12}, std::chrono::day {18}};
// The same day as kToday, for the child processes: SetTodayForTesting reaches only this process,
// so they get the date through their environment. Change the two together.
const char kTodayText[] = "2026-12-18";
const char kSampleDate[] = "2008/12/19"; // tomorrow of kToday, in 2008

// A master record in readable form. Field widths and offsets come in only when MasterRecordBytes
// encodes it.
struct Registration
{
    std::string category;
    std::string name;
    std::string date;
    std::string frequency;
    std::int16_t icon = 0;
    // The number written into the record, which need not match the record's place in the file. A
    // save by the start replaces it with the position, counted from 1.
    std::int32_t storedNumber = 0;
};

// Lays out one record by hand: texts of 20, 20, 12 and 12 bytes, a 2-byte and a 4-byte integer at
// 64 and 66, then CR LF at 70, which makes 72 bytes. As the offsets are repeated here, a changed
// layout in the store shows up as differing bytes. kMasterRecordSize must be at least 72 for these
// writes to stay inside the string.
std::string MasterRecordBytes(const Registration& r)
{
    std::string bytes(kMasterRecordSize, '\0');
    EncodeField(r.category, bytes.data(), 20);
    EncodeField(r.name, bytes.data() + 20, 20);
    EncodeField(r.date, bytes.data() + 40, 12);
    EncodeField(r.frequency, bytes.data() + 52, 12);
    // The 4-byte number starts at 66, which is not a multiple of four, so the integers are put in
    // byte by byte position and not through a struct laid over the buffer.
    PutInt16(bytes.data() + 64, r.icon);
    PutInt32(bytes.data() + 66, r.storedNumber);
    bytes[70] = '\r';
    bytes[71] = '\n';
    return bytes;
}

// The file is nothing but records, with no header or trailer, so record n starts at (n - 1) *
// kMasterRecordSize. No registrations give an empty file.
std::string MasterBytes(const std::vector<Registration>& registrations)
{
    std::string bytes;
    for (const Registration& r : registrations)
        bytes += MasterRecordBytes(r);
    return bytes;
}

// One photo link record: the file name in a field of 60, the name in a field of 20, then CR LF.
std::string LinkRecordBytes(const std::string& file, const std::string& name)
{
    return EncodeField(file, 60) + EncodeField(name, 20) + "\r\n";
}

// Stored record numbers that are all wrong: the position in the file counts.
const std::vector<Registration> kThreeRegistrations = {
    {"誕生日", "山田太郎", "1950/05/05", "自動計算", 1, 7},
    {"結婚", "山田花子", "1975/10/10", "自動計算", 3, 0},
    {"旅行", "北海道旅行", "2019/08/01", "単独", 0, -2},
};

// What the master must hold once the start has saved it: the stored numbers 7, 0 and -2 of
// kThreeRegistrations become 1, 2 and 3. The vector is taken by value, so the shared constant
// stays as it is.
std::vector<Registration> Renumbered(std::vector<Registration> registrations)
{
    for (std::size_t i = 0; i < registrations.size(); ++i)
        registrations[i].storedNumber = std::int32_t(i + 1);
    return registrations;
}

// A missing file reads as an empty string, just like an empty one. Checks against std::string()
// therefore accept either; where the difference matters, use Exists.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first, so a test can fill DataCabinet before a start has made it. An
// existing file is truncated in place and keeps its inode, unlike after an atomic rewrite.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Follows symbolic links, so a link with a missing target counts as absent. FileType looks at the
// link itself.
bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// What tells whether a file was rewritten: its bytes, its inode (an atomic
// rewrite is a new file) and its modification time.
struct FileStamp
{
    std::string bytes;
    ino_t inode = 0;
    std::int64_t mtimeNs = 0;
    // All three members must match: a file replaced by one with the same bytes still differs by
    // its inode.
    bool operator==(const FileStamp&) const = default;
};

// A missing file gives the default stamp, so a file that is absent before and after compares equal
// too. Tests that need the file to be there must check that separately.
FileStamp Stamp(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    // Seconds and nanoseconds go into one 64-bit number. Present times are near 1.8e18, well below
    // the limit of about 9.2e18.
    return {ReadBytes(path), info.st_ino,
        std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Every entry under a folder with its size, inode and modification time.
using Listing = std::map<std::string, std::tuple<std::int64_t, ino_t, std::int64_t>>;

// Two listings of a folder compare equal only if no entry below it was added, removed, replaced or
// modified. The folder's own times are not part of it, and lstat records a link as itself and not
// as its target.
Listing ListFolder(const std::string& folder)
{
    Listing listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info
        {
        };
        ::lstat(entry.path().c_str(), &info);
        // Keys are relative to the folder, so a test can look a file up by its plain name, as
        // secondInstanceProcess does for the old lock file.
        listing[std::filesystem::relative(entry.path(), folder).string()]
            = {std::int64_t(info.st_size), info.st_ino,
                std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
    return listing;
}

// The picture must also decode: a file that only bears a .JPG name, such as the "not a picture"
// bytes of placeholderWrittenAgain, does not pass.
bool IsJpeg(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    return reader.format() == "jpeg" && !reader.read().isNull();
}

// The lines go through the program's own BuildMessage, so the comparison pins down the lines and
// not the way they are joined.
std::string ExpectedFirstStartText()
{
    const MessageLineBuffer lines {"", kFirstStartLine1, kFirstStartLine2, "*"};
    return BuildMessage(lines);
}

// Counting rows cannot tell whether the table is empty, since it keeps five blank rows for new
// entries. Row 0 is the header, and a row counts as filled when its category has text.
bool MasterTableIsEmpty(const Grid& table)
{
    for (int r = 1; r < table.Rows(); ++r) {
        if (!table.Text(r, kMasterColCategory).empty())
            return false;
    }
    return true;
}

// The splash of the running start-up: it is deleted once the start is over.
SplashWindow* FindSplash()
{
    // Searches the application's top-level windows, as the tests hold no pointer to the splash.
    // Null means that none exists, which is what a refused start must leave.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<SplashWindow*>(window))
            return splash;
    }
    return nullptr;
}

// What a second instance would find on the folder.
InstanceLockResult ProbeInstanceLock(const std::string& folder)
{
    InstanceLockResult result = InstanceLockResult::Unavailable;
    // If the lock is free, the probe takes it and gives it back on return, so asking does not
    // block a later start. This works inside the holding process as well, because a second Acquire
    // there is refused just like one from another process.
    SingleInstanceLock probe = SingleInstanceLock::Acquire(folder, &result);
    return result;
}

// A missing file gives 0, which is older than any time the tests set.
std::int64_t MtimeNs(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Splits the time for utimensat: 1766000000500000000 becomes 1766000000 seconds and 500000000
// nanoseconds. The access time is set to the same value. Negative times are not supported, as
// their remainder would be negative.
bool SetMtimeNs(const std::string& path, std::int64_t ns)
{
    const timespec when {time_t(ns / 1000000000), long(ns % 1000000000)};
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Uses lstat, so a symbolic link is reported as S_IFLNK whatever it points to. If nothing is there
// the result is 0, which matches no file type.
mode_t FileType(const std::string& path)
{
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

} // namespace

// The fixture for these tests. Its members are shared by the tests and filled anew by init, so a
// test may change them, even m_home, without touching the next row.
class StartUpTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once, and init and cleanup around each data row. A slot ending in
    // _data supplies the rows for the slot of the same name.
    void initTestCase();
    void init();
    void cleanup();

    void firstStart_data();
    void firstStart();
    void splashDuringStartUp();
    void sampleDate_data();
    void sampleDate();
    void userSamplePhotoKept();
    void sampleSaveFailureReported();
    void lostDatabaseRegenerated_data();
    void lostDatabaseRegenerated();
    void bothPresentNothingWritten();
    void placeholderWrittenAgain_data();
    void placeholderWrittenAgain();
    void placeholderFailureReportedAndStartGoesOn();
    void rokuyoSwitchSurvivesARestart();
    void earlierDisplayOptionsFileTakenIntoTheSettingsIni();
    void unreadableDisplayOptionsReportedAndStartGoesOn();
    void unreadableMasterLeftAlone_data();
    void unreadableMasterLeftAlone();
    void unreadableDatabaseNotRegenerated();
    void openingWindowChoice_data();
    void openingWindowChoice();
    void openingWindowAtStartUp_data();
    void openingWindowAtStartUp();
    void reminderWindowsAtStartUp_data();
    void reminderWindowsAtStartUp();
    void masterReadThrows_data();
    void masterReadThrows();
    void masterReadOnce_data();
    void masterReadOnce();
    void nonRegularMasterRefused_data();
    void nonRegularMasterRefused();
    void symlinkedMasterRewrittenInPlace_data();
    void symlinkedMasterRewrittenInPlace();
    void staleTemporaryFilesRemoved_data();
    void staleTemporaryFilesRemoved();
    void databaseOlderThanMaster_data();
    void databaseOlderThanMaster();
    void secondInstanceRefused_data();
    void secondInstanceRefused();
    void oldLockFileIgnored_data();
    void oldLockFileIgnored();
    void secondInstanceProcess_data();
    void secondInstanceProcess();

private:
    // The paths are computed from m_home at each call, because firstStart moves the program folder
    // after init has run.
    std::string Home() const { return m_home; }
    std::string Data() const { return m_home + "DataCabinet/"; }
    std::string Photos() const { return m_home + "顔写真書庫/"; }
    std::string MasterPath() const { return Data() + kMasterFileName; }
    std::string DbPath() const { return Data() + kDbFileName; }
    std::string LinkPath() const { return Data() + kPhotoLinkFileName; }
    std::string SettingsPath() const { return Data() + kSettingsFileName; }
    std::string PlaceholderPath() const { return Photos() + kPlaceholderPhotoFile; }

    // A new frame on a fresh AppState, as the program builds it.
    void MakeFrame();
    // An empty reader leaves the reading of the master to the start-up itself. Tests pass their
    // own to count the reads or to make them throw. False means that the start-up asked for the
    // process to end.
    bool Start(MasterReader readMaster = {});
    // Ends the running start-up's frame and lock, so that a next one can run.
    void Stop();
    // A master and its database, the settings and the link file, all written
    // by the store as a finished start would leave them.
    void PrepareFinishedInstallation();

    // Owns the folder tree of the current row; resetting it deletes the tree.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends with a slash, as the path helpers append names directly.
    std::string m_home;
    // The same folder as m_home, in the form the store's functions take. Whoever changes one must
    // change the other.
    DataFolder m_data;
    // Given back their modes in cleanup, so that the folder can be removed.
    std::vector<std::string> m_readOnly;
    // Declared before m_frame so that it is destroyed after it, since the frame is built on this
    // session.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainFrame> m_frame;
    // The result of the last Start, kept for openingWindowAtStartUp, which looks at the chosen
    // window.
    StartUpOutcome m_outcome;
};

void StartUpTest::initTestCase()
{
    SetUpFonts();
}

// Gives each row an empty folder and known process-wide settings, so that nothing depends on which
// test ran before.
void StartUpTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_home = m_dir->path().toStdString() + "/";
    m_data = DataFolderAt(m_home);
    SetTodayForTesting(kToday);
    // At scale 0 the pauses take no time but are still logged, and tests count the entries. The
    // log is therefore cleared as well.
    SetPauseScale(0);
    ClearPauseLog();
    ClearFileFaultsForTesting();
    // For tests such as sampleDate that work on the session without a frame. MakeFrame replaces
    // it.
    m_session = std::make_unique<Session>();
    m_session->folder = m_data;
}

// Also runs after a failed check. The frame and the lock go first, then the modes are restored,
// and only then is the tree deleted: entries of a folder without write permission cannot be
// removed by an ordinary user.
void StartUpTest::cleanup()
{
    Stop();
    for (const std::string& folder : m_readOnly)
        ::chmod(folder.c_str(), 0700);
    m_readOnly.clear();
    ClearFileFaultsForTesting();
    SetTodayForTesting(std::nullopt);
    m_dir.reset();
}

void StartUpTest::MakeFrame()
{
    // The old frame must go before the session it was built on is replaced.
    m_frame.reset();
    m_session = std::make_unique<Session>();
    m_session->folder = m_data;
    m_frame = std::make_unique<MainFrame>(*m_session, [] {});
}

// Keeps a frame that already exists, so a test can call MakeFrame first and look at the frame
// before the start, as splashDuringStartUp does. A session filled by an earlier start would be
// kept with it, hence Stop or MakeFrame between two starts.
bool StartUpTest::Start(MasterReader readMaster)
{
    if (!m_frame)
        MakeFrame();
    m_outcome = RunStartUp(*m_frame, *m_session, std::move(readMaster));
    return !m_outcome.endProcess;
}

// The lock stays held after RunStartUp returns, so without this the next start in the same test
// would be refused as a second instance. The session is left alone until the next MakeFrame.
void StartUpTest::Stop()
{
    m_frame.reset();
    ReleaseInstanceLockForTesting();
}

// The database is written after the master, so that the master is not the newer one; a newer
// master would make the start regenerate the database. The photo folder and the placeholder
// picture are left out, so the next start still has one file to write.
void StartUpTest::PrepareFinishedInstallation()
{
    WriteBytes(MasterPath(), MasterBytes(Renumbered(kThreeRegistrations)));
    // A session of its own, so that m_session shows only what the start itself loaded.
    Session written;
    QVERIFY(LoadMasterTable(MasterFilePath(m_data), &written.master).ok());
    QVERIFY(WriteAnniversaryDb(DbFilePath(m_data), written.master, &written.anniversaries).ok());
    // The two flags mean "hide", so both reminder windows are on.
    QVERIFY(SaveSettings(SettingsFilePath(m_data), false, false, "14", &written.settings).io.ok());
    QVERIFY(WritePhotoLinks(PhotoLinkFilePath(m_data), {PhotoEntry {"a.jpg", "山田太郎"}}).ok());
}

// The three rows begin differently but must end in the same files and the same session.
void StartUpTest::firstStart_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::newRow("no data folders") << "nothing";
    QTest::newRow("no program folder") << "no home";
    QTest::newRow("empty master, old database and links") << "empty master";
}

void StartUpTest::firstStart()
{
    QFETCH(QString, setUp);
    if (setUp == "no home") {
        // A folder that does not exist yet: the start must create the program folder itself, and
        // m_data has to follow the new path.
        m_home += "はじめて/";
        m_data = DataFolderAt(m_home);
    } else if (setUp == "empty master") {
        // An empty master counts as none. The old database and link file must then be replaced,
        // not added to, so the exact checks below would fail on any leftover.
        WriteBytes(MasterPath(), "");
        WriteBytes(DbPath(), std::string(3 * kDbRecordSize, 'x'));
        WriteBytes(LinkPath(), LinkRecordBytes("old.jpg", "山田太郎"));
    }

    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    QVERIFY(Start());

    const BoxRequest box = boxes.Single();
    QCOMPARE(box.text, ExpectedFirstStartText());
    QCOMPARE(box.icon, BoxIcon::Question);
    QCOMPARE(box.buttons, BoxButtons::Ok);
    QCOMPARE(box.title, std::string(kApplicationTitle));
    QCOMPARE(LastAnswer(), kAnswerOk);

    QVERIFY(std::filesystem::is_directory(Data()));
    QVERIFY(std::filesystem::is_directory(Photos()));
    // Held until the process ends, with no lock file.
    QCOMPARE(ProbeInstanceLock(Home()), InstanceLockResult::OtherInstance);
    QVERIFY(!Exists(Home() + kOldInstanceLockFileName));

    // Compared byte for byte: the sample's date is tomorrow's month and day in 2008, with icon 1
    // and record number 1.
    QCOMPARE(ReadBytes(MasterPath()),
        MasterRecordBytes({"誕生日", kSampleName, kSampleDate, "自動計算", 1, 1}));
    const std::string db = ReadBytes(DbPath());
    // The one registration unfolds into 142 database records. The file size here and the two
    // counts in the session further down must agree on that.
    QCOMPARE(db.size(), std::size_t(142 * kDbRecordSize));
    // A database record begins with the date in 12 bytes, followed by the name in 20.
    QCOMPARE(DecodeField(db.substr(0, 12)), std::string(kSampleDate));
    QCOMPARE(DecodeField(db.substr(12, 20)), std::string(kSampleName));
    QCOMPARE(ReadBytes(LinkPath()), LinkRecordBytes("S011.JPG", kSampleName));
    QVERIFY(IsJpeg(PlaceholderPath()));
    QVERIFY(IsJpeg(Photos() + kSamplePhotoFile));

    // The sample row, then five blank rows for new entries.
    const Grid& master = m_session->master.table;
    QCOMPARE(master.Rows(), 1 + 1 + 5);
    QCOMPARE(master.Text(1, kMasterColName), std::string(kSampleName));
    QCOMPARE(master.Text(1, kMasterColIconNumber), std::string("1"));
    QCOMPARE(master.Style(1, kMasterColIcon).picture, 1);
    QCOMPARE(m_session->anniversaries.dbCount, 142);
    QCOMPARE(m_session->anniversaries.occasions.Size(), 142);
    QCOMPARE(m_session->photoLinks.size(), std::size_t(1));
    QCOMPARE(m_session->photoLinks[0].fileName, std::string(kSamplePhotoFile));
    // The photo folder the sample photo went into was made by the start.
    QVERIFY(std::filesystem::is_directory(Photos()));

    QVERIFY(m_frame->isVisible());
    QVERIFY(!(m_frame->windowState() & Qt::WindowMinimized));
    // When RunStartUp returns, the splash still exists but is hidden.
    QVERIFY(FindSplash() != nullptr);
    QVERIFY(!FindSplash()->isVisible());
    QCOMPARE(m_frame->CurrentScreen(), static_cast<QWidget*>(m_frame->Calendar()));
    QCOMPARE(m_frame->BarPictureNumber(1), 13);
    // The start fills the tables itself, which must not count as the user's edits. The timer for
    // the unsaved marker runs all the same.
    QVERIFY(!m_session->unsavedEdits);
    QVERIFY(m_frame->Registration()->UnsavedMarkerTimer()->isActive());
    QCOMPARE(m_frame->Registration()->UnsavedMarkerTimer()->interval(), 500);
    QVERIFY(std::count(PauseLog().begin(), PauseLog().end(), 0.7) == 1);
}

// Uses the first-start box as a way into the middle of RunStartUp: the start waits for the
// responder's answer, so the splash can be examined there while it is up.
void StartUpTest::splashDuringStartUp()
{
    // Built by hand to learn the frame's position before the start; Start then uses this same
    // frame.
    MakeFrame();
    const QPoint framePlace = m_frame->pos();
    bool seen = false;
    SetBoxResponder([&](const BoxRequest&) {
        // The first-start question comes while the splash is up.
        SplashWindow* splash = FindSplash();
        // QVERIFY and QCOMPARE return without a value on failure, but the responder has to return
        // an answer. The inner void lambda takes that return, and the start still gets its OK.
        [&] {
            QVERIFY(splash != nullptr);
            QVERIFY(splash->isVisible());
            QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(splash->windowTitle(), QStringLiteral("Memoran"));
            // The splash is placed relative to the frame, at an offset given in twips and
            // converted to pixels.
            QCOMPARE(splash->pos(), framePlace + TwipsPoint(2500, 1500));
            QCOMPARE(splash->Message()->text(),
                QString::fromUtf8("カレンダーのレイアウトを計算しています。"));
            QVERIFY(!splash->Picture(1)->pixmap().isNull());
            QVERIFY(!splash->Picture(2)->pixmap().isNull());
            QVERIFY(!m_frame->isVisible());
            QVERIFY(m_frame->windowState() & Qt::WindowMinimized);
            // Set last, so it stays false if a check above failed or if the box never came.
            seen = true;
        }();
        return kAnswerOk;
    });
    const bool started = Start();
    // The responder refers to local variables, so it is removed before a failing check can leave
    // this function.
    SetBoxResponder({});
    QVERIFY(started);
    QVERIFY(seen);
    // By the end of the start the message has moved on from the calendar layout to the loading of
    // the pictures.
    QCOMPARE(FindSplash()->Message()->text(), QString::fromUtf8("画像データを読み込んでいます。"));
    QVERIFY(!FindSplash()->isVisible());
}

// The sample takes the month and day of tomorrow, but always the year 2008. That is a leap year,
// so a tomorrow of 29 February is a valid date there too.
void StartUpTest::sampleDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("expected");
    // Tomorrow is 2021-01-01; the change of year must not show in the result.
    QTest::newRow("new year's eve") << 2020 << 12 << 31 << "2008/01/01";
    QTest::newRow("before a leap day") << 2020 << 2 << 28 << "2008/02/29";
    // 2021 has no 29 February, so the real tomorrow, 1 March, is used although 2008 would have
    // that day.
    QTest::newRow("end of February") << 2021 << 2 << 28 << "2008/03/01";
    QTest::newRow("ordinary day") << 2026 << 12 << 18 << "2008/12/19";
}

void StartUpTest::sampleDate()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, expected);
    SetTodayForTesting(Ymd {std::chrono::year {year}, std::chrono::month(unsigned(month)),
        std::chrono::day(unsigned(day))});
    // The sample record is made here without the start-up around it, so the folder for the sample
    // photo has to be provided.
    MakeFolderPath(Photos());

    QVERIFY(CreateFirstStartRecord(*m_session).ok());

    const std::string master = ReadBytes(MasterPath());
    QCOMPARE(master.size(), kMasterRecordSize);
    // The date field lies at offset 40 and is 12 bytes wide, as in MasterRecordBytes.
    QCOMPARE(DecodeField(master.substr(40, 12)), expected.toStdString());
    QCOMPARE(m_session->master.table.Text(1, kMasterColDate), expected.toStdString());
}

// A file that already bears the sample photo's name is kept even though it is no picture, and the
// link record is written all the same.
void StartUpTest::userSamplePhotoKept()
{
    const std::string own = "the user's own picture";
    WriteBytes(Photos() + kSamplePhotoFile, own);
    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    QVERIFY(Start());
    QCOMPARE(ReadBytes(Photos() + kSamplePhotoFile), own);
    QCOMPARE(ReadBytes(LinkPath()), LinkRecordBytes("S011.JPG", kSampleName));
}

void StartUpTest::sampleSaveFailureReported()
{
    // The master save is the first write of a first start.
    FailWriteForTesting(0, ENOSPC);
    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    // The first answer is for the first-start question, the second for the error box.
    boxes.Answer(kAnswerOk);
    QVERIFY(Start());

    QCOMPARE(boxes.Requests().size(), std::size_t(2));
    const BoxRequest& error = boxes.Requests()[1];
    QCOMPARE(error.title, std::string(kErrorBoxTitle));
    QVERIFY(error.text.find("サンプルデータ作成 : 10") != std::string::npos);
    // A full disk, ENOSPC, has to appear to the user as error number 61.
    QVERIFY(error.text.find("エラー番号： 61") != std::string::npos);
    QCOMPARE(ReadBytes(MasterPath()), std::string());
    QCOMPARE(ReadBytes(DbPath()), std::string());
    QCOMPARE(ReadBytes(LinkPath()), std::string());
    // The sample must not remain in the table when it could not be saved, or the screen would show
    // a registration that no file holds.
    QVERIFY(MasterTableIsEmpty(m_session->master.table));
    // The rest of the start went on.
    QVERIFY(IsJpeg(PlaceholderPath()));
    QVERIFY(m_frame->isVisible());
}

void StartUpTest::lostDatabaseRegenerated_data()
{
    QTest::addColumn<bool>("emptyFile");
    QTest::newRow("database missing") << false;
    QTest::newRow("database empty") << true;
}

// The master on disk carries wrong record numbers. Rebuilding the database also saves the master
// with the numbers put right, and it happens without asking the user.
void StartUpTest::lostDatabaseRegenerated()
{
    QFETCH(bool, emptyFile);
    WriteBytes(MasterPath(), MasterBytes(kThreeRegistrations));
    if (emptyFile)
        WriteBytes(DbPath(), "");

    BoxRecorder boxes; // no box may come
    QVERIFY(Start());
    QVERIFY(boxes.Requests().empty());

    QCOMPARE(ReadBytes(MasterPath()), MasterBytes(Renumbered(kThreeRegistrations)));
    const std::string db = ReadBytes(DbPath());
    // More records than registrations, because the automatically calculated ones unfold into many
    // dates, as the sample does.
    QVERIFY(m_session->anniversaries.dbCount > 3);
    QCOMPARE(db.size(), std::size_t(m_session->anniversaries.dbCount) * kDbRecordSize);
    QCOMPARE(m_session->anniversaries.occasions.Size(), m_session->anniversaries.dbCount);
    // The third registration is a single event, 単独, and must be in the database as well.
    QVERIFY(db.find(EncodeField("北海道旅行", 20)) != std::string::npos);
    QCOMPARE(m_session->master.table.Rows(), 1 + 3 + 5);
    // The file said -2 for this record; the table shows its position.
    QCOMPARE(m_session->master.table.Text(3, kMasterColRecord), std::string("3"));
}

void StartUpTest::bothPresentNothingWritten()
{
    PrepareFinishedInstallation();
    const FileStamp master = Stamp(MasterPath());
    const FileStamp db = Stamp(DbPath());
    const FileStamp links = Stamp(LinkPath());
    // Stamps of a missing file are equal to each other, so make sure that there is a database to
    // compare.
    QVERIFY(!db.bytes.empty());

    BoxRecorder boxes;
    QVERIFY(Start());
    QVERIFY(boxes.Requests().empty());

    // Equal bytes would not be enough: a rewrite with the same content changes the inode or the
    // time, and the stamps then differ.
    QVERIFY(Stamp(MasterPath()) == master);
    QVERIFY(Stamp(DbPath()) == db);
    QVERIFY(Stamp(LinkPath()) == links);
    QCOMPARE(m_session->master.table.Rows(), 1 + 3 + 5);
    // Each record of the file has become an occasion in memory, none skipped or doubled.
    QCOMPARE(
        std::size_t(m_session->anniversaries.occasions.Size()) * kDbRecordSize, db.bytes.size());
}

void StartUpTest::placeholderWrittenAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("deleted by the user") << "delete";
    QTest::newRow("replaced by other bytes") << "replace";
    QTest::newRow("left as written") << "keep";
}

void StartUpTest::placeholderWrittenAgain()
{
    QFETCH(QString, change);
    {
        BoxRecorder boxes;
        boxes.Answer(kAnswerOk);
        QVERIFY(Start());
    }
    // Frees the lock of the first start; the restart would be refused otherwise.
    Stop();
    const FileStamp written = Stamp(PlaceholderPath());
    if (change == "delete")
        QVERIFY(std::filesystem::remove(PlaceholderPath()));
    else if (change == "replace")
        WriteBytes(PlaceholderPath(), "not a picture");

    // The restart gets a recorder without answers: the master exists now, so no first-start
    // question is due.
    BoxRecorder boxes;
    QVERIFY(Start());
    QVERIFY(IsJpeg(PlaceholderPath()));
    // The picture comes out with the same bytes each time, which is what lets the start recognise
    // one that is still as written.
    QCOMPARE(ReadBytes(PlaceholderPath()), written.bytes);
    // The same picture is not written again.
    if (change == "keep")
        QVERIFY(Stamp(PlaceholderPath()) == written);
}

void StartUpTest::placeholderFailureReportedAndStartGoesOn()
{
    PrepareFinishedInstallation();
    // With every data file there, the placeholder is the only write.
    FailWriteForTesting(100, EIO);
    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    QVERIFY(Start());

    const BoxRequest box = boxes.Single();
    QCOMPARE(box.title, std::string(kErrorBoxTitle));
    QVERIFY(box.text.find("No_Data.JPG書込 : 17") != std::string::npos);
    // After a failed write there must be no file under the final name, not even a partial one.
    QVERIFY(!Exists(PlaceholderPath()));
    QVERIFY(m_frame->isVisible());
    QCOMPARE(m_frame->CurrentScreen(), static_cast<QWidget*>(m_frame->Calendar()));
    QVERIFY(m_frame->Registration()->UnsavedMarkerTimer()->isActive());
}

void StartUpTest::rokuyoSwitchSurvivesARestart()
{
    PrepareFinishedInstallation();
    // December 2026 starts on a Tuesday: today, the 18th, is cell 20.
    constexpr int kTodayCell = 20;
    // The switch must not go into this older settings file, so its bytes are compared after the
    // save.
    const std::string settingsBefore = ReadBytes(SettingsPath());
    {
        BoxRecorder boxes;
        QVERIFY(Start());
        QVERIFY(boxes.Requests().empty());
        QVERIFY(m_session->displayOptions.showRokuyo);
        // Two cells come before the 1st when the week begins on Sunday, so the 18th is cell 2 + 18
        // = 20.
        QCOMPARE(m_frame->Calendar()->RokuyoLabel(kTodayCell)->text(), QStringLiteral("友引"));
        ToolsScreen* tools = m_frame->Tools();
        tools->OpenSettingsPanel();
        QVERIFY(tools->ShowRokuyoBox()->isChecked());
        // The box is ticked at this point, so one click switches the labels off.
        tools->ShowRokuyoBox()->click();
        tools->SaveSettingsFromPanel();
        QVERIFY(boxes.Requests().empty());
    }
    Stop();
    // Beside DataCabinet/, whose files are as before.
    QVERIFY(Exists(Home() + "Memoran.ini"));
    QVERIFY(!Exists(Data() + "Memoran.ini"));
    QCOMPARE(ReadBytes(SettingsPath()), settingsBefore);

    // A new frame brings a new session, so the switch can only be known from the file.
    MakeFrame();
    BoxRecorder boxes;
    QVERIFY(Start());
    QVERIFY(boxes.Requests().empty());
    QVERIFY(!m_session->displayOptions.showRokuyo);
    // The first fill of the start already without them.
    for (int n = 1; n <= 42; ++n)
        QVERIFY2(m_frame->Calendar()->RokuyoLabel(n)->isHidden(), qPrintable(QString::number(n)));
    QVERIFY(m_frame->Calendar()->DayToolTip(kTodayCell).isEmpty());
    m_frame->Tools()->OpenSettingsPanel();
    QVERIFY(!m_frame->Tools()->ShowRokuyoBox()->isChecked());
}

// An earlier build kept the switch in a file of its own: the first start of
// this one takes it into the one settings file, the calendar server's beside it.
void StartUpTest::earlierDisplayOptionsFileTakenIntoTheSettingsIni()
{
    // Both files exist before the first start, so the old switch has to be merged into a file that
    // already has another section.
    PrepareFinishedInstallation();
    WriteBytes(Home() + "Memoran表示設定.ini", "[Calendar]\nShowRokuyo=false\n");
    WriteBytes(Home() + "Memoran.ini", "[CalDAV]\nuser=taro\n");
    // The first pass moves the setting and deletes the old file. The second shows that the setting
    // then lives on from Memoran.ini alone.
    for (int start = 0; start < 2; ++start) {
        if (start > 0) {
            Stop();
            MakeFrame();
        }
        BoxRecorder boxes;
        QVERIFY(Start());
        QVERIFY(boxes.Requests().empty());
        QVERIFY(!m_session->displayOptions.showRokuyo);
        QVERIFY(m_frame->Calendar()->RokuyoLabel(20)->isHidden());
        QVERIFY(!Exists(Home() + "Memoran表示設定.ini"));
        const std::string ini = ReadBytes(Home() + "Memoran.ini");
        QVERIFY2(ini.find("ShowRokuyo=false") != std::string::npos, ini.c_str());
        // The other section has to survive with its lines unchanged and together.
        QVERIFY2(ini.find("[CalDAV]\nuser=taro\n") != std::string::npos, ini.c_str());
    }
}

void StartUpTest::unreadableDisplayOptionsReportedAndStartGoesOn()
{
    PrepareFinishedInstallation();
    // A folder in the file's place makes the read fail for any user, even root, whom file modes
    // would not stop.
    QVERIFY(std::filesystem::create_directory(Home() + "Memoran.ini"));
    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    QVERIFY(Start());
    const BoxRequest box = boxes.Single();
    QCOMPARE(box.title, std::string(kErrorBoxTitle));
    QVERIFY2(box.text.find("表示設定読込") != std::string::npos, box.text.c_str());
    // The defaults hold: the 六曜 are shown.
    QVERIFY(m_session->displayOptions.showRokuyo);
    QVERIFY(m_frame->Calendar()->RokuyoLabel(20)->isVisible());
    QCOMPARE(m_frame->CurrentScreen(), static_cast<QWidget*>(m_frame->Calendar()));
}

// The expected location tells the cases apart: a failed read is reported at 9 with or without a
// database, a file that was read but not decoded at 10 without one and at 11 with one.
void StartUpTest::unreadableMasterLeftAlone_data()
{
    QTest::addColumn<bool>("readError");
    QTest::addColumn<bool>("dbPresent");
    QTest::addColumn<QString>("location");
    QTest::newRow("undecodable name, no database") << false << false << "記念日マスタ読込 : 10";
    QTest::newRow("undecodable name, database present") << false << true << "記念日マスタ読込 : 11";
    QTest::newRow("read error, no database") << true << false << "記念日マスタ読込 : 9";
    QTest::newRow("read error, database present") << true << true << "記念日マスタ読込 : 9";
}

// An unreadable master must not be taken for a missing one: the start would then write the sample
// over the user's registrations.
void StartUpTest::unreadableMasterLeftAlone()
{
    QFETCH(bool, readError);
    QFETCH(bool, dbPresent);
    QFETCH(QString, location);
    // The damage goes into the second record, into the first two bytes of its name: with records
    // of 72 bytes these are bytes 92 and 93. The first record stays readable, so this also shows
    // that no partly loaded table is kept.
    std::string master = MasterBytes(Renumbered(kThreeRegistrations));
    if (!readError) {
        // 0x85 0x40 is no code page 932 character.
        master[kMasterRecordSize + 20] = char(0x85);
        master[kMasterRecordSize + 21] = char(0x40);
    }
    WriteBytes(MasterPath(), master);
    // Filler that a regenerated database would never match: a blank date field, then the letter z.
    const std::string oldDb = std::string(12, ' ') + std::string(kDbRecordSize - 12, 'z');
    if (dbPresent)
        WriteBytes(DbPath(), oldDb);
    const FileStamp before = Stamp(MasterPath());
    if (readError) {
        // No other file is there to be read before the master.
        FailReadForTesting(EIO);
    }

    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    QVERIFY(Start());

    const BoxRequest box = boxes.Single();
    QCOMPARE(box.title, std::string(kErrorBoxTitle));
    QCOMPARE(box.icon, BoxIcon::Information);
    QVERIFY2(box.text.find(location.toStdString()) != std::string::npos, box.text.c_str());
    QVERIFY(box.text.find("変更せずにそのまま残します。") != std::string::npos);
    QVERIFY(box.text.find("登録を保存できません。") != std::string::npos);

    QVERIFY(Stamp(MasterPath()) == before);
    QCOMPARE(ReadBytes(DbPath()), dbPresent ? oldDb : std::string());
    QCOMPARE(ReadBytes(LinkPath()), std::string());
    QVERIFY(!Exists(Photos() + kSamplePhotoFile));
    QVERIFY(MasterTableIsEmpty(m_session->master.table));
    QCOMPARE(m_session->master.table.Rows(), 1 + 5);
    // The table alone looks like that of a new user. This flag marks the difference, and the
    // refused saves below depend on it.
    QVERIFY(m_session->master.unreadable);

    // Nothing of this session can be saved over the file.
    QVERIFY(!SaveMasterFile(MasterFilePath(m_data), &m_session->master).ok());
    QVERIFY(
        !WriteAnniversaryDb(DbFilePath(m_data), m_session->master, &m_session->anniversaries).ok());
    // Checked a second time, now after the refused saves.
    QVERIFY(Stamp(MasterPath()) == before);
    QCOMPARE(ReadBytes(DbPath()), dbPresent ? oldDb : std::string());
    QVERIFY(m_frame->isVisible());
}

void StartUpTest::unreadableDatabaseNotRegenerated()
{
    PrepareFinishedInstallation();
    // Without the link and settings files, the reads that the fault counts are those of the master
    // and the database.
    std::filesystem::remove(LinkPath());
    std::filesystem::remove(SettingsPath());
    const FileStamp master = Stamp(MasterPath());
    const FileStamp db = Stamp(DbPath());
    // The master is the first file read, the database the second.
    FailReadForTesting(EIO, 1);

    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    QVERIFY(Start());

    const BoxRequest box = boxes.Single();
    QCOMPARE(box.title, std::string(kErrorBoxTitle));
    QVERIFY(box.text.find("記念日データ読込 : 9") != std::string::npos);
    // A database that exists but cannot be read is not the same as a lost one. It is kept, and the
    // master is not renumbered or saved either.
    QVERIFY(Stamp(MasterPath()) == master);
    QVERIFY(Stamp(DbPath()) == db);
    QCOMPARE(m_session->master.table.Text(1, kMasterColName), std::string("山田太郎"));
}

// Only the exact text ON switches a window on, and when both are on the comment window wins.
void StartUpTest::openingWindowChoice_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("upcoming");
    QTest::addColumn<int>("expected");
    // Passed as integers, because a data column needs a type that Qt's meta-type system knows.
    const int none = int(OpeningWindow::None);
    const int comment = int(OpeningWindow::Comment);
    const int upcoming = int(OpeningWindow::Upcoming);
    QTest::newRow("both on") << "ON"
                             << "ON" << comment;
    QTest::newRow("comment only") << "ON"
                                  << "OFF" << comment;
    QTest::newRow("upcoming only") << "OFF"
                                   << "ON" << upcoming;
    QTest::newRow("both off") << "OFF"
                              << "OFF" << none;
    QTest::newRow("lower case counts as off") << "on"
                                              << "ON" << upcoming;
    QTest::newRow("a trailing space counts as off") << "ON "
                                                    << "ON" << upcoming;
    QTest::newRow("empty values") << ""
                                  << "" << none;
    QTest::newRow("hand-edited upcoming value") << "OFF"
                                                << "Yes" << none;
}

void StartUpTest::openingWindowChoice()
{
    QFETCH(QString, comment);
    QFETCH(QString, upcoming);
    QFETCH(int, expected);
    // The settings file's reader decides what a stored text means.
    const std::string path = m_data.cabinet + kSettingsFileName;
    MakeFolderPath(m_data.cabinet);
    // Written as raw text because SaveSettings takes only booleans and could not produce values
    // such as "on" or "ON " with a space.
    WriteBytes(path,
        EncodeCp932("\"ワンポイントコメント表示\",\"" + comment.toStdString()
            + "\"\r\n\"直近のイベント表示\",\"" + upcoming.toStdString()
            + "\"\r\n\"イベント検索範囲日\",14\r\n"));
    Settings settings;
    // An odd value is no read error; it just counts as off.
    QVERIFY(ReadSettings(SettingsFilePath(m_data), &settings).ok());
    QCOMPARE(int(ChooseOpeningWindow(settings.showComment, settings.showUpcoming)), expected);
}

void StartUpTest::openingWindowAtStartUp_data()
{
    QTest::addColumn<bool>("hideComment");
    QTest::addColumn<bool>("hideUpcoming");
    QTest::addColumn<int>("expected");
    QTest::newRow("comment wins over upcoming") << false << false << int(OpeningWindow::Comment);
    QTest::newRow("upcoming when comment is off") << true << false << int(OpeningWindow::Upcoming);
    QTest::newRow("nothing when both are off") << true << true << int(OpeningWindow::None);
}

// The same choice as in openingWindowChoice, but carried through the whole start, with the
// settings coming from a file the store wrote.
void StartUpTest::openingWindowAtStartUp()
{
    QFETCH(bool, hideComment);
    QFETCH(bool, hideUpcoming);
    QFETCH(int, expected);
    PrepareFinishedInstallation();
    Settings settings;
    // Replaces the settings of the prepared installation, which have both windows on.
    QVERIFY(
        SaveSettings(SettingsFilePath(m_data), hideComment, hideUpcoming, "14", &settings).io.ok());

    BoxRecorder boxes;
    QVERIFY(Start());
    QCOMPARE(int(m_outcome.openingWindow), expected);
    // Decided once the calendar is up and the pause is over.
    QVERIFY(m_frame->isVisible());
    QVERIFY(std::count(PauseLog().begin(), PauseLog().end(), 0.7) == 1);
}

void StartUpTest::reminderWindowsAtStartUp_data()
{
    QTest::addColumn<bool>("hideComment");
    QTest::addColumn<bool>("hideUpcoming");
    QTest::newRow("both on") << false << false;
    QTest::newRow("comment only") << false << true;
    QTest::newRow("upcoming only") << true << false;
    QTest::newRow("both off") << true << true;
}

void StartUpTest::reminderWindowsAtStartUp()
{
    QFETCH(bool, hideComment);
    QFETCH(bool, hideUpcoming);
    // Only the settings file is laid down. Without a master this is still a first start, but with
    // the reminder choice already made.
    MakeFolderPath(m_data.cabinet);
    Settings settings;
    QVERIFY(
        SaveSettings(SettingsFilePath(m_data), hideComment, hideUpcoming, "14", &settings).io.ok());

    // A first start: the sample's birthday tomorrow is among the upcoming events.
    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    QVERIFY(Start());
    UpcomingWindow* upcoming = m_frame->Upcoming();
    CommentWindow* comment = m_frame->Comment();
    // Built whether or not it opens.
    QVERIFY(upcoming->EntryCount() >= 1);
    // Today is 18 December and the sample's day is the 19th.
    QCOMPARE(upcoming->List().entries[0].daysLeft, 1);
    QCOMPARE(comment->isVisible(), !hideComment);
    // With both windows on, the upcoming window does not open yet; it has to wait until the
    // comment window is left.
    QCOMPARE(upcoming->isVisible(), hideComment && !hideUpcoming);
    if (hideComment) {
        // Number 0 means that no comment was picked, and the checks that follow need an open
        // comment window.
        QCOMPARE(comment->CommentNumber(), 0);
        return;
    }
    // Typed to the end before the start went on.
    QVERIFY(!comment->Typing());
    QVERIFY(comment->CommentNumber() >= 1);
    // Leaving the comment window brings up the upcoming one unless it is switched off. The press
    // alone has to do this, with no release sent.
    QTest::mousePress(comment->BackButton(), Qt::LeftButton);
    QVERIFY(!comment->isVisible());
    QCOMPARE(upcoming->isVisible(), !hideUpcoming);
}

void StartUpTest::masterReadThrows_data()
{
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<int>("failingRead"); // 1 the first read, 0 every read
    QTest::addColumn<bool>("dbPresent");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("errorLine");
    QTest::newRow("out of memory, no database")
        << "bad_alloc" << 0 << false << "記念日マスタ読込 : 9"
        << "エラー番号： 7";
    QTest::newRow("out of memory, database present")
        << "bad_alloc" << 0 << true << "記念日マスタ読込 : 9"
        << "エラー番号： 7";
    QTest::newRow("runtime error") << "runtime_error" << 0 << false << "記念日マスタ読込 : 9"
                                   << "壊れた読み込み";
    // An int is not derived from std::exception, so the start-up needs a handler for anything
    // thrown and reports it as error 51.
    QTest::newRow("not an exception class") << "int" << 0 << true << "記念日マスタ読込 : 9"
                                            << "エラー番号： 51";
    // A second read would succeed in this row. The master must still end up as unreadable, so the
    // start may not quietly try again.
    QTest::newRow("only the first read") << "bad_alloc" << 1 << false << "記念日マスタ読込 : 9"
                                         << "エラー番号： 7";
}

void StartUpTest::masterReadThrows()
{
    QFETCH(QString, thrown);
    QFETCH(int, failingRead);
    QFETCH(bool, dbPresent);
    QFETCH(QString, location);
    QFETCH(QString, errorLine);
    PrepareFinishedInstallation();
    if (!dbPresent)
        QVERIFY(std::filesystem::remove(DbPath()));
    const FileStamp master = Stamp(MasterPath());
    const FileStamp db = Stamp(DbPath());
    int reads = 0;
    auto reader = [&](MasterFile* file) -> IoResult {
        ++reads;
        // With 0 each read throws. With 1 only the first does, and later ones go on to the real
        // OpenMasterFile.
        if (failingRead == 0 || reads == failingRead) {
            if (thrown == "bad_alloc")
                throw std::bad_alloc();
            if (thrown == "runtime_error")
                throw std::runtime_error("壊れた読み込み");
            throw 42;
        }
        return OpenMasterFile(MasterFilePath(m_data), file);
    };

    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    QVERIFY(Start(reader));

    const BoxRequest box = boxes.Single();
    QCOMPARE(box.title, std::string(kErrorBoxTitle));
    QVERIFY2(box.text.find(location.toStdString()) != std::string::npos, box.text.c_str());
    QVERIFY2(box.text.find(errorLine.toStdString()) != std::string::npos, box.text.c_str());
    QVERIFY(box.text.find("変更せずにそのまま残します。") != std::string::npos);
    QVERIFY(Stamp(MasterPath()) == master);
    // If the database was missing, it must stay missing: a new one would be built from an empty
    // table.
    if (dbPresent)
        QVERIFY(Stamp(DbPath()) == db);
    else
        QCOMPARE(ReadBytes(DbPath()), std::string());
    QVERIFY(!Exists(Photos() + kSamplePhotoFile));
    QVERIFY(MasterTableIsEmpty(m_session->master.table));
    QCOMPARE(m_session->master.table.Rows(), 1 + 5);
    QVERIFY(m_session->master.unreadable);

    QVERIFY(!SaveMasterFile(MasterFilePath(m_data), &m_session->master).ok());
    QVERIFY(
        !WriteAnniversaryDb(DbFilePath(m_data), m_session->master, &m_session->anniversaries).ok());
    QVERIFY(Stamp(MasterPath()) == master);
    QVERIFY(m_frame->isVisible());
}

void StartUpTest::masterReadOnce_data()
{
    QTest::addColumn<bool>("dbPresent");
    QTest::newRow("database present") << true;
    QTest::newRow("database missing, regenerated") << false;
}

// The table and the name list come from the bytes the open read: a second
// read could find another file than the one the open judged.
void StartUpTest::masterReadOnce()
{
    QFETCH(bool, dbPresent);
    PrepareFinishedInstallation();
    if (!dbPresent)
        QVERIFY(std::filesystem::remove(DbPath()));
    int reads = 0;
    auto reader = [&](MasterFile* file) {
        ++reads;
        return OpenMasterFile(MasterFilePath(m_data), file);
    };

    BoxRecorder boxes;
    QVERIFY(Start(reader));
    // Holds also in the row where the database is rebuilt, so that work has to use the bytes
    // already read.
    QCOMPARE(reads, 1);
    QVERIFY(!m_session->master.unreadable);
    QCOMPARE(m_session->master.table.Text(2, kMasterColName), std::string("山田花子"));
    QListWidget* names = m_frame->Registration()->Names()->List();
    QStringList listed;
    for (int i = 0; i < names->count(); ++i)
        listed << names->item(i)->text();
    // The order of the panel is not the point here, so the names are sorted. The expected list is
    // written in the resulting code point order: 北 comes before 山, and 太 before 花.
    listed.sort();
    QCOMPARE(listed, QString::fromUtf8("北海道旅行 山田太郎 山田花子").split(u' '));
    QVERIFY(m_session->anniversaries.occasions.Size() > 0);
}

void StartUpTest::nonRegularMasterRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dbPresent");
    QTest::newRow("FIFO, no database") << "fifo" << false;
    QTest::newRow("FIFO, database present") << "fifo" << true;
    QTest::newRow("symlink to a socket") << "socket" << false;
}

// Opening a FIFO for reading waits for a writer, so the start has to look at the file's type
// before it reads.
void StartUpTest::nonRegularMasterRefused()
{
    QFETCH(QString, kind);
    QFETCH(bool, dbPresent);
    PrepareFinishedInstallation();
    if (!dbPresent)
        QVERIFY(std::filesystem::remove(DbPath()));
    const FileStamp db = Stamp(DbPath());
    QVERIFY(std::filesystem::remove(MasterPath()));
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(MasterPath().c_str(), 0644), 0);
    } else {
        // The type that counts is that of the link's target: this one is refused, while a link to
        // a regular file is accepted in symlinkedMasterRewrittenInPlace.
        QVERIFY(test::MakeSocketFile(Data() + "socket"));
        std::filesystem::create_symlink(Data() + "socket", MasterPath());
    }
    // FileType does not follow links, so this is a FIFO or a link. If a save replaced the entry
    // with a regular file, the later comparisons would fail.
    const mode_t type = FileType(MasterPath());

    // A read that waited on the FIFO would never come back.
    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    QVERIFY(Start());

    const BoxRequest box = boxes.Single();
    QCOMPARE(box.title, std::string(kErrorBoxTitle));
    QVERIFY2(box.text.find("記念日マスタ読込 : 9") != std::string::npos, box.text.c_str());
    QVERIFY(
        box.text.find("「記念日マスタ.dat」は通常のファイルではありません。") != std::string::npos);
    QVERIFY(box.text.find("変更せずにそのまま残します。") != std::string::npos);
    QCOMPARE(FileType(MasterPath()), type);
    if (kind == "socket")
        QCOMPARE(std::filesystem::read_symlink(MasterPath()).string(), Data() + "socket");
    if (dbPresent)
        QVERIFY(Stamp(DbPath()) == db);
    else
        QCOMPARE(ReadBytes(DbPath()), std::string());
    QVERIFY(!Exists(Photos() + kSamplePhotoFile));
    QVERIFY(m_session->master.unreadable);
    QVERIFY(!SaveMasterFile(MasterFilePath(m_data), &m_session->master).ok());
    QCOMPARE(FileType(MasterPath()), type);
}

void StartUpTest::symlinkedMasterRewrittenInPlace_data()
{
    QTest::addColumn<bool>("relativeLink");
    QTest::newRow("absolute link") << false;
    QTest::newRow("relative link") << true;
}

void StartUpTest::symlinkedMasterRewrittenInPlace()
{
    QFETCH(bool, relativeLink);
    const std::string elsewhere = m_home + "synced/";
    const std::string target = elsewhere + "master.dat";
    WriteBytes(target, MasterBytes(kThreeRegistrations));
    // A mode narrower than the usual one for new files, so it shows whether the rewrite carried it
    // over.
    QCOMPARE(::chmod(target.c_str(), 0600), 0);
    MakeFolderPath(Data());
    // A relative target is resolved from the folder that holds the link, DataCabinet, and not from
    // the working directory.
    const std::string link = relativeLink ? "../synced/master.dat" : target;
    std::filesystem::create_symlink(link, MasterPath());

    // The database is missing: the start renumbers and saves the master.
    BoxRecorder boxes;
    QVERIFY(Start());
    QVERIFY(boxes.Requests().empty());

    // Renaming a new file onto the master's own path would replace the link and cut the user's
    // file off. The rewrite has to happen at the target.
    QCOMPARE(FileType(MasterPath()), mode_t(S_IFLNK));
    QCOMPARE(std::filesystem::read_symlink(MasterPath()).string(), link);
    QCOMPARE(ReadBytes(target), MasterBytes(Renumbered(kThreeRegistrations)));
    struct stat info
    {
    };
    QCOMPARE(::stat(target.c_str(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    QVERIFY(ReadBytes(DbPath()).size() > 3 * kDbRecordSize);
    // Nothing of the write is left beside the target.
    QCOMPARE(std::distance(std::filesystem::directory_iterator(elsewhere),
                 std::filesystem::directory_iterator()),
        std::ptrdiff_t(1));
}

void StartUpTest::staleTemporaryFilesRemoved_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("program folder") << "home";
    QTest::newRow("data folder") << "data";
    QTest::newRow("photo folder") << "photos";
    QTest::newRow("folder of the master's link target") << "master link";
    QTest::newRow("folder of the database's link target") << "db link";
}

void StartUpTest::staleTemporaryFilesRemoved()
{
    QFETCH(QString, where);
    PrepareFinishedInstallation();
    MakeFolderPath(Photos());
    std::string folder = where == "home" ? Home() : where == "data" ? Data() : Photos();
    // The plain folders use the database's name as the base of the temporary name; the link rows
    // choose the file that is linked.
    std::string name = kDbFileName;
    if (where.endsWith("link")) {
        folder = m_home + "synced/";
        name = where == "master link" ? kMasterFileName : kDbFileName;
        MakeFolderPath(folder);
        // Moves the real file away and leaves a link, so a temporary file of an interrupted save
        // would lie beside the target. Renaming keeps the modification time, so it does not make
        // the database look older than the master.
        std::filesystem::rename(Data() + name, folder + name);
        std::filesystem::create_symlink(folder + name, Data() + name);
    }
    // The second call below has to give a different name, because create_symlink fails on a path
    // that exists.
    const std::string stale = folder + TemporaryFileName(name);
    WriteBytes(stale, "half written");
    // Near misses of the pattern: not ours, so not to be touched.
    const std::vector<std::string> foreign = {
        folder + name + ".memoran-tmp-99999-deadbeef", // no leading dot
        folder + "." + name + ".memoran-tmp-99999-DEADBEEF",
        folder + "." + name + ".memoran-tmp-99999-deadbee",
        folder + "." + name + ".memoran-tmp-0-deadbeef",
        folder + "." + name + ".memoran-temp-99999-deadbeef",
    };
    // Each name misses the pattern in one place: the leading dot, lower case hex digits, eight of
    // them, a number other than 0, or the word "tmp".
    for (const std::string& path : foreign)
        WriteBytes(path, "someone else's");
    // Our pattern on a symlink: we only ever leave regular files.
    const std::string link = folder + TemporaryFileName(name);
    std::filesystem::create_symlink(folder + foreign[0], link);

    BoxRecorder boxes;
    QVERIFY(Start());
    QVERIFY(boxes.Requests().empty());

    QVERIFY(!Exists(stale));
    for (const std::string& path : foreign)
        QVERIFY2(ReadBytes(path) == "someone else's", path.c_str());
    QCOMPARE(FileType(link), mode_t(S_IFLNK));
}

// The database is rebuilt only if the master is strictly newer. Equal times leave it alone, and
// one nanosecond is enough to decide.
void StartUpTest::databaseOlderThanMaster_data()
{
    QTest::addColumn<qint64>("masterLaterNs");
    QTest::addColumn<bool>("regenerated");
    QTest::newRow("master a second newer") << qint64(1000000000) << true;
    QTest::newRow("master a nanosecond newer") << qint64(1) << true;
    QTest::newRow("same time") << qint64(0) << false;
    QTest::newRow("master a nanosecond older") << qint64(-1) << false;
    QTest::newRow("master a day older") << qint64(-86400) * 1000000000 << false;
}

// The database on disk is made from two registrations while the master has three, so its content
// shows whether it was rebuilt or kept.
void StartUpTest::databaseOlderThanMaster()
{
    QFETCH(qint64, masterLaterNs);
    QFETCH(bool, regenerated);
    // The database of an earlier master: two registrations of the three.
    const std::vector<Registration> earlier(
        kThreeRegistrations.begin(), kThreeRegistrations.begin() + 2);
    WriteBytes(MasterPath(), MasterBytes(Renumbered(earlier)));
    {
        Session written;
        QVERIFY(LoadMasterTable(MasterFilePath(m_data), &written.master).ok());
        QVERIFY(
            WriteAnniversaryDb(DbFilePath(m_data), written.master, &written.anniversaries).ok());
    }
    const std::string oldDb = ReadBytes(DbPath());
    PrepareFinishedInstallation();
    const std::string currentDb = ReadBytes(DbPath());
    // If the two were equal, the rebuilt and the kept case could not be told apart.
    QVERIFY(currentDb != oldDb);
    WriteBytes(DbPath(), oldDb);
    // Mid-second, so that a comparison by whole seconds would see no difference.
    const std::int64_t dbTime = std::int64_t(1766000000) * 1000000000 + 500000000;
    // The times are set after the last write, since each write would move them again.
    QVERIFY(SetMtimeNs(DbPath(), dbTime));
    QVERIFY(SetMtimeNs(MasterPath(), dbTime + masterLaterNs));
    const FileStamp db = Stamp(DbPath());

    BoxRecorder boxes;
    QVERIFY(Start());
    QVERIFY(boxes.Requests().empty());

    QCOMPARE(ReadBytes(MasterPath()), MasterBytes(Renumbered(kThreeRegistrations)));
    if (regenerated) {
        QCOMPARE(ReadBytes(DbPath()), currentDb);
        // If the new database were older than the master, the next start would rebuild it once
        // more.
        QVERIFY(MtimeNs(DbPath()) >= MtimeNs(MasterPath()));
        QCOMPARE(std::size_t(m_session->anniversaries.dbCount) * kDbRecordSize, currentDb.size());
    } else {
        QVERIFY(Stamp(DbPath()) == db);
        // The old database is loaded as it stands, with the records of two registrations only.
        QCOMPARE(std::size_t(m_session->anniversaries.dbCount) * kDbRecordSize, oldDb.size());
    }
}

void StartUpTest::secondInstanceRefused_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("writable program folder") << false;
    QTest::newRow("read-only program folder") << true;
}

void StartUpTest::secondInstanceRefused()
{
    QFETCH(bool, readOnly);
    PrepareFinishedInstallation();
    if (readOnly) {
        QCOMPARE(::chmod(Home().c_str(), 0555), 0);
        // Has cleanup restore the mode, even when a check below fails.
        m_readOnly.push_back(Home());
    }
    InstanceLockResult held = InstanceLockResult::Unavailable;
    // The test itself plays the other instance: a lock held in this process refuses the start just
    // as one from another process would.
    SingleInstanceLock other = SingleInstanceLock::Acquire(Home(), &held);
    QCOMPARE(held, InstanceLockResult::Acquired);
    // Taken once the lock is held and the modes are set, so a later difference can only come from
    // the refused start.
    const Listing before = ListFolder(Home());

    MakeFrame();
    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    QVERIFY(!Start());

    const BoxRequest box = boxes.Single();
    QCOMPARE(box.text, std::string(kAlreadyRunningMessage));
    QCOMPARE(box.icon, BoxIcon::None);
    QCOMPARE(box.buttons, BoxButtons::Ok);
    QCOMPARE(box.title, std::string(kApplicationTitle));
    // A refused start must write nothing, not even the placeholder, which is missing here and
    // which a normal start would create.
    QVERIFY(ListFolder(Home()) == before);
    QVERIFY(FindSplash() == nullptr);
    QVERIFY(!m_frame->isVisible());

    // Once the other one has ended, the start goes through and holds the folder.
    other.Release();
    MakeFrame();
    QVERIFY(Start());
    QCOMPARE(ProbeInstanceLock(Home()), InstanceLockResult::OtherInstance);
}

void StartUpTest::oldLockFileIgnored_data()
{
    QTest::addColumn<QByteArray>("content");
    // What a power cut leaves of a file being written.
    QTest::newRow("empty") << QByteArray();
    // The length is given because the content has a zero byte in it, where a plain C string would
    // end.
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00\x01zz\n", 7);
    QTest::newRow("another host") << QByteArray("4242\nmemoran\nother-host.example\n");
    // A guard that went by the file would refuse here, as the process number belongs to a running
    // process on this very machine: the test.
    QTest::newRow("this host, a live process of another program")
        << (QByteArray::number(qint64(::getpid())) + "\nmemoran\n"
               + QSysInfo::machineHostName().toUtf8() + "\n");
}

void StartUpTest::oldLockFileIgnored()
{
    QFETCH(QByteArray, content);
    PrepareFinishedInstallation();
    const std::string lockFile = Home() + kOldInstanceLockFileName;
    WriteBytes(lockFile, content.toStdString());

    BoxRecorder boxes; // not the notice, nor anything else
    QVERIFY(Start());
    QVERIFY(boxes.Requests().empty());
    QVERIFY(m_frame->isVisible());
    QVERIFY(!Exists(lockFile));
    // The real lock is taken although the old file was there.
    QCOMPARE(ProbeInstanceLock(Home()), InstanceLockResult::OtherInstance);
}

void StartUpTest::secondInstanceProcess_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("writable program folder") << false;
    // Without root's override of modes, which a user does not have either.
    QTest::newRow("read-only program folder") << true;
}

// Runs the built program three times: the first stays up, the second is refused, then the first is
// killed and the third starts normally.
void StartUpTest::secondInstanceProcess()
{
    QFETCH(bool, readOnly);
    // The logs lie outside the program folder, so writing them changes no listing of it and still
    // works when that folder is read-only.
    const QString logs = QString::fromStdString(m_home) + "logs/";
    const std::string home = m_home + "home/";
    QVERIFY(std::filesystem::create_directories(logs.toStdString()));
    QVERIFY(std::filesystem::create_directories(home));
    if (readOnly) {
        // The folders of its own exist, as after a first start.
        MakeFolderPath(home + "DataCabinet/");
        MakeFolderPath(home + "顔写真書庫/");
        QCOMPARE(::chmod(home.c_str(), 0555), 0);
        m_readOnly.push_back(home);
    }
    auto environment = [&](const QString& boxLog, bool exitWhenShown) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MEMORAKU_HOME", QString::fromStdString(home));
        env.insert("MEMORAKU_TODAY", kTodayText);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MEMORAKU_BOX_LOG", logs + boxLog);
        // Taken out first, so that a value inherited from the caller's environment cannot end the
        // first two runs early.
        env.remove("MEMORAKU_EXIT_WHEN_SHOWN");
        if (exitWhenShown)
            env.insert("MEMORAKU_EXIT_WHEN_SHOWN", "1");
        return env;
    };
    // The modifier runs in the child between fork and exec, so it must keep to plain system calls.
    // The test process itself keeps its privileges.
    auto prepare = [&](QProcess& process, const QString& boxLog, bool exitWhenShown) {
        process.setProcessEnvironment(environment(boxLog, exitWhenShown));
        // Run as root, the program would write into a read-only folder anyway;
        // dropped from the bounding set, the override is gone after exec.
        // As a user the drop fails, and the modes hold already.
        process.setChildProcessModifier([] {
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        });
    };
    // A log that was never created gives no lines, the same as an empty one.
    auto logLines = [&](const QString& boxLog) {
        std::vector<std::string> lines;
        std::ifstream in((logs + boxLog).toStdString());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    const std::string placeholder = home + "顔写真書庫/" + kPlaceholderPhotoFile;

    // If a check below fails, the destructor of QProcess kills the program, so no instance is left
    // running.
    QProcess first;
    prepare(first, "first.log", false);
    first.start(MEMORAKU_BINARY, {});
    QVERIFY(first.waitForStarted());
    // The placeholder, then the list's first workbook, are the last files a
    // start writes.
    const std::string listWorkbook = home + "DataCabinet/◆記念日検索出力.xls";
    // Waiting for the last files matters for the listing taken next: while the start is still
    // writing, it would differ from the later one for no fault of the second instance.
    QVERIFY(QTest::qWaitFor([&] { return Exists(placeholder) && Exists(listWorkbook); }, 30000));
    // The new folder has no master, so the one box is the first-start question.
    QCOMPARE(logLines("first.log").size(), std::size_t(1));
    const Listing running = ListFolder(home);
    QVERIFY(running.count(kOldInstanceLockFileName) == 0);
    QCOMPARE(ProbeInstanceLock(home), InstanceLockResult::OtherInstance);

    QProcess second;
    prepare(second, "second.log", false);
    second.start(MEMORAKU_BINARY, {});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // Being refused is a normal end, not an error.
    QCOMPARE(second.exitCode(), 0);
    const BoxRequest notice {
        kAlreadyRunningMessage, BoxIcon::None, BoxButtons::Ok, kApplicationTitle};
    QCOMPARE(logLines("second.log"), std::vector<std::string> {BoxLogLine(notice)});
    QVERIFY(ListFolder(home) == running);
    QCOMPARE(first.state(), QProcess::Running);

    // SIGKILL: nothing of the first runs after this, and its lock is gone with
    // it.
    first.kill();
    // Waits until the process is really gone; the lock could still be held right after the signal
    // is sent.
    QVERIFY(first.waitForFinished(30000));
    // The probe gives the lock back on return, so it does not stand in the way of the third start.
    QCOMPARE(ProbeInstanceLock(home), InstanceLockResult::Acquired);
    const std::string master = ReadBytes(home + "DataCabinet/" + kMasterFileName);
    // Removed so that its return shows the third run got all the way through its start.
    QVERIFY(std::filesystem::remove(placeholder));

    QProcess third;
    prepare(third, "third.log", true);
    third.start(MEMORAKU_BINARY, {});
    QVERIFY(third.waitForFinished(30000));
    QCOMPARE(third.exitStatus(), QProcess::NormalExit);
    QCOMPARE(third.exitCode(), 0);
    // No box at all: neither the notice of a running instance nor the first-start question.
    QVERIFY(logLines("third.log").empty());
    QVERIFY(IsJpeg(placeholder));
    // The third run finds the first one's master and must not make the sample again.
    QCOMPARE(ReadBytes(home + "DataCabinet/" + kMasterFileName), master);
}

// The fixture is declared in a source file and not in a header, so its generated meta-object code
// is included below; without that the slots could not be found and the class would not link.
QTEST_MAIN(StartUpTest)
#include "start_up_qtest.moc"
