// Start-up of the real program, from launch until the calendar screen is
// first painted (MEMORAKU_EXIT_WHEN_SHOWN=1: the 0.7 s pause and the comment
// are left out), for a family of 70 registrations. The floor is a bare Qt
// window painting one line of Japanese text, started the same way: this
// binary re-executed with kBareWindowFlag.

#include "core/program_folder.h"
#include "core/program_folder_testing.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

memoran::MasterData g_master;
memoran::AnniversaryDb g_db;

constexpr char kBareWindowFlag[] = "--bare-window";
constexpr int kRegistrations = 70;

std::string g_self;
std::string g_home;
double g_bareSeconds = 0;
double g_startUpSeconds = 0;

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

// Seconds from spawn to exit; negative when the child failed.
double RunChild(const std::string& program, const std::vector<std::string>& args,
    const std::vector<std::string>& env)
{
    std::vector<char*> argv {const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Platform()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform != nullptr && *platform != '\0' ? platform : "offscreen";
}

void Measure(benchmark::State& state, const std::string& program,
    const std::vector<std::string>& args, const std::vector<std::string>& env, double* mean)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds = RunChild(program, args, env);
        if (seconds < 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    *mean = total / double(state.iterations());
}

std::vector<std::string> BareEnvironment()
{
    return ChildEnvironment({"QT_QPA_PLATFORM=" + Platform()});
}

std::vector<std::string> StartUpEnvironment()
{
    return ChildEnvironment({"QT_QPA_PLATFORM=" + Platform(), "MEMORAKU_HOME=" + g_home,
        "MEMORAKU_EXIT_WHEN_SHOWN=1", "MEMORAKU_TODAY=2026-12-18"});
}

void BM_BareQtWindow(benchmark::State& state)
{
    Measure(state, g_self, {kBareWindowFlag}, BareEnvironment(), &g_bareSeconds);
}

void BM_StartUpToCalendar(benchmark::State& state)
{
    Measure(state, MEMORAKU_BINARY, {}, StartUpEnvironment(), &g_startUpSeconds);
}

// 70 birthdays, weddings, deaths and yearly events, their database generated
// and written by the store, as a family's installation holds them.
bool PrepareHome()
{
    std::string pattern
        = (std::filesystem::temp_directory_path() / "memoran-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return false;
    g_home = pattern + "/";
    memoran::SetProgramFolderForTesting(g_home);
    memoran::SetUpMasterTable(&g_master.table);
    memoran::Grid& table = g_master.table;
    const char* categories[] = {"誕生日", "結婚", "逝去", "旅行"};
    const char* frequencies[] = {"自動計算", "自動計算", "自動計算", "毎年"};
    for (int r = 1; r <= kRegistrations; ++r) {
        const int kind = r % 4;
        char date[16];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", 1930 + r, 1 + r % 12, 1 + r % 28);
        table.SetText(r, memoran::kMasterColCategory, categories[kind]);
        table.SetText(r, memoran::kMasterColName, "家族" + std::to_string(r));
        table.SetText(r, memoran::kMasterColDate, date);
        table.SetText(r, memoran::kMasterColFrequency, frequencies[kind]);
        table.SetText(r, memoran::kMasterColIconNumber, std::to_string(1 + r % 20));
    }
    if (!memoran::SaveMasterFile(&g_master).ok()
        || !memoran::WriteAnniversaryDb(g_master, &g_db).ok())
        return false;
    std::printf("prepared: %d registrations, %d occasions in %s\n", g_master.count, g_db.dbCount,
        g_home.c_str());
    return true;
}

} // namespace

BENCHMARK(BM_BareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUpToCalendar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kBareWindowFlag) == 0)
        return RunBareWindow(argc, argv);

    g_self = std::filesystem::canonical("/proc/self/exe").string();
    if (!PrepareHome()) {
        std::fprintf(stderr, "cannot prepare the program folder\n");
        return 1;
    }
    // Warm file cache for both; the first start also writes the settings and
    // the link file, which later starts only read.
    if (RunChild(g_self, {kBareWindowFlag}, BareEnvironment()) < 0
        || RunChild(MEMORAKU_BINARY, {}, StartUpEnvironment()) < 0) {
        std::fprintf(stderr, "a child process failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bareSeconds > 0 && g_startUpSeconds > 0) {
        std::printf("start-up to calendar: %.1f ms, bare Qt window: %.1f ms, ratio %.2f\n",
            g_startUpSeconds * 1000, g_bareSeconds * 1000, g_startUpSeconds / g_bareSeconds);
    }
    std::filesystem::remove_all(g_home);
    return 0;
}
