// Publishing to a CalDAV server beside plain PUTs of the same bodies to the
// same server: a Radicale of the bench's own on 127.0.0.1 that syncs its
// storage as one in use does. Each round puts 500 events into a new
// calendar twice, once as plain PUTs (the floor) and once as a first
// publish (its REPORT, then each PUT with If-None-Match), the two taking
// turns; then the publish after 5 events changed, beside 5 plain PUTs of
// the changed bodies into a calendar of their own.
#include "bench/bench_files.h"
#include "ui/caldav_publish.h"

#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/grid.h"
#include "support/radicale_server.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace memoran {
namespace {

using test::RadicaleServer;
using Clock = std::chrono::steady_clock;

// Must stay a multiple of kChanged: the second benchmark steps through the objects by 500 / 5 =
// 100.
constexpr std::size_t kEvents = 500;
constexpr int kChanged = 5;
constexpr int kRegistrations = 400;
// Fixed, not read from the clock, so that the input composed below is the same on every run.
constexpr std::time_t kStamp = 1797552000;

// What both benchmarks share: a running server, the storage folder under it and the 500 composed
// events. Setting these up is never timed.
struct Fixture
{
    // The folder comes first because the server is started on it. A server that does not run, or
    // too few events, ends the process, as there would be nothing to compare.
    Fixture()
    {
        folder = MakeBenchFolder("memoran-caldav-bench");
        server = std::make_unique<RadicaleServer>(folder, nullptr, RadicaleServer::Writes::Synced);
        if (!server->Running()) {
            std::fprintf(stderr, "Radicale did not start\n");
            std::exit(1);
        }
        Grid master;
        // One row more than there are registrations: row 0 is left without one, and registration i
        // sits in row i + 1.
        master.Reset(kRegistrations + 1, kMasterColCount);
        for (int i = 0; i < kRegistrations; ++i) {
            master.SetText(i + 1, kMasterColCategory, "誕生日");
            master.SetText(i + 1, kMasterColName, "家族" + std::to_string(i));
            // Days stop at 28, so each month has them. For i = 399 this gives 1930 + 39, month 1 +
            // 3 and day 1 + 7, that is 1969/04/08.
            master.SetText(
                i + 1, kMasterColDate, FormatDate(MakeDate(1930 + i % 90, 1 + i % 12, 1 + i % 28)));
            master.SetText(i + 1, kMasterColFrequency, "自動計算");
            master.SetText(i + 1, kMasterColIconNumber, "1");
        }
        // Indexed by master row, like the grid, so keys[0] stays empty.
        std::vector<std::string> keys(std::size_t(kRegistrations) + 1);
        for (int i = 1; i <= kRegistrations; ++i)
            keys[std::size_t(i)] = "bench-key-" + std::to_string(i);
        objects = ComposeOccasionObjects(
            master, keys, DefaultPublishRange(MakeDate(2026, 12, 18)), kStamp);
        // Checked before the resize, which would otherwise fill a shortage up with empty objects.
        if (objects.size() < kEvents) {
            std::fprintf(stderr, "only %zu events\n", objects.size());
            std::exit(1);
        }
        // Exactly kEvents remain, the number of PUTs the first benchmark demands of a publish.
        objects.resize(kEvents);
    }
    ~Fixture()
    {
        // The server goes before its folder, so that it no longer works in the storage being
        // removed.
        server.reset();
        std::filesystem::remove_all(folder);
    }

    // A calendar no round has used.
    QUrl NewCalendar(DavClient& client)
    {
        // The counter rises before it is used, so the first name ends in bench1. Both benchmarks
        // draw on the same counter and so never meet each other's calendars.
        const QUrl url(
            QString::fromStdString(server->CollectionUrl("bench" + std::to_string(++calendars))));
        if (client.Send("MKCALENDAR", url).status != 201) {
            std::fprintf(stderr, "MKCALENDAR refused\n");
            std::exit(1);
        }
        return url;
    }

