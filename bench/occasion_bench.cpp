// The operations over the occasions of 100, 1,000 and 5,000 registrations of
// birthdays (142 occasions each), each beside its floor measured in the same
// run: operation and floor alternate, and each reports the median of its
// runs (counters op_ms, floor_ms, ratio). Writes that sync stand beside
// floors that sync.

#include "bench/alternate.h"
#include "bench/bench_files.h"
#include "calc/list_rows.h"
#include "calc/month_fill.h"
#include "calc/upcoming_list.h"
#include "core/atomic_writer.h"
#include "core/dates.h"
#include "core/data_folder.h"
#include "export/ics_export.h"
#include "export/list_export.h"
#include "export/workbook_writer.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace memoran {
namespace {

// The folder the benchmark reads and writes.
DataFolder g_data;

struct Family
{
    std::string home;
    MasterData master;
    AnniversaryDb db;
    std::string dbBytes;
    std::string masterBytes;
};

std::map<int, std::unique_ptr<Family>> g_families;

Family& FamilyOf(int registrations)
{
    std::unique_ptr<Family>& family = g_families[registrations];
    if (family)
        return *family;
    family = std::make_unique<Family>();
    family->home = MakeBenchFolder("memoran-occasions");
    g_data = DataFolderAt(family->home);
    std::filesystem::create_directories(g_data.cabinet);
    SetUpMasterTable(&family->master.table);
    Grid& table = family->master.table;
    table.SetRows(registrations + 1);
    for (int r = 1; r <= registrations; ++r) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", 1930 + r % 90, 1 + r % 12, 1 + r % 28);
        table.SetText(r, kMasterColCategory, "誕生日");
        table.SetText(r, kMasterColName, "家族" + std::to_string(r));
        table.SetText(r, kMasterColDate, date);
        table.SetText(r, kMasterColFrequency, "自動計算");
        table.SetText(r, kMasterColIconNumber, std::to_string(1 + r % 20));
    }
    if (!SaveMasterFile(MasterFilePath(g_data), &family->master).ok()
        || !WriteAnniversaryDb(DbFilePath(g_data), family->master, &family->db).ok()) {
        std::fprintf(stderr, "cannot prepare %s\n", family->home.c_str());
        std::exit(1);
    }
    if (!ReadWholeFile(DbFilePath(g_data), &family->dbBytes).ok()
        || !ReadWholeFile(MasterFilePath(g_data), &family->masterBytes).ok())
        std::exit(1);
    // As the program holds them: the save leaves the list's text table to the
    // list, which the narrowing benchmarks fill once here.
    LoadAnniversaryDb(DbFilePath(g_data), &family->db);
    family->db.tableOnDemand = true;
    return *family;
}

// One read() into memory that is not zero-filled first.
void ReadOnce(const std::string& path, FileBytes* into)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    into->resize(std::size_t(::lseek(fd, 0, SEEK_END)));
    if (::pread(fd, into->data(), into->size(), 0) != ssize_t(into->size()))
        std::abort();
    ::close(fd);
}

// LoadAnniversaryDb, warm, as the program runs it (the list's text table
// left for the list to fill), beside one read() of the file.
void BM_LoadAnniversaryDb(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    g_data = DataFolderAt(f.home);
    AnniversaryDb db;
    db.tableOnDemand = true;
    FileBytes bytes;
    Alternate(
        state, [&] { LoadAnniversaryDb(DbFilePath(g_data), &db); },
        [&] { ReadOnce(DbFilePath(g_data), &bytes); });
}

constexpr char kFreshLoadFlag[] = "--fresh-load";
constexpr char kFreshReadFlag[] = "--fresh-read";

// One timed step in this process, just started: LoadAnniversaryDb of the
// folder's database, or one read() of it into new memory. Prints the
// milliseconds.
int RunFreshStep(const char* flag, const char* home)
{
    g_data = DataFolderAt(std::string(home));
    double ms = 0;
    if (std::strcmp(flag, kFreshLoadFlag) == 0) {
        AnniversaryDb db;
        db.tableOnDemand = true;
        ms = Milliseconds([&] { LoadAnniversaryDb(DbFilePath(g_data), &db); });
        benchmark::DoNotOptimize(db.occasions.Size());
    } else {
        FileBytes bytes;
        ms = Milliseconds([&] { ReadOnce(DbFilePath(g_data), &bytes); });
        benchmark::DoNotOptimize(bytes.data());
    }
    std::printf("%.6f\n", ms);
    return 0;
}

// The milliseconds of one fresh step, in a new process of this program.
double FreshStep(const char* flag, const std::string& home)
{
    const std::string command
        = "/proc/" + std::to_string(::getpid()) + "/exe " + flag + " '" + home + "'";
    FILE* child = ::popen(command.c_str(), "r");
    double ms = -1;
    if (child == nullptr || std::fscanf(child, "%lf", &ms) != 1)
        std::abort();
    ::pclose(child);
    return ms;
}

