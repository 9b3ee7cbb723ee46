#include "bench/bench_files.h"
#include "screens/list/list_screen.h"
#include "screens/list/list_view.h"

#include "calc/anniversary_generation.h"
#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/data_folder.h"
#include "core/text.h"
#include "store/anniversary_db.h"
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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace memoran;

namespace {

// The folder the benchmark reads and writes.
DataFolder g_data;

// A large family: 1,000 birthdays, about 142,000 occasions.
constexpr int kRegistrations = 1000;
constexpr QSize kScreenSize(933, 503);

Session* g_session = nullptr;
ListScreen* g_screen = nullptr;

// The family written as the program writes it, then loaded as at start-up,
// so that the table has the storage a running program has.
void LoadFamily(Session& session, const std::string& folder)
{
    const char* family[]
        = {"山田", "佐藤", "鈴木", "髙橋", "田中", "渡辺", "伊藤", "中村", "小林", "加藤"};
    const char* given[]
        = {"太郎", "花子", "一郎", "美咲", "健太", "由美", "翔", "さくら", "ｹﾝｼﾞ", "Mary"};
    Grid& master = session.master.table;
    master.Reset(kRegistrations + 1, kMasterColCount);
    for (int i = 0; i < kRegistrations; ++i) {
        const Ymd birth = MakeDate(1920 + i % 100, 1 + i % 12, 1 + i % 28);
        master.SetText(i + 1, kMasterColCategory, "誕生日");
        master.SetText(i + 1, kMasterColName,
            std::string(family[i % 10]) + given[(i / 10) % 10] + std::to_string(i / 100));
        master.SetText(i + 1, kMasterColDate, FormatDate(birth));
        master.SetText(i + 1, kMasterColFrequency, "自動計算");
        master.SetText(i + 1, kMasterColIconNumber, std::to_string(i % 20 + 1));
    }
    g_data = DataFolderAt(folder);
    session.folder = g_data;
    std::filesystem::create_directories(g_data.cabinet);
    GenerateAnniversaries(master, &session.anniversaries.table);
    if (!WriteAnniversaryTable(DbFilePath(g_data), &session.anniversaries).ok()
        || !LoadAnniversaryDb(DbFilePath(g_data), &session.anniversaries).ok()) {
        std::fprintf(stderr, "list bench: cannot write the database under %s\n", folder.c_str());
        std::exit(1);
    }
    std::printf("list bench: %d occasions\n", session.anniversaries.occasions.Size());
}

const ListRows& Rows()
{
    return g_screen->Rows();
}

// The texts of a column of every place, in list order.
std::vector<std::string> ColumnTexts(int col)
{
    std::vector<std::string> texts;
    std::string buffer;
    for (int place = 0; place < Rows().Size(); ++place)
        texts.emplace_back(Rows().Text(place, col, buffer));
    return texts;
}

void Repaint()
{
    QCoreApplication::processEvents();
    g_screen->TableView()->viewport()->repaint();
}

void ClickAt(QWidget* widget, QPoint at)
{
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

// Every row shown again, repainted, before the part that is timed.
void ShowEverything(benchmark::State& state)
{
    state.PauseTiming();
    g_screen->ShowAllEntries();
    Repaint();
    state.ResumeTiming();
}

// The texts the narrowing searches, normalised once, outside the floor's time.
const std::vector<std::string>& NormalizedRowTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        all.reserve(std::size_t(Rows().Size()) * 4);
        std::string buffer;
        for (int place = 0; place < Rows().Size(); ++place)
            for (int c = kDbColDate; c <= kDbColElapsed; ++c)
                all.push_back(NormalizeInput(Rows().Text(place, c, buffer)));
        return all;
    }();
    return texts;
}

const std::vector<std::string>& DateTexts()
{
    static const std::vector<std::string> dates = ColumnTexts(kDbColDate);
    return dates;
}

const char* const kKeywords[] = {"還暦", "ZZZ", "ｹﾝｼﾞ"};

