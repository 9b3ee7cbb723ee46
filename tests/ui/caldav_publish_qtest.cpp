/*
 * Publishes a made-up family's registrations to a real Radicale server and compares what an
 * independent Python reader finds there with the occasions generated from the same master file. A
 * case saves the master, makes a calendar, calls PublishCalendars with a Request, then lists the
 * calendar through ServerEvents. The state folder links one publish to the next, so later
 * publishes in a case send only differences. The server and its calendars outlive the cases, while
 * a name prefix and a fresh folder keep the cases apart. Request hooks let a case act in the
 * middle of a publish.
 */
#include "ui/caldav_publish.h"
#include "ui/caldav_client_testing.h"

#include "calc/anniversary_generation.h"
#include "calc/registration_keys.h"
#include "calc/table_columns.h"
#include "core/data_folder.h"
#include "core/dates.h"
#include "store/caldav_state.h"
#include "store/master_file.h"
#include "store/registration_key_file.h"
#include "support/radicale_server.h"
#include "support/run_program.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace memoran;
using test::RadicaleServer;
using test::RunProgram;

namespace {

// 2026/12/18, 00:00 UTC.
constexpr std::time_t kStamp = 1797552000;
// A fixed day keeps the publish range, and with it the expected occasions, independent of the day
// the tests run.
const Ymd kToday = MakeDate(2026, 12, 18);

// One row of the master table as text, with the date as yyyy/mm/dd. SaveFamily supplies the icon
// number.
struct Registration
{
    std::string category, name, date, frequency;
};

// A few dozen registrations: births, weddings and deaths with their
// calculated occasions, yearly and single events.
std::vector<Registration> TestFamily()
{
    std::vector<Registration> family;
    // From 1950/01/03 in steps of six years, one month and one day up to 2016/12/14, so every
    // month has a birth.
    for (int i = 0; i < 12; ++i)
        family.push_back({"誕生日", "佐藤" + std::to_string(i) + "郎",
            FormatDate(MakeDate(1950 + i * 6, 1 + i, 3 + i)), "自動計算"});
    // From 1975/12/10 to 2015/07/15: the month counts down, so the dates stay valid for all six.
    for (int i = 0; i < 6; ++i)
        family.push_back({"結婚", "佐藤家" + std::to_string(i),
            FormatDate(MakeDate(1975 + i * 8, 12 - i, 10 + i)), "自動計算"});
    for (int i = 0; i < 6; ++i)
        family.push_back({"逝去", "故佐藤" + std::to_string(i),
            FormatDate(MakeDate(1990 + i * 6, 2 + i, 20 - i)), "自動計算"});
    // Yearly events from 2019/03/10 to 2019/07/10;
    // testEventChangedOnTheServerGetsTheProgramsVersion edits the one named ガス2.
    for (int i = 0; i < 5; ++i)
        family.push_back(
            {"点検", "ガス" + std::to_string(i), FormatDate(MakeDate(2019, 3 + i, 10)), "毎年"});
    family.push_back({"旅行", "沖縄", "2027/08/01", "単独"});
    family.push_back({"旅行", "北海道", "2024/02/01", "単独"}); // outside the range
    return family;
}

// The common form of an expected and a published event. Lists of these are sorted and compared
// whole, so a missing, additional or doubled event shows up.
struct Occasion
{
    std::string date; // yyyy-mm-dd
    std::string summary;
    bool operator<(const Occasion& other) const
    {
        // The date is written year first with fixed widths, so text order is also date order.
        return std::tie(date, summary) < std::tie(other.date, other.summary);
    }
    bool operator==(const Occasion& other) const
    {
        return date == other.date && summary == other.summary;
    }
};

// An event as the Python reader lists it. The name and the UID are kept apart so that a test can
// check how one follows from the other.
struct ServerEvent
{
    std::string name; // the resource's name
    std::string uid;
    Occasion occasion;
};

// Turns the program's date form into the one the reader prints: "2027/08/01" becomes "2027-08-01".
std::string IsoDate(std::string_view slashed)
{
    std::string iso = NormalizeDateText(slashed);
    for (char& c : iso)
        if (c == '/')
            c = '-';
    return iso;
}

} // namespace