// LoadAnniversaryDb in a process of its own, as at a start: every page of
// the buffer and the table is new memory. Beside one read() of the file in
// a process of its own.
void BM_LoadAnniversaryDbFresh(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    std::vector<double> op, base;
    for (auto _ : state) {
        for (int run = 0; run < kAlternateRuns; ++run) {
            op.push_back(FreshStep(kFreshLoadFlag, f.home));
            base.push_back(FreshStep(kFreshReadFlag, f.home));
        }
    }
    const double o = Median(op);
    const double b = Median(base);
    state.counters["op_ms"] = o;
    state.counters["floor_ms"] = b;
    state.counters["ratio"] = b > 0 ? o / b : 0;
}

// 保存 with regeneration: the master and the database written, beside a
// write+fsync of both files' bytes.
void BM_SaveWithRegeneration(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    g_data = DataFolderAt(f.home);
    const std::string floorFolder = f.home + "floor/";
    std::filesystem::create_directories(floorFolder);
    Alternate(
        state,
        [&] {
            SaveMasterFile(MasterFilePath(g_data), &f.master);
            WriteAnniversaryDb(DbFilePath(g_data), f.master, &f.db);
        },
        [&] {
            WriteOnce(floorFolder + "master", f.masterBytes, true);
            WriteOnce(floorFolder + "db", f.dbBytes, true);
        });
}

// The list over the family's occasions, as the list screen holds it, and
// the texts of its four searched columns for the floors, made once.
struct ListOfFamily
{
    ListRows rows;
    std::vector<std::string> texts; // date, name, label, elapsed years of each row
};

ListOfFamily& ListOf(Family& f)
{
    static std::map<const Family*, std::unique_ptr<ListOfFamily>> lists;
    std::unique_ptr<ListOfFamily>& list = lists[&f];
    if (!list) {
        list = std::make_unique<ListOfFamily>();
        list->rows.Reset(&f.db.occasions);
        std::string buffer;
        for (int place = 0; place < list->rows.Size(); ++place)
            for (int c = kDbColDate; c <= kDbColElapsed; ++c)
                list->texts.emplace_back(list->rows.Text(place, c, buffer));
    }
    return *list;
}

// A plain scan of the same four columns for the keyword, byte search.
int PlainScan(const std::vector<std::string>& texts, const std::string& keyword)
{
    int found = 0;
    for (std::size_t i = 0; i < texts.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (texts[i + c].find(keyword) != std::string::npos) {
                ++found;
                break;
            }
        }
    }
    return found;
}

// 絞込検索 on the whole list (without repaint: the screen's part is the
// list_screen_uibench), beside a plain scan of the same cells.
void BM_KeywordNarrowing(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    ListOfFamily& list = ListOf(f);
    static const char* const kKeywords[] = {"還暦", "ZZZ", "家族0123"};
    const std::string keyword = kKeywords[state.range(1)];
    Alternate(
        state, [&] { list.rows.NarrowByKeyword(keyword); },
        [&] { benchmark::DoNotOptimize(PlainScan(list.texts, keyword)); },
        [&] { list.rows.UnhideAll(); });
    list.rows.UnhideAll();
    state.SetLabel(keyword);
}

// A plain pass over the date texts' years.
int PlainYearPass(const std::vector<std::string>& texts, int first, int last)
{
    int found = 0;
    for (std::size_t i = 0; i < texts.size(); i += 4) {
        const std::string& date = texts[i];
        const int year = (date[0] - '0') * 1000 + (date[1] - '0') * 100 + (date[2] - '0') * 10
            + (date[3] - '0');
        found += year >= first && year <= last ? 1 : 0;
    }
    return found;
}

void BM_YearRange(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    ListOfFamily& list = ListOf(f);
    const YearSearch search = ParseYearSearch("2000-2030", f.db.years.first, f.db.years.last);
    Alternate(
        state, [&] { list.rows.NarrowByYear(search); },
        [&] { benchmark::DoNotOptimize(PlainYearPass(list.texts, 2000, 2030)); },
        [&] { list.rows.UnhideAll(); });
    list.rows.UnhideAll();
}

void BM_ShowAllRows(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    ListOfFamily& list = ListOf(f);
    const YearSearch search = ParseYearSearch("2000-2030", f.db.years.first, f.db.years.last);
    Alternate(
        state, [&] { list.rows.ShowAll(); },
        [&] { benchmark::DoNotOptimize(PlainYearPass(list.texts, 2000, 2030)); },
        [&] { list.rows.NarrowByYear(search); });
    list.rows.UnhideAll();
}

// The .ics of the default range (one year), written as the tools screen
// writes it, beside one write+fsync of the same bytes.
void BM_IcsDefaultRange(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    const CalendarRange range = DefaultCalendarRange(MakeDate(2026, 12, 18));
    const std::string path = f.home + "occasions.ics";
    const std::string floorPath = f.home + "floor.ics";
    CalendarFile file = ComposeOccasionCalendar(f.master.table, range, 0);
    Alternate(
        state,
        [&] {
            CalendarFile composed = ComposeOccasionCalendar(f.master.table, range, 0);
            WriteOnce(path, composed.bytes, true);
        },
        [&] { WriteOnce(floorPath, file.bytes, true); });
    state.counters["events"] = file.eventCount;
}

