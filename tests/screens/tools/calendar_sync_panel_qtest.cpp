#include "screens/tools/calendar_sync_panel.h"

#include "app/main_frame.h"
#include "calc/table_columns.h"
#include "screens/tools/tools_screen.h"
#include "store/caldav_state.h"
#include "store/master_file.h"
#include "support/frame_fixture.h"
#include "support/radicale_server.h"
#include "support/run_program.h"
#include "ui/caldav_account.h"
#include "ui/settings_ini.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace memoran;
using test::RadicaleServer;
using test::RunProgram;

namespace {

// ctest runs this program twice: once as it is, where no keyring answers
// (the session bus's address leads nowhere), and once inside a session bus
// of its own with an unlocked gnome-keyring-daemon in a temporary home
// (tests/support/with_private_keyring.sh), which sets this variable.
bool InPrivateKeyring()
{
    return qEnvironmentVariableIsSet("MEMORAKU_TEST_KEYRING");
}

const MasterRowTexts kTaro {"誕生日", "山田太郎", "1950/05/05", "自動計算", "1"};
const MasterRowTexts kWedding {"結婚", "山田家", "1975/10/10", "自動計算", "2"};

// The files under `folder` (none when it is not there) whose bytes hold `text`.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text)
{
    std::vector<std::string> found;
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes {std::istreambuf_iterator<char>(file), {}};
        if (bytes.find(text) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

} // namespace

class CalendarSyncPanelTest : public QObject, public test::FrameFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panelShowsItsFieldsWithNames();
    void refusesWhatCannotBeSent_data();
    void refusesWhatCannotBeSent();
    void syncWithoutAKeyringKeepsThePasswordForTheRunOnly();
    void syncKeepsThePasswordInTheKeyringOnly();
    void wrongPasswordIsSaidInABox();

private:
    ToolsScreen* Tools() const { return m_frame->Tools(); }
    CalendarSyncPanel* Panel() const { return Tools()->CalendarSync(); }
    std::string Home() const { return m_folder->path().toStdString() + "/"; }
    void OpenPanel();
    // The fields typed as a user does, then 今すぐ同期; true once the sync ended
    // as `succeeded` says.
    bool SyncWith(const QString& password, bool succeeded = true);
    std::string MakeCalendar(const std::string& id, const std::string& name);
    int ServerEventCount(const std::string& collection);
    // Every file of the data folder, the settings INI and the state folder,
    // and of the private keyring's home, that holds the password as typed.
    std::vector<std::string> FilesHoldingThePassword();

    // Apart from the program's folders, which are searched for the password.
    std::unique_ptr<QTemporaryDir> m_serverFolder;
    std::unique_ptr<RadicaleServer> m_server;
    std::unique_ptr<QSignalSpy> m_hints;
    bool Hinted(const QString& text) const;
};

void CalendarSyncPanelTest::init()
{
    QVERIFY(StartFrame(MakeDate(2026, 12, 18)));
    MasterData master;
    SetUpMasterTable(&master.table);
    SetRowTexts(&master.table, 1, kTaro);
    SetRowTexts(&master.table, 2, kWedding);
    QVERIFY(SaveMasterFile(MasterFilePath(m_session->folder), &master).ok());
    m_serverFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_serverFolder->isValid());
    m_server = std::make_unique<RadicaleServer>(m_serverFolder->path().toStdString() + "/");
    QVERIFY(m_server->Running());
    m_hints = std::make_unique<QSignalSpy>(Panel(), &CalendarSyncPanel::hintRequested);
    m_frame->ShowScreen(4);
}

void CalendarSyncPanelTest::cleanup()
{
    if (Panel() != nullptr)
        Panel()->Runner().Wait();
    m_hints.reset();
    m_server.reset();
    m_serverFolder.reset();
    StopFrame();
}

void CalendarSyncPanelTest::OpenPanel()
{
    QTest::mouseClick(Tools()->CalendarSyncButton(), Qt::LeftButton);
    QVERIFY(Panel()->isVisible());
}

bool CalendarSyncPanelTest::SyncWith(const QString& password, bool succeeded)
{
    QTest::keyClicks(Panel()->ServerBox(), QString::fromStdString(m_server->Url()));
    QTest::keyClicks(Panel()->UserBox(), QString::fromLatin1(RadicaleServer::kUser));
    QTest::keyClicks(Panel()->PasswordBox(), password);
    QSignalSpy finished(Panel(), &CalendarSyncPanel::syncFinished);
    QTest::mouseClick(Panel()->SyncButton(), Qt::LeftButton);
    if (finished.isEmpty() && !finished.wait(60000))
        return false;
    return finished.takeFirst().at(0).toBool() == succeeded;
}

std::string CalendarSyncPanelTest::MakeCalendar(const std::string& id, const std::string& name)
{
    std::string output;
    if (RunProgram(
            {"/usr/bin/python3", MEMORAKU_SOURCE_DIR "/tests/ui/caldav_reader.py", m_server->Url(),
                RadicaleServer::kUser, RadicaleServer::kPassword, "make", id, name},
            &output)
        != 0)
        return {};
    return m_server->CollectionUrl(id);
}

