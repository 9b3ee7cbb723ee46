// The program's saves on a file system that is really full: the program
// folder is a small tmpfs in a mount namespace of this test's own (it goes
// away with the process, however the test ends). Each save must report the
// failure and leave every file either as it was or wholly new; the real
// program started afterwards must find a consistent installation.

#include "app/main_frame.h"
#include "app/start_up.h"
#include "app/start_up_testing.h"
#include "core/atomic_writer.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "screens/list/list_screen.h"
#include "screens/registration/registration_screen.h"
#include "screens/tools/photo_import_testing.h"
#include "screens/tools/tools_screen.h"
#include "store/anniversary_db.h"
#include "store/backups.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "store/settings_file.h"
#include "support/file_bytes.h"
#include "support/frame_fixture.h"
#include "support/run_program.h"
#include "ui/boxes.h"
#include "ui/shell_testing.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace memoran {
namespace {

constexpr char kFiller[] = "filler";
constexpr char kNewName[] = "山田次郎";

using test::ReadFileBytes;
using test::WriteFileBytes;

// Every file of the program folder with its bytes, the filler left out.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string relative = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && relative != kFiller)
            files[relative] = ReadFileBytes(entry.path().string());
    }
    return files;
}

} // namespace

class FullDiskTest : public QObject, public test::FrameFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registrationSave_data();
    void registrationSave();
    void settingsSave();
    void photoImport();
    void listExport();

private:
    std::string Folder() const { return m_session->folder.program; }
    // The picture buttons react to a press and release over them in the frame.
    void Click(QWidget* widget)
    {
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {},
            widget->mapTo(m_frame.get(), widget->rect().center()));
    }
    // Fills the file system up to `leaveBytes` free.
    void Fill(std::size_t leaveBytes);
    void Unfill() { std::filesystem::remove(Folder() + kFiller); }
    // The real program started on the folder, ended once its calendar shows.
    void StartTheProgram(std::vector<std::string>* boxLines);
    void CheckNoTemporaryFiles();

    bool m_mounted = false;
    std::map<std::string, std::string> m_before;
};