// エクセル出力 of every row, beside a write+fsync of the same size.
void BM_XlsListExport(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    ListOfFamily& list = ListOf(f);
    list.rows.UnhideAll();
    const std::string path = f.home + "list.xls";
    if (!SaveListWorkbook(path, list.rows).ok())
        std::abort();
    std::string bytes;
    if (!ReadWholeFile(path, &bytes).ok())
        std::abort();
    Alternate(
        state, [&] { SaveListWorkbook(path, list.rows); },
        [&] { WriteOnce(f.home + "floor.xls", bytes, true); });
}

// The upcoming list's data as the window builds it, from the session's
// occasions (the links left out), beside a read of the database.
void BM_UpcomingList(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    g_data = DataFolderAt(f.home);
    const Ymd today = MakeDate(2026, 12, 18);
    const int rangeDays = 14;
    FileBytes bytes;
    Alternate(
        state,
        [&] {
            const std::vector<AnniversaryEntry> entries = StoredEntriesInDates(
                f.db.occasions, PackedDate(today), PackedDate(AddDays(today, rangeDays)));
            benchmark::DoNotOptimize(
                BuildUpcomingList(entries, {}, today, rangeDays).entries.size());
        },
        [&] { ReadOnce(DbFilePath(g_data), &bytes); });
}

// The month fill from the occasion table, beside one pass over its dates.
void BM_MonthFill(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    Alternate(
        state,
        [&] {
            benchmark::DoNotOptimize(
                ComputeMonthFill(2026, 12, MakeDate(2026, 12, 18), f.db.occasions));
        },
        [&] {
            int found = 0;
            for (const Occasion& o : f.db.occasions.rows)
                found += o.date / 100 == 202612 ? 1 : 0;
            benchmark::DoNotOptimize(found);
        });
}

// The same fill with the 旧暦 date of each of its 42 days, as the calendar
// draws it with "六曜を表示する" on, beside the fill without: aim 1.2 at most.
void BM_MonthFillWithRokuyo(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    const auto fill
        = [&] { return ComputeMonthFill(2026, 12, MakeDate(2026, 12, 18), f.db.occasions); };
    Alternate(
        state,
        [&] {
            std::optional<MonthFill> filled = fill();
            AddKyurekiDates(*filled);
            benchmark::DoNotOptimize(filled);
        },
        [&] { benchmark::DoNotOptimize(fill()); });
}

// A header click's sort of the name column, beside std::stable_sort of the
// same texts.
void BM_HeaderSort(benchmark::State& state)
{
    Family& f = FamilyOf(int(state.range(0)));
    ListOfFamily& list = ListOf(f);
    SortDirection direction = SortDirection::None;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < list.texts.size(); i += 4)
        names.push_back(list.texts[i]);
    std::vector<std::string> sorted;
    Alternate(
        state, [&] { list.rows.SortByHeader(kDbColName, &direction); },
        [&] {
            sorted = names;
            std::stable_sort(sorted.begin(), sorted.end());
        });
    list.rows.Reset(&f.db.occasions);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
}

void KeywordSizes(benchmark::internal::Benchmark* b)
{
    for (int size : {100, 1000, 5000})
        for (int keyword = 0; keyword < 3; ++keyword)
            b->Args({size, keyword});
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadAnniversaryDb)->Apply(Sizes);
BENCHMARK(BM_LoadAnniversaryDbFresh)->Apply(Sizes);
BENCHMARK(BM_SaveWithRegeneration)->Apply(Sizes);
BENCHMARK(BM_KeywordNarrowing)->Apply(KeywordSizes);
BENCHMARK(BM_YearRange)->Apply(Sizes);
BENCHMARK(BM_ShowAllRows)->Apply(Sizes);
BENCHMARK(BM_IcsDefaultRange)->Apply(Sizes);
BENCHMARK(BM_XlsListExport)->Apply(Sizes);
BENCHMARK(BM_UpcomingList)->Apply(Sizes);
BENCHMARK(BM_MonthFill)->Apply(Sizes);
BENCHMARK(BM_MonthFillWithRokuyo)->Apply(Sizes);
BENCHMARK(BM_HeaderSort)->Apply(Sizes);

} // namespace
} // namespace memoran

int main(int argc, char** argv)
{
    if (argc == 3
        && (std::strcmp(argv[1], memoran::kFreshLoadFlag) == 0
            || std::strcmp(argv[1], memoran::kFreshReadFlag) == 0))
        return memoran::RunFreshStep(argv[1], argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [registrations, family] : memoran::g_families)
        std::filesystem::remove_all(family->home);
    return 0;
}
