// The list screen's searches, 再表示 and header sort as a user starts them
// (a click, then the repaint), over the occasions of 100, 1,000 and 5,000
// registrations of birthdays (142 occasions each), each beside its floor
// measured in the same run: operation and floor alternate, and each reports
// the median of its runs (counters op_ms, floor_ms, ratio).
#include "bench/alternate.h"
#include "bench/bench_files.h"
#include "screens/list/list_screen.h"
#include "screens/list/list_view.h"

#include "calc/table_columns.h"
#include "core/data_folder.h"
#include "core/text.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"
#include "ui/fonts.h"
#include "ui/session.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace memoran;

namespace {

constexpr QSize kScreenSize(933, 503);

std::string g_folder;
// This and g_screen are borrowed from the unique_ptrs in main, which sets both before the first
// benchmark runs; the helpers use them without a null check.
Session* g_session = nullptr;
ListScreen* g_screen = nullptr;
// The size now loaded; 0 means none yet.
int g_registrations = 0;

const ListRows& Rows()
{
    return g_screen->Rows();
}

// The texts of the four searched columns of every place, normalised, and
// the names, for the floors; made once per family.
struct FloorTexts
{
    // Flat, with four entries in a row for each place, so place p starts at 4 * p and the name of
    // place 2 is at index 9. The floors step by four and rely on this.
    std::vector<std::string> searched; // date, name, label, elapsed years of each place
    // Kept as the list gives them, not normalised, in the order of the places.
    std::vector<std::string> names;
};
FloorTexts g_floor;

// A family of birthdays saved and loaded as the program does it, shown in
// the list. Each size is generated once into its own folder.
void UseFamily(int registrations)
{
    // Only the last size is remembered, so a benchmark that goes back from 5,000 to 100 prepares
    // the family of 100 again.
    if (registrations == g_registrations)
        return;
    g_registrations = registrations;
    const std::string home = g_folder + std::to_string(registrations) + "/";
    g_session->folder = DataFolderAt(home);
    const DataFolder& data = g_session->folder;
    std::filesystem::create_directories(data.cabinet);
    MasterData master;
    SetUpMasterTable(&master.table);
    master.table.SetRows(registrations + 1);
    for (int r = 1; r <= registrations; ++r) {
        char date[16];
        // Dates run from 1930 to 2019, with days up to 28 so that every month has them; r = 1
        // gives 1931/02/02.
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", 1930 + r % 90, 1 + r % 12, 1 + r % 28);
        master.table.SetText(r, kMasterColCategory, "誕生日");
        master.table.SetText(r, kMasterColName, "家族" + std::to_string(r));
        master.table.SetText(r, kMasterColDate, date);
        master.table.SetText(r, kMasterColFrequency, "自動計算");
        master.table.SetText(r, kMasterColIconNumber, std::to_string(1 + r % 20));
    }
    // The order matters: the master is saved, the database written from it, then read back into
    // the session. The first failure skips the rest and ends the run, since times over a half-made
    // family would mean nothing.
    if (!SaveMasterFile(MasterFilePath(data), &master).ok()
        || !WriteAnniversaryDb(DbFilePath(data), master, &g_session->anniversaries).ok()
        || !LoadAnniversaryDb(DbFilePath(data), &g_session->anniversaries).ok()) {
        std::fprintf(stderr, "list bench: cannot prepare %s\n", home.c_str());
        std::exit(1);
    }
    g_screen->ShowOccasions();
    QCoreApplication::processEvents();
    // Refilled from the rows the screen now holds, so the floors work on the same texts as the
    // operations. Each text is copied before the buffer is used again.
    g_floor = {};
    std::string buffer;
    for (int place = 0; place < Rows().Size(); ++place) {
        for (int c = kDbColDate; c <= kDbColElapsed; ++c)
            g_floor.searched.push_back(NormalizeInput(Rows().Text(place, c, buffer)));
        g_floor.names.emplace_back(Rows().Text(place, kDbColName, buffer));
    }
}

void Repaint()
{
    // Queued events go first so that the drawing shows their effect; repaint() then draws before
    // it returns, which puts its cost in the measured time.
    QCoreApplication::processEvents();
    g_screen->TableView()->viewport()->repaint();
}

void ClickAt(QWidget* widget, QPoint at)
{
    // sendEvent delivers at once, so the handlers have run when this function returns. Both halves
    // are needed, as a button reports its click on release; the release carries NoButton because
    // nothing is held down any more.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void Click(QWidget* widget)
{
    ClickAt(widget, widget->rect().center());
}

// Every row shown again and drawn.
void ShowEverything()
{
    g_screen->ShowAllEntries();
    Repaint();
}

// The floor of the narrowing: a plain substring scan over texts normalised
// beforehand.
int PlainScan(const std::string& keyword)
{
    int found = 0;
    const std::vector<std::string>& texts = g_floor.searched;
    // UseFamily adds four texts per place, so i + c stays inside the vector. The break counts a
    // place once even when several of its columns hold the keyword.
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

// The floor of the year search and 再表示: one plain pass over the date
// texts, reading each year.
int PlainYearPass()
{
    int inRange = 0;
    const std::vector<std::string>& texts = g_floor.searched;
    for (std::size_t i = 0; i < texts.size(); i += 4) {
        const std::string& date = texts[i];
        int year = 0;
        // Builds the year digit by digit: a date starting with 2005 goes 2, 20, 200, 2005. The
        // size check covers shorter texts; an empty one leaves 0, which is out of range.
        for (std::size_t k = 0; k < 4 && k < date.size(); ++k)
            year = year * 10 + (date[k] - '0');
        // The span that BM_YearRangeSearch enters in the year box; both ends count here.
        inRange += year >= 2000 && year <= 2030;
    }
    return inRange;
}

// KeywordSizes passes 0 to 2 as the index, so another keyword needs its loop widened too.
const char* const kKeywords[] = {"還暦", "ZZZ", "家族0123"};

void BM_KeywordNarrowing(benchmark::State& state)
{
    UseFamily(int(state.range(0)));
    const char* keyword = kKeywords[state.range(1)];
    // The floor's keyword must be normalised as its texts were, or a plain find could miss them.
    // This and filling the box happen before the runs, which leaves the click and the repaint as
    // the operation.
    const std::string normalized = NormalizeInput(keyword);
    g_screen->KeywordBox()->setText(QString::fromUtf8(keyword));
    Alternate(
        state,
        [] {
            Click(g_screen->NarrowButton());
            Repaint();
        },
        [&] { benchmark::DoNotOptimize(PlainScan(normalized)); }, ShowEverything);
    state.counters["occasions"] = Rows().Size();
    state.SetLabel(keyword);
}

void BM_YearRangeSearch(benchmark::State& state)
{
    UseFamily(int(state.range(0)));
    Alternate(
        state,
        [] {
            // Set inside the operation, unlike the keyword, so filling the box is part of what is
            // measured.
            g_screen->YearBox()->setText(QStringLiteral("2000-2030"));
            Click(g_screen->YearSearchButton());
            Repaint();
        },
        [] { benchmark::DoNotOptimize(PlainYearPass()); }, ShowEverything);
    state.counters["occasions"] = Rows().Size();
}

// "再表示" after a search that left a few rows.
void BM_ShowAllEntries(benchmark::State& state)
{
    UseFamily(int(state.range(0)));
    Alternate(
        state,
        [] {
            Click(g_screen->ResetButton());
            Repaint();
        },
        [] { benchmark::DoNotOptimize(PlainYearPass()); },
        [] {
            // Narrows the list to 2020 so that the click on 再表示 has rows to bring back.
            g_screen->YearBox()->setText(QStringLiteral("2020"));
            g_screen->RunYearSearch();
            Repaint();
        });
    state.counters["occasions"] = Rows().Size();
}

// A click on the name column's title, beside std::stable_sort of a fresh
// copy of the names.
void BM_HeaderSort(benchmark::State& state)
{
    UseFamily(int(state.range(0)));
    ShowEverything();
    ListView* view = g_screen->TableView();
    QHeaderView* header = view->horizontalHeader();
    const int section = ListModel::ViewCol(kDbColName);
    // Ten pixels in from the section's left edge, at mid height. The click goes to the header's
    // viewport, the widget that receives a header view's mouse events.
    const QPoint at(header->sectionViewportPosition(section) + 10, header->height() / 2);
    std::vector<std::string> sorted;
    Alternate(
        state,
        [&] {
            ClickAt(header->viewport(), at);
            Repaint();
        },
        [&] {
            // Copied afresh each time, because names already in order would be less work to sort.
            sorted = g_floor.names;
            std::stable_sort(sorted.begin(), sorted.end());
            benchmark::DoNotOptimize(sorted.data());
        });
    state.counters["occasions"] = Rows().Size();
}

void BM_ScrollPageList(benchmark::State& state)
{
    UseFamily(1000);
    ShowEverything();
    QScrollBar* bar = g_screen->TableView()->verticalScrollBar();
    for (auto _ : state) {
        // Goes back to the top once a full page would pass the end, so paging can last for as many
        // iterations as the library asks.
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        g_screen->TableView()->viewport()->repaint();
    }
}

// The floor: a model that only formats numbers, as many rows, the same view size.
class TrivialModel : public QAbstractTableModel
{
public:
    // Reads the screen's rows, so a family must be loaded first and must not change while a view
    // uses this model, which signals no reset.
    int rowCount(const QModelIndex& = {}) const override { return Rows().Size(); }
    int columnCount(const QModelIndex& = {}) const override { return 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return QString::number(index.row() * 4 + index.column());
    }
};

void BM_ScrollPageTrivialModelFloor(benchmark::State& state)
{
    UseFamily(1000);
    TrivialModel model;
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The list's own row height and size make a page here hold a like number of rows. Row 0 must
    // exist for this, which the family of 1,000 ensures.
    view.verticalHeader()->setDefaultSectionSize(g_screen->TableView()->rowHeight(0));
    view.setModel(&model);
    view.resize(g_screen->TableView()->size());
    view.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        view.viewport()->repaint();
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // One iteration, because Alternate repeats the work itself and reports the medians.
    b->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
}

void KeywordSizes(benchmark::internal::Benchmark* b)
{
    // Size is the outer loop, so each family serves its three keywords in turn; the other way
    // round would prepare a family nine times instead of three.
    for (int size : {100, 1000, 5000})
        for (int keyword = 0; keyword < 3; ++keyword)
            b->Args({size, keyword});
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_KeywordNarrowing)->Apply(KeywordSizes);
BENCHMARK(BM_YearRangeSearch)->Apply(Sizes);
BENCHMARK(BM_ShowAllEntries)->Apply(Sizes);
BENCHMARK(BM_HeaderSort)->Apply(Sizes);
BENCHMARK(BM_ScrollPageList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollPageTrivialModelFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpFonts();
    g_folder = MakeBenchFolder("memoran-list-bench");
    auto session = std::make_unique<Session>();
    g_session = session.get();
    // Made after the session it is given and reset before the session goes, so the session
    // outlives it.
    auto screen = std::make_unique<ListScreen>(*session);
    g_screen = screen.get();
    screen->resize(kScreenSize);
    screen->show();
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The screen goes before its data folder is deleted. With the error code, a failed removal
    // does not throw and the run still ends normally.
    screen.reset();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
    return 0;
}