// One Radicale for all cases (each starts in about half a second): every
// case has calendars of its own on it, and its own data and state folders.
class CalDavPublishTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void testPublishedFamilyIsReadBackAsTheOccasions();
    void testEditsGiveExactlyTheirUpdates();
    void testForeignEventsAreLeftAlone();
    void testHolidaysGoToTheirOwnCollection();
    void testFailuresAreReportedAndTouchNothing_data();
    void testFailuresAreReportedAndTouchNothing();
    void testStoppedServerIsFinishedByTheNextPublish();
    void testEventChangedOnTheServerGetsTheProgramsVersion_data();
    void testEventChangedOnTheServerGetsTheProgramsVersion();
    void testRefusedCertificate();
    void testPlainHttpOnlyToLoopback_data();
    void testPlainHttpOnlyToLoopback();
    void testCalendarsAreDiscovered();

private:
    // The slash at the end lets callers append file and folder names directly.
    std::string Root() const { return m_dir->path().toStdString() + "/"; }
    std::string StateFolder() const { return Root() + "state/"; }
    std::string ServerFolder() const { return m_serverDir->path().toStdString() + "/"; }
    // The case's own collection `id` on the shared server.
    std::string CaseCollection(const std::string& id) const
    {
        // For the third case and the id "family" the collection is named "case3-family".
        // MakeCalendar builds the same name for the Python script, and the two must agree for the
        // returned URL to be right.
        return m_server->CollectionUrl(m_case + "-" + id);
    }

    // Saves the registrations as the registration screen does: the master,
    // then the keys carried through the table.
    void SaveFamily(const std::vector<Registration>& family);
    void LoadMaster(MasterData* master);
    void SaveEdited(MasterData& master);

    std::vector<Occasion> ExpectedOccasions(CalendarRange range);
    PublishRequest Request(
        const std::string& collection, const std::string& password = RadicaleServer::kPassword);
    std::string MakeCalendar(const std::string& id, const std::string& name);
    std::vector<ServerEvent> ServerEvents(const std::string& collection);
    int Python(const std::vector<std::string>& args, std::string* output = nullptr);
    // Requests Radicale has logged so far.
    int LoggedRequests();

    // Declared before m_server so that on destruction the server goes first and its folder, which
    // holds its log, goes after it.
    std::unique_ptr<QTemporaryDir> m_serverDir;
    std::unique_ptr<RadicaleServer> m_server;
    // Every calendar made on the server so far, by URL: the discovery's answer.
    std::map<std::string, QString> m_made;
    // Counts calls of init, which runs for every data row too, so rows of one test function also
    // get separate calendars.
    int m_cases = 0;
    std::string m_case;
    std::unique_ptr<QTemporaryDir> m_dir;
    DataFolder m_data;
};

void CalDavPublishTest::initTestCase()
{
    m_serverDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_serverDir->isValid());
    m_server = std::make_unique<RadicaleServer>(ServerFolder());
    QVERIFY(m_server->Running());
}

void CalDavPublishTest::cleanupTestCase()
{
    // The server is let go before the folder it works in is deleted.
    m_server.reset();
    m_serverDir.reset();
}

void CalDavPublishTest::init()
{
    m_case = "case" + std::to_string(++m_cases);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only data/ is created here; the state folder is not.
    QVERIFY(QDir().mkpath(QString::fromStdString(Root() + "data")));
    m_data = DataFolderAt(Root() + "data/");
    // Up again after a case that stopped it and failed before its restart.
    QVERIFY(m_server->Start());
}

void CalDavPublishTest::cleanup()
{
    // Hooks capture the test object or locals of a case. A case that left early through a failed
    // check would not have cleared its hook, so it is cleared here before another case runs.
    SetDavRequestHookForTesting({});
    m_dir.reset();
}

void CalDavPublishTest::SaveFamily(const std::vector<Registration>& family)
{
    MasterData master;
    SetUpMasterTable(&master.table);
    // Row 0 holds no registration, and five blank rows follow the last one: 31 registrations give
    // 37 rows, with 1 to 31 filled and 32 to 36 spare. An empty family still gives six rows.
    master.table.SetRows(int(family.size()) + 6);
    for (int r = 1; r <= int(family.size()); ++r) {
        const Registration& reg = family[std::size_t(r - 1)];
        master.table.SetText(r, kMasterColCategory, reg.category);
        master.table.SetText(r, kMasterColName, reg.name);
        master.table.SetText(r, kMasterColDate, reg.date);
        master.table.SetText(r, kMasterColFrequency, reg.frequency);
        master.table.SetText(r, kMasterColIconNumber, "1");
    }
    // The first save and later edits share this path, so the keys are handled alike in both.
    SaveEdited(master);
}

