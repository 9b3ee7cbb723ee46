// The printable month beside the calendar widget of the same month rendered
// into a QImage, both for a month of a large family's table.
#include "screens/calendar/month_pdf.h"

#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/grid.h"
#include "screens/calendar/calendar_screen.h"
#include "ui/fonts.h"
#include "ui/session.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

namespace memoran {

constexpr int kYear = 2027;
constexpr int kMonth = 1;
// A large family's 142,000 occasions, about 390 of them in the month.
constexpr int kRows = 142000;

struct Fixture
{
    Fixture()
    {
        Grid& table = session.anniversaries.table;
        const char* const labels[] = {"誕生日", "結婚記念日", "七回忌", "還暦(かんれき)"};
        table.Reset(kRows + 1, kDbColCount);
        table.SetFixedRows(1);
        for (int r = 1; r <= kRows; ++r) {
            table.SetText(
                r, kDbColDate, FormatDate(MakeDate(1950 + r % 120, 1 + r % 12, 1 + r % 31)));
            table.SetText(r, kDbColName, "家族" + std::to_string(r % 1000));
            table.SetText(r, kDbColLabel, labels[r % 4]);
            table.SetText(r, kDbColElapsed, std::to_string(r % 100));
            table.SetText(r, kDbColIconNumber, std::to_string(r % 21));
        }
        screen = std::make_unique<CalendarScreen>(session);
        screen->resize(930, 860);
        screen->LayOutCalendar();
        screen->ShowMonth(kYear, kMonth);
    }

    Session session;
    std::unique_ptr<CalendarScreen> screen;
};

// Made on first use and gone before the application: widgets outlive no QApplication.
std::unique_ptr<Fixture> g_fixture;

Fixture& Shared()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

// The floor: the month fill and the calendar screen painted into an image.
void BM_CalendarWidgetIntoImage(benchmark::State& state)
{
    Fixture& f = Shared();
    QImage image(f.screen->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        f.screen->RunMonthFill(kYear, kMonth);
        f.screen->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CalendarWidgetIntoImage)->Unit(benchmark::kMillisecond);

// The screen's month fill (grid, labels, icons) with "六曜を表示する" off and
// on: the aim is at most 1.2 times.
void BM_CalendarFill(benchmark::State& state)
{
    Fixture& f = Shared();
    f.session.displayOptions.showRokuyo = state.range(0) != 0;
    for (auto _ : state)
        f.screen->RunMonthFill(kYear, kMonth);
    f.session.displayOptions.showRokuyo = true;
}
BENCHMARK(BM_CalendarFill)->ArgName("rokuyo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The page: every occasion of the month, laid out and written as PDF bytes
// (fonts subset and embedded). Aim: at most 3 times the floor.
void BM_MonthPdf(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        QByteArray bytes;
        if (!RenderMonthPdf(kYear, kMonth, f.session.anniversaries.occasions, true, &bytes).ok()) {
            state.SkipWithError("the PDF was not made");
            return;
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_MonthPdf)->Unit(benchmark::kMillisecond);

} // namespace memoran

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    memoran::SetUpFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    memoran::g_fixture.reset();
    return 0;
}