int CalendarSyncPanelTest::ServerEventCount(const std::string& collection)
{
    std::string output;
    if (RunProgram({"/usr/bin/python3", MEMORAKU_SOURCE_DIR "/tests/ui/caldav_reader.py",
                       collection, RadicaleServer::kUser, RadicaleServer::kPassword, "list"},
            &output)
        != 0)
        return -1;
    int events = 0;
    for (std::size_t at = output.find("EVENT\t"); at != std::string::npos;
         at = output.find("EVENT\t", at + 1))
        ++events;
    return events;
}

std::vector<std::string> CalendarSyncPanelTest::FilesHoldingThePassword()
{
    // The data folder holds the settings INI; the state folder lies in it
    // here too, but is asked for as the program finds it.
    std::vector<std::string> folders = {m_session->folder.program, m_session->folder.state};
    // The private keyring's home, its keyring file with it.
    if (InPrivateKeyring())
        folders.push_back(qEnvironmentVariable("HOME").toStdString());
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        const std::vector<std::string> more = FilesHolding(folder, RadicaleServer::kPassword);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

bool CalendarSyncPanelTest::Hinted(const QString& text) const
{
    for (const QList<QVariant>& hint : *m_hints) {
        if (hint.at(0).toString().contains(text))
            return true;
    }
    return false;
}

void CalendarSyncPanelTest::panelShowsItsFieldsWithNames()
{
    QCOMPARE(Tools()->CalendarSyncButton()->text(), QStringLiteral("カレンダー同期"));
    OpenPanel();
    QCOMPARE(Panel()->title(), QStringLiteral("カレンダー同期"));
    // Inside the screen, beside the buttons' column, and every field inside it.
    const QRect onScreen(Panel()->mapTo(Tools(), QPoint(0, 0)), Panel()->size());
    QVERIFY2(Tools()->rect().contains(onScreen),
        qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                       .arg(onScreen.x())
                       .arg(onScreen.y())
                       .arg(onScreen.width())
                       .arg(onScreen.height())
                       .arg(Tools()->width())
                       .arg(Tools()->height())));
    QVERIFY(onScreen.left() > Tools()->CalendarSyncButton()->geometry().right());
    const std::vector<std::pair<QWidget*, QString>> fields = {
        {Panel()->ServerBox(), QStringLiteral("CalDAV サーバーのアドレス")},
        {Panel()->UserBox(), QStringLiteral("サーバーのユーザー名")},
        {Panel()->PasswordBox(), QStringLiteral("サーバーのパスワード")},
        {Panel()->CalendarBox(), QStringLiteral("記念日を載せるカレンダー")},
        {Panel()->HolidayBox(), QStringLiteral("祝日も別のカレンダーに同期する")},
        {Panel()->HolidayCalendarBox(), QStringLiteral("祝日を載せるカレンダー")},
        {Panel()->ResultText(), QStringLiteral("前回の同期の結果")},
    };
    for (const auto& [field, name] : fields) {
        QCOMPARE(field->accessibleName(), name);
        QVERIFY2(Panel()->rect().contains(field->geometry()), qPrintable(name));
        QVERIFY(field->isVisible());
    }
    QCOMPARE(Panel()->PasswordBox()->echoMode(), QLineEdit::Password);
    QCOMPARE(Panel()->ResultText()->text(), QStringLiteral("まだ同期していません。"));
    // The button's hint on the hint strip, its caption bold under the pointer.
    QTest::mouseMove(Panel()->SyncButton());
    QVERIFY(m_frame->Hint().startsWith(QStringLiteral("記念日 (1年前から1年先まで)")));
    QVERIFY(Panel()->SyncButton()->font().bold());
    QTest::mouseMove(Panel()->PasswordBox());
    QVERIFY(m_frame->Hint().contains(QStringLiteral("キーリング")));
}

void CalendarSyncPanelTest::refusesWhatCannotBeSent_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("box");
    QTest::newRow("plain http elsewhere") << "http://192.168.1.20:5232/"
                                          << "family"
                                          << "https:// のアドレスを入力してください";
    QTest::newRow("no user") << "https://cloud.example.org/remote.php/dav/"
                             << ""
                             << "ユーザー名を入力してください。";
}

void CalendarSyncPanelTest::refusesWhatCannotBeSent()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, box);
    OpenPanel();
    QTest::keyClicks(Panel()->ServerBox(), server);
    QTest::keyClicks(Panel()->UserBox(), user);
    QTest::keyClicks(Panel()->PasswordBox(), QStringLiteral("x"));
    m_boxes->Answer(kAnswerOk);
    QTest::mouseClick(Panel()->SyncButton(), Qt::LeftButton);
    const std::string text = m_boxes->Single().text;
    QVERIFY2(QString::fromStdString(text).contains(box), text.c_str());
    // Nothing kept of a refused sync: no settings, no state.
    QVERIFY(!std::filesystem::exists(SettingsIniPath(m_session->folder)));
    QVERIFY(!Panel()->Runner().Busy());
}