void CalDavPublishTest::LoadMaster(MasterData* master)
{
    QVERIFY(LoadMasterTable(MasterFilePath(m_data), master).ok());
}

// Order matters: the keys are worked out while the file at the master path still holds the
// previous save, and recorded only after the new file is written. If the save fails, QVERIFY
// leaves the helper before anything is recorded.
void CalDavPublishTest::SaveEdited(MasterData& master)
{
    const std::vector<std::string> keys
        = KeysForSave(StateFolder(), MasterFilePath(m_data), master);
    QVERIFY(SaveMasterFile(MasterFilePath(m_data), &master).ok());
    RecordSavedKeys(StateFolder(), master, keys);
}

// Builds the expected list without the publishing code: reads the master back from disk, generates
// the anniversaries, keeps those in the range and joins name and label with a space, as the event
// summaries are written.
std::vector<Occasion> CalDavPublishTest::ExpectedOccasions(CalendarRange range)
{
    MasterData master;
    LoadMaster(&master);
    Grid table;
    GenerateAnniversaries(master.table, &table);
    std::vector<Occasion> occasions;
    // Dates are compared as text, which works because year, month and day have fixed widths. Both
    // ends of the range are included; the trip of 2024/02/01 sorts below the lower end and is
    // dropped.
    const std::string low = FormatDate(range.first), high = FormatDate(range.last);
    for (int r = 1; r < table.Rows(); ++r) {
        const std::string date = NormalizeDateText(table.Text(r, kDbColDate));
        if (date >= low && date <= high)
            occasions.push_back({IsoDate(date),
                std::string(table.Text(r, kDbColName)) + " "
                    + std::string(table.Text(r, kDbColLabel))});
    }
    std::sort(occasions.begin(), occasions.end());
    return occasions;
}

// Range and stamp are constants, so two requests for the same collection and password are equal
// and any difference between publishes comes from the master or the server. The holiday collection
// stays unset unless a case fills it in.
PublishRequest CalDavPublishTest::Request(
    const std::string& collection, const std::string& password)
{
    PublishRequest request;
    request.occasions = QUrl(QString::fromStdString(collection));
    request.user = QString::fromLatin1(RadicaleServer::kUser);
    request.password = QString::fromStdString(password);
    request.masterPath = MasterFilePath(m_data);
    request.stateFolder = StateFolder();
    request.range = DefaultPublishRange(kToday);
    request.stamp = kStamp;
    return request;
}

// Runs the reader script with the given arguments and returns its exit status, 0 for success.
// RunProgram needs a string for the output, so a local one stands in when the caller passes none.
int CalDavPublishTest::Python(const std::vector<std::string>& args, std::string* output)
{
    std::vector<std::string> argv
        = {"/usr/bin/python3", MEMORAKU_SOURCE_DIR "/tests/ui/caldav_reader.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string ignored;
    return RunProgram(argv, output != nullptr ? output : &ignored);
}

// Creates the calendar through the Python script, not through the code under test. Returns its
// URL, or an empty string when the script failed.
std::string CalDavPublishTest::MakeCalendar(const std::string& id, const std::string& name)
{
    std::string output;
    if (Python({m_server->Url(), RadicaleServer::kUser, RadicaleServer::kPassword, "make",
                   m_case + "-" + id, name},
            &output)
        != 0)
        return {};
    const std::string url = CaseCollection(id);
    // Calendars stay on the server after their case, so each one is noted here for
    // testCalendarsAreDiscovered to compare against.
    m_made[url] = QString::fromStdString(name);
    return url;
}

// Expects one line per event with five fields separated by tabs: EVENT, resource name, UID, date,
// summary. When the script fails, the list is empty and a warning is logged.
std::vector<ServerEvent> CalDavPublishTest::ServerEvents(const std::string& collection)
{
    std::string output;
    if (Python({collection, RadicaleServer::kUser, RadicaleServer::kPassword, "list"}, &output)
        != 0) {
        qWarning("python3-caldav could not list %s", collection.c_str());
        return {};
    }
    std::vector<ServerEvent> events;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t'))
            f.push_back(field);
        // getline yields no field after a trailing tab, so an event with an empty summary has only
        // four fields and ends up in the warning.
        if (f.size() == 5 && f[0] == "EVENT")
            events.push_back({f[1], f[2], {f[3], f[4]}});
        else
            qWarning("unread line: %s", line.c_str());
    }
    return events;
}