void BM_KeywordNarrowing(benchmark::State& state)
{
    const char* keyword = kKeywords[state.range(0)];
    g_screen->KeywordBox()->setText(QString::fromUtf8(keyword));
    for (auto _ : state) {
        ShowEverything(state);
        Click(g_screen->NarrowButton());
        Repaint();
    }
    state.SetLabel(keyword);
}
BENCHMARK(BM_KeywordNarrowing)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The floor: a plain substring scan over texts normalised beforehand.
void BM_KeywordScanFloor(benchmark::State& state)
{
    const std::string keyword = NormalizeInput(kKeywords[state.range(0)]);
    const std::vector<std::string>& texts = NormalizedRowTexts();
    for (auto _ : state) {
        int found = 0;
        for (std::size_t i = 0; i < texts.size(); i += 4) {
            for (std::size_t c = 0; c < 4; ++c) {
                if (texts[i + c].find(keyword) != std::string::npos) {
                    ++found;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(kKeywords[state.range(0)]);
}
BENCHMARK(BM_KeywordScanFloor)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_YearRangeSearch(benchmark::State& state)
{
    for (auto _ : state) {
        ShowEverything(state);
        g_screen->YearBox()->setText(QStringLiteral("2000-2030"));
        Click(g_screen->YearSearchButton());
        Repaint();
    }
}
BENCHMARK(BM_YearRangeSearch)->Unit(benchmark::kMillisecond);

// "再表示" after a search that left a few rows.
void BM_ShowAllEntries(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_screen->YearBox()->setText(QStringLiteral("2020"));
        g_screen->RunYearSearch();
        Repaint();
        state.ResumeTiming();
        Click(g_screen->ResetButton());
        Repaint();
    }
}
BENCHMARK(BM_ShowAllEntries)->Unit(benchmark::kMillisecond);

// The floor of both: one plain pass over the date texts, reading each year.
void BM_DatePassFloor(benchmark::State& state)
{
    const std::vector<std::string>& dates = DateTexts();
    for (auto _ : state) {
        int inRange = 0;
        for (const std::string& date : dates) {
            int year = 0;
            for (std::size_t i = 0; i < 4 && i < date.size(); ++i)
                year = year * 10 + (date[i] - '0');
            inRange += year >= 2000 && year <= 2030;
        }
        benchmark::DoNotOptimize(inRange);
    }
}
BENCHMARK(BM_DatePassFloor)->Unit(benchmark::kMillisecond);

void BM_HeaderSort(benchmark::State& state)
{
    ListView* view = g_screen->TableView();
    QHeaderView* header = view->horizontalHeader();
    const int section = ListModel::ViewCol(kDbColName);
    const QPoint at(header->sectionViewportPosition(section) + 10, header->height() / 2);
    g_screen->ShowAllEntries();
    for (auto _ : state) {
        ClickAt(header->viewport(), at);
        Repaint();
    }
}
BENCHMARK(BM_HeaderSort)->Unit(benchmark::kMillisecond);

// The floor: std::stable_sort of the column's texts, fresh each time.
void BM_StableSortFloor(benchmark::State& state)
{
    const std::vector<std::string> names = ColumnTexts(kDbColName);
    std::vector<std::string> sorted;
    for (auto _ : state) {
        state.PauseTiming();
        sorted = names;
        state.ResumeTiming();
        std::stable_sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_StableSortFloor)->Unit(benchmark::kMillisecond);

void BM_ScrollPageList(benchmark::State& state)
{
    g_screen->ShowAllEntries();
    Repaint();
    QScrollBar* bar = g_screen->TableView()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        g_screen->TableView()->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollPageList)->Unit(benchmark::kMicrosecond);

// The floor: a model that only formats numbers, as many rows, the same view size.
class TrivialModel : public QAbstractTableModel
{
public:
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
    TrivialModel model;
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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
BENCHMARK(BM_ScrollPageTrivialModelFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpFonts();
    const std::string folder = MakeBenchFolder("memoran-list-bench");
    auto session = std::make_unique<Session>();
    g_session = session.get();
    auto screen = std::make_unique<ListScreen>(*session);
    g_screen = screen.get();
    LoadFamily(*session, folder);
    screen->ShowOccasions();
    screen->resize(kScreenSize);
    screen->show();
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    screen.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
