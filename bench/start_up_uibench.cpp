// Start-up of the real program, from launch until the calendar screen is
// first painted (MEMORAKU_EXIT_WHEN_SHOWN=1: the 0.7 s pause and the comment
// are left out), for 100, 1,000 and 5,000 registrations. The floor is a bare
// Qt window painting one line of Japanese text, started the same way: this
// binary re-executed with kBareWindowFlag. The two are launched in turn, so
// that both see the same load on the machine; each reports its median time
// and its peak resident memory (the child's ru_maxrss, the child spawned by a
// small launcher process so that this one's size does not count).

#include "bench/bench_files.h"
#include "core/atomic_writer.h"
#include "core/data_folder.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr char kBareWindowFlag[] = "--bare-window";
// --launch RESULT PROGRAM ARGS...: runs the program and writes its seconds
// and peak resident kilobytes into RESULT.
constexpr char kLaunchFlag[] = "--launch";

std::string g_self;
// Program folders by registration count, made on first use.
std::map<int, std::string> g_homes;

class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8("記念日カレンダー"));
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool m_painted = false;
};

int RunBareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(400, 120);
    window.show();
    return QApplication::exec();
}

// Environment of the child: ours, with the overrides in front.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides)
{
    std::vector<std::string> env = overrides;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const std::string& o : overrides)
            overridden = overridden || o.compare(0, key.size() + 1, key + "=") == 0;
        if (!overridden)
            env.push_back(entry);
    }
    return env;
}

struct ChildRun
{
    double seconds = -1; // from spawn to exit; negative when the child failed
    double peakMegabytes = 0; // resident, at its highest
};

// Spawns and waits for the program; false when it did not exit with 0.
bool SpawnAndWait(char** argv, char** envp, ChildRun* run)
{
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp) != 0)
        return false;
    int status = 0;
    struct rusage usage
    {
    };
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    run->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run->peakMegabytes = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return true;
}

// The launcher's side: the program spawned from this small, fresh process.
int RunLaunch(int argc, char** argv)
{
    ChildRun run;
    if (argc < 4 || !SpawnAndWait(argv + 3, environ, &run))
        return 1;
    FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr)
        return 1;
    std::fprintf(out, "%.9f %.6f\n", run.seconds, run.peakMegabytes);
    return std::fclose(out) == 0 ? 0 : 1;
}

// The child runs under a launcher: a spawned process's peak resident size
// starts from its spawner's (the kernel carries the spawning memory's high
// mark over the exec), and this process holds far more than a bare window.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
    const std::vector<std::string>& env)
{
    const std::string result = (std::filesystem::temp_directory_path()
        / ("memoran-launch-" + std::to_string(::getpid()) + ".run"))
                                   .string();
    std::vector<char*> argv {const_cast<char*>(g_self.c_str()), const_cast<char*>(kLaunchFlag),
        const_cast<char*>(result.c_str()), const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    ChildRun launcher;
    ChildRun run;
    if (!SpawnAndWait(argv.data(), envp.data(), &launcher))
        return run;
    FILE* in = std::fopen(result.c_str(), "r");
    if (in == nullptr)
        return run;
    double seconds = -1, megabytes = 0;
    if (std::fscanf(in, "%lf %lf", &seconds, &megabytes) == 2) {
        run.seconds = seconds;
        run.peakMegabytes = megabytes;
    }
    std::fclose(in);
    std::remove(result.c_str());
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Platform()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform != nullptr && *platform != '\0' ? platform : "offscreen";
}

std::vector<std::string> BareEnvironment()
{
    return ChildEnvironment({"QT_QPA_PLATFORM=" + Platform()});
}

std::vector<std::string> StartUpEnvironment(const std::string& home)
{
    return ChildEnvironment({"QT_QPA_PLATFORM=" + Platform(), "MEMORAKU_HOME=" + home,
        "MEMORAKU_EXIT_WHEN_SHOWN=1", "MEMORAKU_TODAY=2026-12-18"});
}

// Birthdays (142 occasions each, so 1,000 registrations are the 9.9 MB
// database of a large family), generated and written by the store as an
// installation holds them.
bool MakeHome(const std::string& home, int registrations)
{
    const memoran::DataFolder folder = memoran::DataFolderAt(home);
    memoran::MasterData master;
    memoran::AnniversaryDb db;
    memoran::SetUpMasterTable(&master.table);
    memoran::Grid& table = master.table;
    table.SetRows(registrations + 1);
    for (int r = 1; r <= registrations; ++r) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", 1930 + r % 90, 1 + r % 12, 1 + r % 28);
        table.SetText(r, memoran::kMasterColCategory, "誕生日");
        table.SetText(r, memoran::kMasterColName, "家族" + std::to_string(r));
        table.SetText(r, memoran::kMasterColDate, date);
        table.SetText(r, memoran::kMasterColFrequency, "自動計算");
        table.SetText(r, memoran::kMasterColIconNumber, std::to_string(1 + r % 20));
    }
    if (!memoran::SaveMasterFile(memoran::MasterFilePath(folder), &master).ok()
        || !memoran::WriteAnniversaryDb(memoran::DbFilePath(folder), master, &db).ok())
        return false;
    std::printf(
        "prepared: %d registrations, %d occasions in %s\n", master.count, db.dbCount, home.c_str());
    std::fflush(stdout);
    return true;
}