// Drops names and UIDs and sorts, to match the order of ExpectedOccasions. Doubles are kept, so an
// event published twice breaks the comparison.
std::vector<Occasion> OccasionsOf(const std::vector<ServerEvent>& events)
{
    std::vector<Occasion> occasions;
    for (const ServerEvent& e : events)
        occasions.push_back(e.occasion);
    std::sort(occasions.begin(), occasions.end());
    return occasions;
}

// The log covers all cases and the Python script's requests too, so only the difference between
// two calls means something, with nothing but the publish between them.
int CalDavPublishTest::LoggedRequests()
{
    std::ifstream log(ServerFolder() + "radicale.log");
    std::string line;
    int count = 0;
    while (std::getline(log, line)) {
        if (line.find(" request for ") != std::string::npos)
            ++count;
    }
    return count;
}

// Every occasion of the range once, with its date and summary; a second
// publish finds nothing to send.
void CalDavPublishTest::testPublishedFamilyIsReadBackAsTheOccasions()
{
    SaveFamily(TestFamily());
    const std::string collection = MakeCalendar("family", "家族の記念日");
    QVERIFY(!collection.empty());
    const std::vector<Occasion> expected = ExpectedOccasions(DefaultPublishRange(kToday));
    // Guards the comparisons below against a short or empty expected list, with which they would
    // prove little.
    QVERIFY(expected.size() > 60);

    const PublishOutcome first = PublishCalendars(Request(collection));
    QVERIFY2(first.ok(), qPrintable(PublishResultText(first)));
    // A first publish into an empty calendar sends one PUT for each occasion.
    QCOMPARE(first.counts.puts, int(expected.size()));
    QCOMPARE(first.counts.deletes, 0);
    const std::vector<ServerEvent> events = ServerEvents(collection);
    QCOMPARE(OccasionsOf(events), expected);
    std::set<std::string> uids;
    for (const ServerEvent& e : events) {
        uids.insert(e.uid);
        QCOMPARE(e.name, e.uid + ".ics");
    }
    // As many distinct UIDs as occasions: no two events share one.
    QCOMPARE(uids.size(), expected.size());

    const int logged = LoggedRequests();
    const PublishOutcome second = PublishCalendars(Request(collection));
    QVERIFY(second.ok());
    QCOMPARE(second.counts.puts, 0);
    QCOMPARE(second.counts.deletes, 0);
    // The one REPORT that asks the server what changed there.
    QCOMPARE(second.counts.requests, 1);
    // Counted before ServerEvents runs again, since its own requests would be logged as well. This
    // confirms the client's count from the server's side.
    QCOMPARE(LoggedRequests() - logged, 1);
    QCOMPARE(OccasionsOf(ServerEvents(collection)), expected);

    CalDavState state;
    QVERIFY(ReadCalDavState(StateFolder(), &state).ok());
    QVERIFY(state.lastSucceeded);
    QVERIFY(state.lastTime > 0);
    // Collections are found in the state by the URL text given in the request, and each published
    // event has an entry there.
    QCOMPARE(state.collections.at(collection).events.size(), expected.size());
}