void FullDiskTest::initTestCase()
{
    // A mount namespace of our own, its mounts private: nothing mounted here
    // shows outside, and the kernel removes it all when the test ends.
    if (::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP("no mount namespace of our own (needs root): the injected write failures of "
              "the screen tests stand in for a full disk");
}

void FullDiskTest::init()
{
    QVERIFY(
        StartFrame(Ymd {std::chrono::year(2026), std::chrono::month(12), std::chrono::day(18)}));
    const std::string folder = m_folder->path().toStdString();
    QCOMPARE(::mount("memoran-full", folder.c_str(), "tmpfs", 0, "size=256k,mode=0755"), 0);
    m_mounted = true;
    // The first start by the real program, then the same start in here.
    std::vector<std::string> boxes;
    StartTheProgram(&boxes);
    QCOMPARE(int(boxes.size()), 1);
    // No window in front of the frame: both reminders off.
    Settings settings;
    QVERIFY(SaveSettings(SettingsFilePath(m_session->folder), true, true, "14", &settings).io.ok());
    QVERIFY(!RunStartUp(*m_frame, *m_session).endProcess);
    QVERIFY(m_boxes->Requests().empty());
    QCOMPARE(m_session->master.count, 1);
    m_before = Contents(Folder());
}

void FullDiskTest::cleanup()
{
    SetOpenFileDialogForTesting({});
    SetShellForTesting({});
    m_frame.reset();
    ReleaseInstanceLockForTesting();
    if (m_mounted)
        QCOMPARE(::umount2(m_folder->path().toStdString().c_str(), MNT_DETACH), 0);
    m_mounted = false;
    StopFrame();
}

void FullDiskTest::Fill(std::size_t leaveBytes)
{
    struct statvfs fs
    {
    };
    QCOMPARE(::statvfs(Folder().c_str(), &fs), 0);
    const std::size_t free = std::size_t(fs.f_bavail) * fs.f_frsize;
    QVERIFY(free > leaveBytes);
    const int fd = ::open((Folder() + kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    std::string block(free - leaveBytes, 'f');
    std::size_t done = 0;
    while (done < block.size()) {
        const ssize_t n = ::write(fd, block.data() + done, block.size() - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    QCOMPARE(done, block.size());
}

void FullDiskTest::StartTheProgram(std::vector<std::string>* boxLines)
{
    // The in-process start holds the program folder's lock as a running program does.
    ReleaseInstanceLockForTesting();
    const std::string log = m_folder->path().toStdString() + ".boxes";
    std::filesystem::remove(log);
    std::string output;
    const int status = test::RunProgram(
        {"/usr/bin/env", "MEMORAKU_HOME=" + Folder(), "MEMORAKU_TODAY=2026-12-18",
            "MEMORAKU_BOX_LOG=" + log, "MEMORAKU_EXIT_WHEN_SHOWN=1", MEMORAKU_BINARY},
        &output);
    QCOMPARE(status, 0);
    boxLines->clear();
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        boxLines->push_back(line);
    std::filesystem::remove(log);
}

void FullDiskTest::CheckNoTemporaryFiles()
{
    for (const auto& [name, bytes] : Contents(Folder())) {
        // A version the save kept is no leftover, nor the registrations'
        // keys recorded in the state folder.
        const bool kept
            = (name.starts_with(std::string(kBackupFolderName) + "/") || name.starts_with("state/"))
            && !IsTemporaryFileName(SplitPath(name).fileName);
        QVERIFY2(m_before.count(name) || kept, name.c_str());
    }
}

void FullDiskTest::registrationSave_data()
{
    QTest::addColumn<std::size_t>("leaveBytes");
    // Nothing fits; the pages of the master and of its day's version fit but
    // the database's three do not.
    QTest::newRow("full") << std::size_t(0);
    QTest::newRow("room for the master only") << std::size_t(8192);
}

void FullDiskTest::registrationSave()
{
    QFETCH(std::size_t, leaveBytes);
    const std::string oldMaster = ReadFileBytes(MasterFilePath(m_session->folder));
    const std::string oldDb = ReadFileBytes(DbFilePath(m_session->folder));
    m_frame->SwitchScreen(2);
    m_session->master.table.SetText(1, kMasterColName, kNewName);
    m_session->unsavedEdits = true;
    Fill(leaveBytes);
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    m_frame->Registration()->Save();

    QVERIFY(!m_boxes->Requests().empty());
    QCOMPARE(m_boxes->Requests().back().title, std::string(kErrorBoxTitle));
    const std::string master = ReadFileBytes(MasterFilePath(m_session->folder));
    if (master == oldMaster) {
        QCOMPARE(ReadFileBytes(DbFilePath(m_session->folder)), oldDb);
    } else {
        // The master is new and whole; the database no longer matches and is gone.
        QCOMPARE(master.size(), oldMaster.size());
        QVERIFY(master.find(EncodeCp932(kNewName)) != std::string::npos);
        QVERIFY(!std::filesystem::exists(DbFilePath(m_session->folder)));
    }
    QVERIFY((leaveBytes == 0) == (master == oldMaster));
    CheckNoTemporaryFiles();

    Unfill();
    std::vector<std::string> boxes;
    StartTheProgram(&boxes);
    QVERIFY2(boxes.empty(), boxes.empty() ? "" : boxes[0].c_str());
    QCOMPARE(ReadFileBytes(MasterFilePath(m_session->folder)), master);
    const std::string db = ReadFileBytes(DbFilePath(m_session->folder));
    QCOMPARE(db.size(), oldDb.size());
    // A regenerated database holds the new name, a kept one the old.
    const bool newName = db.find(EncodeCp932(kNewName)) != std::string::npos;
    QCOMPARE(newName, master != oldMaster);
}

void FullDiskTest::settingsSave()
{
    const std::string old = ReadFileBytes(SettingsFilePath(m_session->folder));
    m_frame->SwitchScreen(4);
    Click(m_frame->Tools()->SettingsButton());
    m_frame->Tools()->HideUpcomingBox()->setChecked(false);
    m_frame->Tools()->RangeBox()->setText(QStringLiteral("30"));
    Fill(0);
    m_boxes->Answer(kAnswerOk);
    Click(m_frame->Tools()->SaveButton());
    QCOMPARE(m_boxes->Single().title, std::string(kErrorBoxTitle));
    QCOMPARE(ReadFileBytes(SettingsFilePath(m_session->folder)), old);
    CheckNoTemporaryFiles();
    Unfill();
    std::vector<std::string> boxes;
    StartTheProgram(&boxes);
    QVERIFY2(boxes.empty(), boxes.empty() ? "" : boxes[0].c_str());
    QCOMPARE(ReadFileBytes(SettingsFilePath(m_session->folder)), old);
}

void FullDiskTest::photoImport()
{
    // The photo comes from another file system, as from a camera's card.
    QTemporaryDir source;
    const std::string photo = source.path().toStdString() + "/face.jpg";
    WriteFileBytes(photo, std::string(20000, 'p'));
    SetOpenFileDialogForTesting(
        [&](QWidget*, const OpenFileRequest&) { return QString::fromStdString(photo); });
    m_frame->SwitchScreen(4);
    Fill(0);
    Click(m_frame->Tools()->ImportButton());
    // A failed copy ends the import without a word; above all without the
    // "copied" notice, and without a part of the photo or a folder note.
    QVERIFY(m_boxes->Requests().empty());
    QVERIFY(!std::filesystem::exists(m_session->folder.photos + "face.jpg"));
    QVERIFY(!std::filesystem::exists(Folder() + "MyFileDir.csv"));
    CheckNoTemporaryFiles();
    Unfill();
    std::vector<std::string> boxes;
    StartTheProgram(&boxes);
    QVERIFY2(boxes.empty(), boxes.empty() ? "" : boxes[0].c_str());
}

void FullDiskTest::listExport()
{
    const std::string workbook = m_session->folder.cabinet + "◆記念日検索出力.xls";
    const std::string old = ReadFileBytes(workbook);
    QVERIFY(!old.empty());
    int shellCalls = 0;
    SetShellForTesting([&](const std::string&, ShellVerb) { return ++shellCalls, 42; });
    m_frame->SwitchScreen(3);
    Fill(0);
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    Click(m_frame->List()->ExportButton());
    QCOMPARE(m_boxes->Requests().back().title, std::string(kErrorBoxTitle));
    QCOMPARE(ReadFileBytes(workbook), old);
    QCOMPARE(shellCalls, 0);
    CheckNoTemporaryFiles();
    Unfill();
    std::vector<std::string> boxes;
    StartTheProgram(&boxes);
    QVERIFY2(boxes.empty(), boxes.empty() ? "" : boxes[0].c_str());
    QCOMPARE(ReadFileBytes(workbook), old);
}

} // namespace memoran

QTEST_MAIN(memoran::FullDiskTest)
#include "full_disk_qtest.moc"