// A program folder for the family, warmed by one start of each child; "" on
// failure.
std::string PrepareHome(int registrations)
{
    const std::string home = MakeBenchFolder();
    // Made in a child: a spawned child's peak resident size counts what its
    // parent held at the spawn, so this process keeps no tables.
    const pid_t maker = ::fork();
    if (maker == 0)
        std::_Exit(MakeHome(home, registrations) ? 0 : 1);
    int status = 0;
    if (maker < 0 || ::waitpid(maker, &status, 0) != maker || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return {};
    // Warm file cache for both; the first start also writes the settings and
    // the link file, which later starts only read.
    if (RunChild(g_self, {kBareWindowFlag}, BareEnvironment()).seconds < 0
        || RunChild(MEMORAKU_BINARY, {}, StartUpEnvironment(home)).seconds < 0)
        return {};
    return home;
}

// The prepared program folder of the run's size, made once per size; empty
// (and the run skipped) when it cannot be made.
std::string HomeFor(benchmark::State& state)
{
    const int registrations = int(state.range(0));
    std::string& home = g_homes[registrations];
    if (home.empty())
        home = PrepareHome(registrations);
    if (home.empty())
        state.SkipWithError("cannot prepare the program folder");
    return home;
}

// Manual time is the program's start-up; the bare window's figures stand beside
// it as counters, medians over the same iterations.
void BM_StartUpToCalendar(benchmark::State& state)
{
    const std::string home = HomeFor(state);
    if (home.empty())
        return;
    const std::vector<std::string> bareEnv = BareEnvironment();
    const std::vector<std::string> startEnv = StartUpEnvironment(home);
    std::vector<double> startMs, bareMs, startMb, bareMb;
    for (auto _ : state) {
        const ChildRun bare = RunChild(g_self, {kBareWindowFlag}, bareEnv);
        const ChildRun program = RunChild(MEMORAKU_BINARY, {}, startEnv);
        if (bare.seconds < 0 || program.seconds < 0) {
            state.SkipWithError("a child process failed");
            return;
        }
        state.SetIterationTime(program.seconds);
        startMs.push_back(program.seconds * 1000);
        bareMs.push_back(bare.seconds * 1000);
        startMb.push_back(program.peakMegabytes);
        bareMb.push_back(bare.peakMegabytes);
    }
    const double start = Median(startMs);
    const double floor = Median(bareMs);
    state.counters["start_ms"] = start;
    state.counters["bare_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? start / floor : 0;
    state.counters["start_MB"] = Median(startMb);
    state.counters["bare_MB"] = Median(bareMb);
    state.counters["extra_MB"] = Median(startMb) - Median(bareMb);
}

// The start with the database missing, which regenerates it (and saves the
// master), beside the bare window plus one write+fsync of both files' bytes.
void BM_StartUpRegenerating(benchmark::State& state)
{
    const std::string home = HomeFor(state);
    if (home.empty())
        return;
    const std::string data = home + "DataCabinet/";
    const std::string db = data + memoran::kDbFileName;
    std::string dbBytes, masterBytes;
    if (!memoran::ReadWholeFile(db, &dbBytes).ok()
        || !memoran::ReadWholeFile(data + memoran::kMasterFileName, &masterBytes).ok()) {
        state.SkipWithError("cannot read the prepared files");
        return;
    }
    const std::vector<std::string> bareEnv = BareEnvironment();
    const std::vector<std::string> startEnv = StartUpEnvironment(home);
    std::vector<double> startMs, floorMs, startMb, bareMb;
    for (auto _ : state) {
        const auto floorStart = std::chrono::steady_clock::now();
        const ChildRun bare = RunChild(g_self, {kBareWindowFlag}, bareEnv);
        WriteOnce(home + "floor-master", masterBytes, true);
        WriteOnce(home + "floor-db", dbBytes, true);
        const double floorSeconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - floorStart).count();
        std::filesystem::remove(db);
        const ChildRun program = RunChild(MEMORAKU_BINARY, {}, startEnv);
        if (bare.seconds < 0 || program.seconds < 0 || !std::filesystem::exists(db)) {
            state.SkipWithError("a child process failed");
            return;
        }
        state.SetIterationTime(program.seconds);
        startMs.push_back(program.seconds * 1000);
        floorMs.push_back(floorSeconds * 1000);
        startMb.push_back(program.peakMegabytes);
        bareMb.push_back(bare.peakMegabytes);
    }
    const double start = Median(startMs);
    const double floor = Median(floorMs);
    state.counters["start_ms"] = start;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? start / floor : 0;
    state.counters["extra_MB"] = Median(startMb) - Median(bareMb);
}

} // namespace

BENCHMARK(BM_StartUpRegenerating)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

BENCHMARK(BM_StartUpToCalendar)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kBareWindowFlag) == 0)
        return RunBareWindow(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kLaunchFlag) == 0)
        return RunLaunch(argc, argv);

    g_self = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [registrations, home] : g_homes)
        if (!home.empty())
            std::filesystem::remove_all(home);
    return 0;
}