// A renamed registration updates its events under their UIDs, a deleted one
// loses its events, an added one gets its own; nothing else is sent.
void CalDavPublishTest::testEditsGiveExactlyTheirUpdates()
{
    SaveFamily(TestFamily());
    const std::string collection = MakeCalendar("family", "家族");
    QVERIFY(PublishCalendars(Request(collection)).ok());
    const std::vector<ServerEvent> before = ServerEvents(collection);
    // Counts the events whose summary starts with the name. The space after it ends the name, so a
    // longer name with the same beginning does not match.
    const auto count = [](const std::vector<ServerEvent>& events, const std::string& name) {
        int n = 0;
        for (const ServerEvent& e : events)
            n += e.occasion.summary.rfind(name + " ", 0) == 0;
        return n;
    };
    const int renamed = count(before, "佐藤3郎");
    const int deleted = count(before, "佐藤家2");
    // Both must occur in the range, or the update and delete counts below would hold without
    // testing anything.
    QVERIFY(renamed > 0 && deleted > 0);

    MasterData master;
    LoadMaster(&master);
    int deletedRow = 0;
    for (int r = 1; r < master.table.Rows(); ++r) {
        if (master.table.Text(r, kMasterColName) == "佐藤3郎")
            master.table.SetText(r, kMasterColName, "鈴木3郎");
        if (master.table.Text(r, kMasterColName) == "佐藤家2")
            deletedRow = r;
    }
    // Removed after the loop, because removing a row inside it would shift the rows still to be
    // visited.
    master.table.RemoveRow(deletedRow);
    // With 31 registrations loaded, the removal leaves rows 1 to 30 filled, so the new one goes
    // into row 31.
    const int added = master.count; // the first spare row after the removal
    master.table.SetText(added, kMasterColCategory, "誕生日");
    master.table.SetText(added, kMasterColName, "新しい子");
    master.table.SetText(added, kMasterColDate, "2026/01/15");
    master.table.SetText(added, kMasterColFrequency, "自動計算");
    master.table.SetText(added, kMasterColIconNumber, "2");
    SaveEdited(master);

    const PublishOutcome outcome = PublishCalendars(Request(collection));
    QVERIFY2(outcome.ok(), qPrintable(PublishResultText(outcome)));
    const std::vector<ServerEvent> after = ServerEvents(collection);
    const int born = count(after, "新しい子");
    QVERIFY(born > 0);
    QCOMPARE(outcome.counts.puts, renamed + born);
    QCOMPARE(outcome.counts.deletes, deleted);
    // One REPORT, then one request for each event put or deleted; the untouched registrations cost
    // nothing.
    QCOMPARE(outcome.counts.requests, 1 + renamed + born + deleted);
    QCOMPARE(OccasionsOf(after), ExpectedOccasions(DefaultPublishRange(kToday)));
    QCOMPARE(count(after, "佐藤3郎"), 0);

    // The renamed registration's events kept their UIDs.
    std::map<std::string, std::string> uidByDate;
    // The key is the date plus what follows the name in the summary, that is a space and the
    // label. It is the same before and after the rename, and the label separates occasions that
    // share a date.
    for (const ServerEvent& e : before)
        if (e.occasion.summary.rfind("佐藤3郎 ", 0) == 0)
            uidByDate[e.occasion.date + e.occasion.summary.substr(std::string("佐藤3郎").size())]
                = e.uid;
    int kept = 0;
    for (const ServerEvent& e : after) {
        if (e.occasion.summary.rfind("鈴木3郎 ", 0) != 0)
            continue;
        const std::string key
            = e.occasion.date + e.occasion.summary.substr(std::string("鈴木3郎").size());
        // A key with no earlier event yields an empty string from the map, so an event that was
        // not there before the rename fails here.
        QCOMPARE(e.uid, uidByDate[key]);
        ++kept;
    }
    // Without this the loop would also pass if it had met no renamed event at all.
    QCOMPARE(kept, renamed);
}

void CalDavPublishTest::testForeignEventsAreLeftAlone()
{
    SaveFamily(TestFamily());
    const std::string collection = MakeCalendar("family", "家族");
    const std::string ics = Root() + "foreign.ics";
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // script reads it.
    std::ofstream(ics)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//someone//EN\r\n"
           "BEGIN:VEVENT\r\nUID:dentist-1@example.org\r\nDTSTAMP:20261201T000000Z\r\n"
           "DTSTART;VALUE=DATE:20270110\r\nSUMMARY:歯医者\r\nEND:VEVENT\r\n"
           "END:VCALENDAR\r\n";
    // Added ahead of the first publish, so the foreign event is present during both the filling
    // and the emptying of the calendar.
    QCOMPARE(Python({collection, RadicaleServer::kUser, RadicaleServer::kPassword, "add", ics}), 0);
    QVERIFY(PublishCalendars(Request(collection)).ok());

    // Every registration gone: every event of ours goes, the dentist stays.
    SaveFamily({});
    const PublishOutcome outcome = PublishCalendars(Request(collection));
    QVERIFY(outcome.ok());
    QVERIFY(outcome.counts.deletes > 60);
    const std::vector<ServerEvent> left = ServerEvents(collection);
    // The deletions must come from what the program published itself, not from everything found in
    // the collection.
    QCOMPARE(left.size(), std::size_t(1));
    QCOMPARE(left[0].uid, std::string("dentist-1@example.org"));
    QCOMPARE(left[0].occasion.summary, std::string("歯医者"));
}