    std::string folder;
    std::unique_ptr<RadicaleServer> server;
    std::vector<CalendarObject> objects;
    int calendars = 0;
};

// Built on the first call, which comes from a running benchmark and so after main has made the
// QCoreApplication.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

const QString kUser = QString::fromLatin1(RadicaleServer::kUser);
const QString kPassword = QString::fromLatin1(RadicaleServer::kPassword);

double SecondsOf(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The floor: each body PUT as it is, no condition, no listing first.
Clock::duration PlainPuts(
    DavClient& client, const QUrl& calendar, const std::vector<CalendarObject>& objects)
{
    const Clock::time_point start = Clock::now();
    for (const CalendarObject& object : objects) {
        QUrl url = calendar;
        // Nothing is put between the calendar path and the uid, so the path has to end in a slash.
        url.setPath(calendar.path() + QString::fromStdString(object.uid) + QStringLiteral(".ics"));
        // A refused PUT aborts, since a floor with missing writes would look faster than it is.
        if (client.Send("PUT", url, QByteArray::fromStdString(object.bytes)).status >= 300)
            std::abort();
    }
    return Clock::now() - start;
}

// Each round makes two new calendars outside the clocks, times the plain PUTs into one and the
// publish into the other. Only the publish is reported as the benchmark's time; the floor appears
// in the counters.
void BM_FirstPublishBesidePlainPuts(benchmark::State& state)
{
    Fixture& f = Shared();
    DavClient client(kUser, kPassword);
    Clock::duration floor {}, publish {};
    int requests = 0;
    for (auto _ : state) {
        const QUrl plain = f.NewCalendar(client);
        floor += PlainPuts(client, plain, f.objects);
        const QUrl published = f.NewCalendar(client);
        // Empty in each round, which together with the new calendar makes this a first publish.
        PublishedCollection collection;
        const Clock::time_point start = Clock::now();
        const PublishOutcome outcome = PublishCollection(client, published, f.objects, &collection);
        const Clock::duration took = Clock::now() - start;
        // Fewer or more PUTs than events would set the ratio against a different amount of work.
        if (!outcome.ok() || outcome.counts.puts != int(kEvents))
            std::abort();
        publish += took;
        requests = outcome.counts.requests;
        state.SetIterationTime(SecondsOf(took));
    }
    const double rounds = double(state.iterations());
    state.counters["events"] = double(kEvents);
    state.counters["requests"] = requests;
    state.counters["floor_ms"] = SecondsOf(floor) * 1000 / rounds;
    state.counters["publish_ms"] = SecondsOf(publish) * 1000 / rounds;
    // Both sums cover the same rounds, so they divide without being averaged first.
    state.counters["ratio"] = SecondsOf(publish) / SecondsOf(floor);
}
BENCHMARK(BM_FirstPublishBesidePlainPuts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A full publish, untimed, first fills the calendar and `collection`. The timed publish then gets
// the same calendar and the same `collection` with five objects altered, so its time shows what a
// small change costs among 500 events.
void BM_PublishOfFiveChangesBesideFivePlainPuts(benchmark::State& state)
{
    Fixture& f = Shared();
    DavClient client(kUser, kPassword);
    Clock::duration floor {}, publish {};
    int requests = 0, puts = 0;
    for (auto _ : state) {
        const QUrl calendar = f.NewCalendar(client);
        PublishedCollection collection;
        if (!PublishCollection(client, calendar, f.objects, &collection).ok())
            std::abort();
        // Five events of five registrations, renamed, say.
        std::vector<CalendarObject> changed = f.objects;
        std::vector<CalendarObject> five;
        for (int i = 0; i < kChanged; ++i) {
            // Picks the objects 0, 100, 200, 300 and 400.
            CalendarObject& object = changed[std::size_t(i) * (kEvents / kChanged)];
            const std::size_t at = object.bytes.find("SUMMARY:");
            // "SUMMARY:" is 8 bytes long, so the new character lands at the start of the value.
            object.bytes.insert(at + 8, "新");
            // The hash is a stored field that does not follow the bytes, so it has to be altered
            // along with them.
            object.contentHash += "-changed";
            five.push_back(object);
        }
        // The new calendar is made before PlainPuts starts its clock, so the MKCALENDAR is not
        // part of the floor.
        floor += PlainPuts(client, f.NewCalendar(client), five);
        const Clock::time_point start = Clock::now();
        const PublishOutcome outcome = PublishCollection(client, calendar, changed, &collection);
        const Clock::duration took = Clock::now() - start;
        if (!outcome.ok())
            std::abort();
        publish += took;
        requests = outcome.counts.requests;
        puts = outcome.counts.puts;
        state.SetIterationTime(SecondsOf(took));
    }
    const double rounds = double(state.iterations());
    state.counters["changed"] = kChanged;
    state.counters["requests"] = requests;
    state.counters["puts"] = puts;
    state.counters["floor_ms"] = SecondsOf(floor) * 1000 / rounds;
    state.counters["publish_ms"] = SecondsOf(publish) * 1000 / rounds;
    state.counters["ratio"] = SecondsOf(publish) / SecondsOf(floor);
}
BENCHMARK(BM_PublishOfFiveChangesBesideFivePlainPuts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace memoran

// Written out instead of BENCHMARK_MAIN because a QCoreApplication has to exist while the
// benchmarks use Qt's networking.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
