// The whole program under load: 5,000 registrations, about 710,000 occasions
// (50 MB of database). Each figure is one user action on the real frame, the
// time the window cannot answer while it runs, with the peak memory so far
// (VmHWM) as a counter; beside each its floor, the plain file work of the
// same size. Start-up is run through the same steps the program runs.

#include "bench/bench_files.h"
#include "app/main_frame.h"
#include "app/start_up.h"
#include "app/start_up_testing.h"
#include "calc/table_columns.h"
#include "core/atomic_writer.h"
#include "core/dates.h"
#include "core/data_folder.h"
#include "screens/list/list_screen.h"
#include "screens/registration/registration_screen.h"
#include "store/anniversary_db.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "store/settings_file.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/pause.h"
#include "ui/session.h"
#include "ui/shell_testing.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace memoran;

namespace {

// The folder the benchmark reads and writes.
DataFolder g_data;

constexpr int kRegistrations = 5000;

std::string g_folder;
std::unique_ptr<Session> g_session;
std::unique_ptr<MainFrame> g_frame;

double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

void ReportPeak(benchmark::State& state)
{
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["occasions"] = double(g_session->anniversaries.table.Rows() - 1);
}

// The family's master as a save writes it; no database, so that the first
// start regenerates it as after a lost database.
void WriteFamily()
{
    const char* family[]
        = {"山田", "佐藤", "鈴木", "髙橋", "田中", "渡辺", "伊藤", "中村", "小林", "加藤"};
    const char* given[]
        = {"太郎", "花子", "一郎", "美咲", "健太", "由美", "翔", "さくら", "ｹﾝｼﾞ", "Mary"};
    MasterData master;
    SetUpMasterTable(&master.table);
    master.table.SetRows(kRegistrations + 1);
    for (int i = 0; i < kRegistrations; ++i) {
        const int r = i + 1;
        master.table.SetText(r, kMasterColCategory, "誕生日");
        master.table.SetText(r, kMasterColName,
            std::string(family[i % 10]) + given[(i / 10) % 10] + std::to_string(i / 100));
        master.table.SetText(
            r, kMasterColDate, FormatDate(MakeDate(1900 + i % 125, 1 + i % 12, 1 + i % 28)));
        master.table.SetText(r, kMasterColFrequency, "自動計算");
        master.table.SetText(r, kMasterColIconNumber, std::to_string(i % 20 + 1));
    }
    Settings settings;
    if (!SaveMasterFile(MasterFilePath(g_data), &master).ok()
        || !SaveSettings(SettingsFilePath(g_data), true, true, "14", &settings).io.ok()) {
        std::fprintf(stderr, "load bench: cannot write under %s\n", g_folder.c_str());
        std::exit(1);
    }
}

void NewFrame()
{
    g_frame.reset();
    ReleaseInstanceLockForTesting();
    g_session = std::make_unique<Session>();
    g_session->folder = g_data;
    g_frame = std::make_unique<MainFrame>(*g_session, [] {});
}

std::string Read(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(path, &bytes);
    return bytes;
}

// First the start that regenerates the lost database, then the plain one.
void BM_StartUp(benchmark::State& state)
{
    const bool regenerate = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        if (regenerate)
            std::filesystem::remove(DbFilePath(g_data));
        NewFrame();
        state.ResumeTiming();
        RunStartUp(*g_frame, *g_session);
        QCoreApplication::processEvents();
    }
    state.SetLabel(regenerate ? "database regenerated" : "both files present");
    ReportPeak(state);
}
BENCHMARK(BM_StartUp)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor: the database's bytes read once.
void BM_StartUpFloor(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Read(DbFilePath(g_data)));
}
BENCHMARK(BM_StartUpFloor)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// "保存" after an edit: the master and the regenerated database written.
void BM_Save(benchmark::State& state)
{
    g_frame->SwitchScreen(2);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_session->master.table.SetText(1, kMasterColName, "山田太郎" + std::to_string(++n));
        g_session->unsavedEdits = true;
        state.ResumeTiming();
        g_frame->Registration()->Save();
        QCoreApplication::processEvents();
    }
    // A save refused or failed would time nothing worth knowing.
    if (Read(MasterFilePath(g_data)).find(EncodeCp932("山田太郎" + std::to_string(n)))
        == std::string::npos)
        state.SkipWithError("the edit was not saved");
    ReportPeak(state);
}
BENCHMARK(BM_Save)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor: the same bytes written with one plain write each, no fsync.
void BM_SaveFloor(benchmark::State& state)
{
    const std::string master = Read(MasterFilePath(g_data));
    const std::string db = Read(DbFilePath(g_data));
    const std::string path = g_folder + "floor.dat";
    for (auto _ : state) {
        for (const std::string* bytes : {&master, &db}) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            benchmark::DoNotOptimize(::write(fd, bytes->data(), bytes->size()));
            ::close(fd);
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveFloor)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// "行削除" of the first row: the master rewritten, the database rebuilt and reloaded.
void BM_RowDelete(benchmark::State& state)
{
    g_frame->SwitchScreen(2);
    for (auto _ : state) {
        state.PauseTiming();
        g_session->master.table.SetCurrentCell(1, kMasterColName);
        state.ResumeTiming();
        g_frame->Registration()->DeleteRow();
        QCoreApplication::processEvents();
    }
    if (g_session->master.count != kRegistrations - int(state.iterations()))
        state.SkipWithError("the rows were not deleted");
    ReportPeak(state);
}
BENCHMARK(BM_RowDelete)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// "絞込検索" over every occasion, from the full list.
void BM_KeywordSearch(benchmark::State& state)
{
    g_frame->SwitchScreen(3);
    ListScreen* list = g_frame->List();
    list->KeywordBox()->setText(QStringLiteral("還暦"));
    for (auto _ : state) {
        state.PauseTiming();
        list->ShowAllEntries();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        list->RunKeywordNarrowing();
        QCoreApplication::processEvents();
    }
    ReportPeak(state);
}
BENCHMARK(BM_KeywordSearch)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// "エクセル出力" of every occasion, the offer to open it answered.
void BM_ListExport(benchmark::State& state)
{
    g_frame->SwitchScreen(3);
    ListScreen* list = g_frame->List();
    for (auto _ : state) {
        state.PauseTiming();
        list->ShowAllEntries();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        list->RunExport();
        QCoreApplication::processEvents();
    }
    state.counters["workbook_MB"]
        = double(std::filesystem::file_size(g_data.cabinet + "◆記念日検索出力.xls")) / 1e6;
    ReportPeak(state);
}
BENCHMARK(BM_ListExport)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpFonts();
    g_folder = MakeBenchFolder("memoran-load-bench");
    g_data = DataFolderAt(g_folder);
    // Every question answered with its first button (yes, OK), no pauses,
    // and the workbook's offer to open it goes nowhere.
    SetBoxResponder([](const BoxRequest& request) { return AnswerCodes(request.buttons).front(); });
    SetPauseScale(0);
    SetShellForTesting([](const std::string&, ShellVerb) { return 42; });
    WriteFamily();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_frame.reset();
    g_session.reset();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
    return 0;
}
