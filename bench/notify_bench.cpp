// memoran --notify on the large family's database (142,000 occasions) beside
// its floor: a bare QCoreApplication that sends one Notify and exits. Both
// are whole processes on a private session bus with the tests' notification
// server; the bench starts the bus itself when it has none.
#include "bench/bench_files.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"
#include "store/photo_links.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The program plays one of three parts, chosen in main. Started plainly, it runs itself again
// inside a private bus session and returns that run's status. With MEMORAKU_NOTIFY_BENCH_BUS set,
// it prepares the folder and runs the benchmarks. With kSendOne as its first argument, it is the
// floor's child and sends one notice. Run starts each child and waits for it, so an iteration
// lasts from process start to exit.
extern char** environ;

namespace memoran {
namespace {

// The folder the benchmark reads and writes.
DataFolder g_data;

constexpr char kSendOne[] = "--send-one-notice";
std::string g_home; // the prepared program folder
std::string g_self;

// Gives the child's exit status, or -1 if it could not be started or was ended by a signal;
// callers take only 0 as success.
int Run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path. Passing environ hands the child
    // the variables set with setenv.
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int SendOneNotice(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The casts fix the D-Bus types Notify expects: an unsigned 0 replaces no earlier notice, and
    // -1 leaves the expiry to the server.
    call << QStringLiteral("Memoran") << quint32(0) << QStringLiteral("memoran")
         << QStringLiteral("あと 1日　山田花子　誕生日") << QStringLiteral("2026/12/19 土曜日")
         << QStringList() << QVariantMap() << qint32(-1);
    // The call blocks until the reply, so the floor includes the round trip.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}

// 1,000 birthday registrations, as the other benches' large family, with a
// photo linked to each name.
void PrepareHome()
{
    g_home = MakeBenchFolder("memoran-notify-bench");
    g_data = DataFolderAt(g_home);
    MakeFolderPath(g_data.cabinet);
    MasterData master;
    SetUpMasterTable(&master.table);
    master.table.SetRows(1001);
    std::vector<PhotoEntry> links;
    for (int i = 0; i < 1000; ++i) {
        char date[16];
        // The day is 1 + ((i * 7) % 28), one of 1, 8, 15 and 22: i = 5 gives 1935/06/08.
        std::snprintf(
            date, sizeof date, "%04d/%02d/%02d", 1930 + i % 90, 1 + i % 12, 1 + i * 7 % 28);
        const std::string name = "家族" + std::to_string(i);
        master.table.SetText(i + 1, kMasterColCategory, "誕生日");
        master.table.SetText(i + 1, kMasterColName, name);
        master.table.SetText(i + 1, kMasterColDate, date);
        master.table.SetText(i + 1, kMasterColFrequency, "自動計算");
        master.table.SetText(i + 1, kMasterColIconNumber, "1");
        links.push_back({"face" + std::to_string(i) + ".jpg", name});
    }
    AnniversaryDb db;
    IoResult written = WriteAnniversaryDb(DbFilePath(g_data), master, &db);
    if (written.ok())
        written = WritePhotoLinks(PhotoLinkFilePath(g_data), links);
    if (!written.ok()) {
        std::fprintf(stderr, "notify_bench: %s\n", written.description.c_str());
        std::exit(1);
    }
    std::fprintf(stderr, "notify_bench: %d occasions\n", int(db.dbCount));
}

void BM_BareQtSendsOneNotice(benchmark::State& state)
{
    for (auto _ : state)
        if (Run({g_self, kSendOne}) != 0)
            state.SkipWithError("the floor's Notify failed");
}
// Real time, because the work happens in a child process that this thread's CPU time does not
// count.
BENCHMARK(BM_BareQtSendsOneNotice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemoranNotify(benchmark::State& state)
{
    ::setenv("MEMORAKU_HOME", g_home.c_str(), 1);
    for (auto _ : state)
        if (Run({MEMORAKU_BINARY, "--notify"}) != 0)
            state.SkipWithError("memoran --notify failed");
    ::unsetenv("MEMORAKU_HOME");
}
BENCHMARK(BM_MemoranNotify)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace memoran

int main(int argc, char** argv)
{
    using namespace memoran;
    // This test comes first because the floor's child inherits the bus variable and would
    // otherwise prepare a folder and run the benchmarks itself.
    if (argc > 1 && std::strcmp(argv[1], kSendOne) == 0)
        return SendOneNotice(argc, argv);
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    if (!std::getenv("MEMORAKU_NOTIFY_BENCH_BUS")) {
        // A private bus with our notification server, then this program again.
        const std::string script = std::string("/usr/bin/python3 '") + MEMORAKU_SOURCE_DIR
            + "/tests/app/notification_server.py' --record /dev/null --ready \"$ready\" & "
              "while [ ! -e \"$ready\" ]; do sleep 0.05; done; "
              "MEMORAKU_NOTIFY_BENCH_BUS=1 \"$@\"; status=$?; kill $!; exit $status";
        // After the script, "sh" becomes $0, and g_self with the forwarded options becomes "$@".
        // mktemp -u only prints a name, so the file's appearance can signal that the server is
        // ready. The status is saved before the kill, which would overwrite it.
        std::vector<std::string> arguments = {"/usr/bin/dbus-run-session", "--", "/bin/sh", "-c",
            "ready=$(mktemp -u); " + script, "sh", g_self};
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        return Run(arguments);
    }
    ::setenv("MEMORAKU_TODAY", "2026-12-18", 1);
    PrepareHome();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_home);
    return 0;
}