void CalDavPublishTest::testHolidaysGoToTheirOwnCollection()
{
    SaveFamily(TestFamily());
    const std::string occasions = MakeCalendar("family", "家族");
    const std::string holidays = MakeCalendar("holidays", "祝日");
    PublishRequest request = Request(occasions);
    // With a second URL set, one publish fills both calendars.
    request.holidays = QUrl(QString::fromStdString(holidays));
    const PublishOutcome outcome = PublishCalendars(request);
    QVERIFY2(outcome.ok(), qPrintable(PublishResultText(outcome)));
    const std::vector<ServerEvent> days = ServerEvents(holidays);
    std::map<std::string, std::string> byDate;
    for (const ServerEvent& e : days)
        byDate[e.occasion.date] = e.occasion.summary;
    // Equal sizes mean no date carries two holidays. This has to come before the lookups below,
    // because indexing the map inserts a missing date and would change its size.
    QCOMPARE(byDate.size(), days.size());
    // A year back to a year ahead of 2026/12/18.
    QCOMPARE(byDate["2026-01-01"], std::string("元日"));
    QCOMPARE(byDate["2027-11-23"], std::string("勤労感謝の日"));
    QVERIFY(!byDate.count("2025-12-01") && byDate.size() > 30);
    // The occasions' calendar holds the occasions only, with no holidays among them.
    QCOMPARE(OccasionsOf(ServerEvents(occasions)), ExpectedOccasions(DefaultPublishRange(kToday)));
}

void CalDavPublishTest::testFailuresAreReportedAndTouchNothing_data()
{
    // An empty password stands for the correct one, so each row has exactly one thing wrong.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<int>("failure");
    QTest::newRow("wrong password") << "wrong"
                                    << "family" << int(CalDavFailure::WrongPassword);
    QTest::newRow("no such collection") << ""
                                        << "nothing-here" << int(CalDavFailure::NotFound);
}

void CalDavPublishTest::testFailuresAreReportedAndTouchNothing()
{
    QFETCH(QString, password);
    QFETCH(QString, collection);
    QFETCH(int, failure);
    SaveFamily(TestFamily());
    const std::string made = MakeCalendar("family", "家族");
    // The calendar "family" is made in both rows. In the second the publish goes to a name that
    // was never made, and this calendar must still be empty afterwards.
    QVERIFY(!made.empty());
    const std::string url = CaseCollection(collection.toStdString());
    const PublishOutcome outcome = PublishCalendars(
        Request(url, password.isEmpty() ? RadicaleServer::kPassword : password.toStdString()));
    QCOMPARE(int(outcome.failure), failure);
    QCOMPARE(outcome.counts.puts, 0);
    QVERIFY(ServerEvents(made).empty());
    CalDavState state;
    QVERIFY(ReadCalDavState(StateFolder(), &state).ok());
    QVERIFY(!state.lastSucceeded);
    // The state keeps the failure as the same text that is built from the outcome's code and
    // detail.
    QCOMPARE(QString::fromStdString(state.lastResult),
        CalDavFailureText(outcome.failure, outcome.detail));
    // Indexing gives an empty entry when the URL was not recorded at all, so both no entry and an
    // entry without events are accepted.
    QVERIFY(state.collections[url].events.empty());
}

// The server goes down in the middle: what was done is recorded, the next
// publish does the rest and leaves every event once.
void CalDavPublishTest::testStoppedServerIsFinishedByTheNextPublish()
{
    SaveFamily(TestFamily());
    const std::string collection = MakeCalendar("family", "家族");
    const std::vector<Occasion> expected = ExpectedOccasions(DefaultPublishRange(kToday));
    // The server is stopped from within the publish at request 20, after the REPORT and some PUTs
    // but well before the more than 60 events are through.
    SetDavRequestHookForTesting([this](int request, const QByteArray&) {
        if (request == 20)
            m_server->Stop();
    });
    const PublishOutcome broken = PublishCalendars(Request(collection));
    // Cleared before the next publish, whose own request 20 could otherwise stop the server again.
    SetDavRequestHookForTesting({});
    QCOMPARE(int(broken.failure), int(CalDavFailure::Unreachable));
    QVERIFY(broken.counts.puts < int(expected.size()));
    // Stopping at request 20 leaves room for one more attempt, which finds the server gone and
    // ends the publish.
    QVERIFY(broken.counts.requests <= 21);

    QVERIFY(m_server->Start());
    const PublishOutcome finished = PublishCalendars(Request(collection));
    QVERIFY2(finished.ok(), qPrintable(PublishResultText(finished)));
    QCOMPARE(OccasionsOf(ServerEvents(collection)), expected);
    // A lower bound and not an equality: a PUT the server took without its reply arriving is not
    // counted as done and may be sent again. With 70 expected and 18 counted, at least 52 must
    // follow.
    QVERIFY(finished.counts.puts >= int(expected.size()) - broken.counts.puts);
}