void CalendarSyncPanelTest::syncWithoutAKeyringKeepsThePasswordForTheRunOnly()
{
    if (InPrivateKeyring())
        QSKIP("the other run has no keyring");
    const std::string collection = MakeCalendar("family", "家族の記念日");
    QVERIFY(!collection.empty());
    OpenPanel();
    // The one calendar on the server is found and published to.
    QVERIFY(SyncWith(QString::fromLatin1(RadicaleServer::kPassword)));
    QCOMPARE(Panel()->CalendarBox()->currentData().toString().toStdString(), collection);
    const int events = ServerEventCount(collection);
    QVERIFY(events > 0);
    QVERIFY2(Panel()->ResultText()->text().startsWith(QStringLiteral("前回の同期 2")),
        qPrintable(Panel()->ResultText()->text()));
    QVERIFY(Panel()->ResultText()->text().contains(
        QStringLiteral("成功: %1件更新、0件削除 (全%1件)").arg(events)));
    QVERIFY(Panel()->PasswordBox()->text().isEmpty());
    // Said on the hint strip: the password is not kept.
    QVERIFY(Hinted(NoKeyringText()));

    // Again without typing it: the run's password, no question, nothing to send.
    Panel()->Open();
    QSignalSpy finished(Panel(), &CalendarSyncPanel::syncFinished);
    QTest::mouseClick(Panel()->SyncButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    QVERIFY(finished.at(0).at(0).toBool());
    QVERIFY(m_frame->Hint().contains(QStringLiteral("変更はありません")));
    QVERIFY(m_boxes->Requests().empty());

    const CalDavAccount account = ReadCalDavAccount(SettingsIniPath(m_session->folder));
    QCOMPARE(account.server.toStdString(), m_server->Url());
    QCOMPARE(account.user, QString::fromLatin1(RadicaleServer::kUser));
    QCOMPARE(account.calendar.toStdString(), collection);
    // The search finds what the files do hold: the user, in the settings INI.
    QCOMPARE(FilesHolding(m_session->folder.program, std::string("user=") + RadicaleServer::kUser),
        std::vector<std::string> {SettingsIniPath(m_session->folder)});
    const std::vector<std::string> holding = FilesHoldingThePassword();
    QVERIFY2(holding.empty(), holding.empty() ? "" : holding.front().c_str());
}

void CalendarSyncPanelTest::syncKeepsThePasswordInTheKeyringOnly()
{
    if (!InPrivateKeyring())
        QSKIP("run inside a private keyring by ctest (calendar_sync_panel_qtest@keyring)");
    const std::string collection = MakeCalendar("family", "家族の記念日");
    QVERIFY(!collection.empty());
    OpenPanel();
    QVERIFY(SyncWith(QString::fromLatin1(RadicaleServer::kPassword)));
    QVERIFY(ServerEventCount(collection) > 0);
    // Not the hint of a missing keyring: the keyring took it.
    QVERIFY(!Hinted(NoKeyringText()));

    // What the desktop's own tool finds in the keyring.
    const std::string entry = std::string(RadicaleServer::kUser) + "@" + m_server->Url();
    std::string found;
    QCOMPARE(
        RunProgram(
            {"/usr/bin/secret-tool", "lookup", "server", "Memoran CalDAV", "user", entry}, &found),
        0);
    QCOMPARE(found, std::string(RadicaleServer::kPassword));
    QCOMPARE(
        RunProgram({"/usr/bin/secret-tool", "search", "--all", "server", "Memoran CalDAV"}, &found),
        0);
    // Its stdout: the item, its secret and QtKeychain's schema (the
    // attributes go to stderr).
    qInfo("secret-tool search --all server \"Memoran CalDAV\":\n%s", found.c_str());
    QVERIFY2(found.find("secret = " + std::string(RadicaleServer::kPassword) + "\n")
            != std::string::npos,
        found.c_str());
    QVERIFY2(found.find("schema = org.qt.keychain\n") != std::string::npos, found.c_str());

    // A new start of the panel asks nobody: the keyring answers.
    Panel()->Open();
    QSignalSpy finished(Panel(), &CalendarSyncPanel::syncFinished);
    QTest::mouseClick(Panel()->SyncButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    QVERIFY(finished.at(0).at(0).toBool());
    QVERIFY(m_boxes->Requests().empty());

    const std::vector<std::string> holding = FilesHoldingThePassword();
    QVERIFY2(holding.empty(), holding.empty() ? "" : holding.front().c_str());
}

void CalendarSyncPanelTest::wrongPasswordIsSaidInABox()
{
    const std::string collection = MakeCalendar("family", "家族の記念日");
    QVERIFY(!collection.empty());
    OpenPanel();
    m_boxes->Answer(kAnswerOk);
    QVERIFY(SyncWith(QStringLiteral("wrong"), false));
    const std::string text = m_boxes->Single().text;
    QVERIFY2(text.starts_with("ユーザー名またはパスワードが違います。"), text.c_str());
    QCOMPARE(ServerEventCount(collection), 0);
}

QTEST_MAIN(CalendarSyncPanelTest)
#include "calendar_sync_panel_qtest.moc"