// Someone edits one of our events on the server: before the publish (it
// sees the change) or while it runs (its If-Match gets 412). The program's
// version wins, and the result says so.
void CalDavPublishTest::testEventChangedOnTheServerGetsTheProgramsVersion_data()
{
    QTest::addColumn<bool>("whileRunning");
    QTest::newRow("before the publish") << false;
    QTest::newRow("during the publish (412)") << true;
}

void CalDavPublishTest::testEventChangedOnTheServerGetsTheProgramsVersion()
{
    QFETCH(bool, whileRunning);
    SaveFamily(TestFamily());
    const std::string collection = MakeCalendar("family", "家族");
    QVERIFY(PublishCalendars(Request(collection)).ok());
    std::string uid;
    // If the registration has several occasions in the range, the last one listed is used; one
    // edited event is enough.
    for (const ServerEvent& e : ServerEvents(collection))
        if (e.occasion.summary.rfind("ガス2 ", 0) == 0)
            uid = e.uid;
    QVERIFY(!uid.empty());
    // Plays the other person through the Python script and returns its exit status, so both
    // variants share the same edit.
    const auto edit = [&] {
        return Python({collection, RadicaleServer::kUser, RadicaleServer::kPassword, "edit", uid,
            "誰かが書き換えた"});
    };

    // The registration changes too, so the publish puts this event.
    MasterData master;
    LoadMaster(&master);
    for (int r = 1; r < master.table.Rows(); ++r)
        if (master.table.Text(r, kMasterColName) == "ガス2")
            master.table.SetText(r, kMasterColName, "ガス二");
    SaveEdited(master);
    if (whileRunning) {
        // Request 1 is the REPORT, so the edit falls inside the publish and ahead of the PUT for
        // this event. The captured locals outlive the hook, which is cleared right after the
        // publish.
        SetDavRequestHookForTesting([&](int request, const QByteArray& method) {
            if (request == 1) {
                QCOMPARE(method, QByteArray("REPORT"));
                QCOMPARE(edit(), 0);
            }
        });
    } else {
        QCOMPARE(edit(), 0);
    }
    const PublishOutcome outcome = PublishCalendars(Request(collection));
    SetDavRequestHookForTesting({});
    QVERIFY2(outcome.ok(), qPrintable(PublishResultText(outcome)));
    // The rename touches every event of this registration, but only the one edited on the server
    // counts as a conflict.
    QCOMPARE(outcome.counts.conflicts, 1);
    QVERIFY(PublishResultText(outcome).contains(
        QStringLiteral("このプログラムの内容で上書きしました")));
    // The calendar matches the renamed master again, so nothing of the foreign edit remains.
    QCOMPARE(OccasionsOf(ServerEvents(collection)), ExpectedOccasions(DefaultPublishRange(kToday)));
}

void CalDavPublishTest::testRefusedCertificate()
{
    const std::string folder = Root() + "tls/";
    QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
    std::string ignored;
    // A self-signed certificate that no authority vouches for. The key is left unencrypted so that
    // the server can start without a passphrase.
    QCOMPARE(RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                            "-days", "2", "-subj", "/CN=127.0.0.1", "-keyout", folder + "key.pem",
                            "-out", folder + "cert.pem"},
                 &ignored),
        0);
    const RadicaleServer::Tls tls {folder + "cert.pem", folder + "key.pem"};
    // A second server with its own folder and port; the shared one keeps speaking plain HTTP for
    // the other cases.
    const RadicaleServer server(folder, &tls);
    QVERIFY(server.Running());
    SaveFamily(TestFamily());
    // This calendar is never created, and need not be: the connection is refused during the TLS
    // handshake, before a path is requested.
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/family/cal/";
    const PublishOutcome outcome = PublishCalendars(Request(url));
    QCOMPARE(int(outcome.failure), int(CalDavFailure::Certificate));
    QCOMPARE(outcome.counts.puts, 0);
    // Discovery must report the same failure as publishing, since a user may meet the certificate
    // there first.
    DavClient client(
        QString::fromLatin1(RadicaleServer::kUser), QString::fromLatin1(RadicaleServer::kPassword));
    QCOMPARE(int(DiscoverCalendars(client, QUrl(QString::fromStdString(url))).failure),
        int(CalDavFailure::Certificate));
}

// Plain HTTP is accepted for loopback hosts only, in any letter case and for the whole 127 range;
// HTTPS is accepted for any host but needs one. The lookalike row rules out matching on the
// beginning of the name.
void CalDavPublishTest::testPlainHttpOnlyToLoopback_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("loopback") << "http://127.0.0.1:5232/family/" << true;
    QTest::newRow("loopback range") << "http://127.1.2.3/" << true;
    QTest::newRow("localhost") << "http://LocalHost:5232/" << true;
    QTest::newRow("loopback v6") << "http://[::1]:5232/" << true;
    QTest::newRow("tls anywhere") << "https://cloud.example.org/remote.php/dav/" << true;
    QTest::newRow("lan address") << "http://192.168.1.20:5232/" << false;
    QTest::newRow("named host") << "http://cloud.example.org/" << false;
    QTest::newRow("localhost lookalike") << "http://localhost.example.org/" << false;
    QTest::newRow("other scheme") << "ftp://127.0.0.1/" << false;
    QTest::newRow("no host") << "https:///family/" << false;
}

void CalDavPublishTest::testPlainHttpOnlyToLoopback()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(IsAllowedServerUrl(QUrl(url)), allowed);
    // Allowed addresses are checked by the rule alone; sending to them would reach out to hosts
    // the test does not run.
    if (allowed)
        return;
    // Refused before anything is sent: the password never leaves.
    DavClient client(QStringLiteral("u"), QStringLiteral("p"));
    const DavReply reply = client.Send("PROPFIND", QUrl(url));
    // Either refusal will do, since the refused rows include a wrong scheme and a missing host
    // beside plain HTTP.
    QVERIFY(reply.failure == CalDavFailure::PlainHttp || reply.failure == CalDavFailure::BadUrl);
    // Send applies the rule itself, so a caller that skipped IsAllowedServerUrl still sends
    // nothing.
    QCOMPARE(client.Requests(), 0);
}

void CalDavPublishTest::testCalendarsAreDiscovered()
{
    const std::string family = MakeCalendar("family", "家族の記念日");
    const std::string holidays = MakeCalendar("holidays", "祝日");
    DavClient client(
        QString::fromLatin1(RadicaleServer::kUser), QString::fromLatin1(RadicaleServer::kPassword));
    // From the server's address: principal, home, calendars.
    const Discovery found
        = DiscoverCalendars(client, QUrl(QString::fromStdString(m_server->Url())));
    QVERIFY2(found.failure == CalDavFailure::None,
        qPrintable(CalDavFailureText(found.failure, found.detail)));
    // Keyed by URL text like m_made, so the two maps can be compared directly, whatever order the
    // server lists the calendars in.
    std::map<std::string, QString> names;
    for (const FoundCalendar& calendar : found.calendars)
        names[calendar.url.toString().toStdString()] = calendar.name;
    // Exactly the calendars python3-caldav made on the server, this case's
    // two among them.
    QCOMPARE(names, m_made);
    QCOMPARE(names[family], QStringLiteral("家族の記念日"));
    QCOMPARE(names[holidays], QStringLiteral("祝日"));
    // A collection's own address is the collection.
    const Discovery itself = DiscoverCalendars(client, QUrl(QString::fromStdString(family)));
    // Given a calendar's address, discovery returns that one calendar and not its neighbours.
    QCOMPARE(itself.calendars.size(), std::size_t(1));
    QCOMPARE(itself.calendars[0].url.toString().toStdString(), family);

    // A new client, so that nothing from the successful login above is reused.
    DavClient wrong(QString::fromLatin1(RadicaleServer::kUser), QStringLiteral("wrong"));
    QCOMPARE(int(DiscoverCalendars(wrong, QUrl(QString::fromStdString(m_server->Url()))).failure),
        int(CalDavFailure::WrongPassword));
}

// Runs with a core application only: the network code needs an event loop but no display.
QTEST_GUILESS_MAIN(CalDavPublishTest)
#include "caldav_publish_qtest.moc"
