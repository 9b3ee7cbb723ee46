// The upcoming-events window at the size of a large family: building its
// list from a 142,000-record database beside one plain read of the file, and
// opening it over four camera-sized photos beside decoding them alone.
#include "screens/reminders/upcoming_window.h"

#include "core/atomic_writer.h"
#include "core/clock_testing.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "store/anniversary_db.h"
#include "store/cp932.h"
#include "store/photo_links.h"
#include "store/record_file.h"
#include "ui/fonts.h"
#include "ui/pause.h"
#include "ui/photo_file.h"
#include "ui/picture_store.h"
#include "ui/session.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace memoran;

namespace {

// The folder the benchmark reads and writes.
DataFolder g_data;

constexpr int kRecords = 142'000;
constexpr int kPeople = 1000;
// The same day is written out as text in DatabaseBytes for the first four records, so the two must
// change together.
constexpr Ymd kToday {std::chrono::year {2026}, std::chrono::month {12}, std::chrono::day {18}};
const char* const kLabels[] = {"誕生日", "七五三", "還暦", "一周忌", "三回忌", "紙婚式", "成人式"};
constexpr QSize kCameraSize(4000, 3000);
constexpr int kSlotHeightPx = 60;

// One fixture serves all four benchmarks. The temporary folder lives as long as the fixture does,
// and the windows are built on its session, so it has to outlive them.
struct Fixture
{
    QTemporaryDir dir;
    std::string home;
    Session session;
    std::vector<QString> photoPaths;
};

// Both the database records and the photo links take their names from here, which is what lets a
// photo be matched to its person.
std::string PersonName(int i)
{
    return "山田 花子" + std::to_string(i);
}

// The occasions of 1,000 people over two centuries; the first four records
// are today's, of the four people with a photo, so they fill the slots.
std::string DatabaseBytes()
{
    std::string bytes;
    bytes.reserve(std::size_t(kRecords) * kDbRecordSize);
    std::string record(kDbRecordSize, ' ');
    // Each person gets 142 records, since r % 1000 goes round 142 times.
    for (int r = 0; r < kRecords; ++r) {
        const int person = r % kPeople;
        char date[16];
        // Later dates are spread by arithmetic on r: record 4 gives 1950 + 0 + 1, 1 + 28 % 12 and
        // 1 + 52 % 28, so 1951/05/25. The day stays within 1 to 28, which is valid in every month.
        if (r < 4)
            std::snprintf(date, sizeof date, "2026/12/18");
        else
            std::snprintf(date, sizeof date, "%04d/%02d/%02d", 1950 + (r / kPeople) % 190 + r % 3,
                1 + (r * 7) % 12, 1 + (r * 13) % 28);
        // One buffer is reused for every record, so each pass has to write all six fields again.
        // The text fields start at bytes 0, 12, 32 and 52, followed by a 16-bit number at 64 and a
        // 32-bit one at 66.
        EncodeField(date, record.data(), 12);
        EncodeField(PersonName(person), record.data() + 12, 20);
        EncodeField(kLabels[r % 7], record.data() + 32, 20);
        EncodeField(std::to_string(r % 100), record.data() + 52, 12);
        PutInt16(record.data() + 64, std::int16_t(1 + r % 20));
        PutInt32(record.data() + 66, r);
        bytes += record;
    }
    return bytes;
}

QImage CameraPhoto(int i)
{
    QImage image(kCameraSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kCameraSize.width(), kCameraSize.height());
    // Steps of 80 degrees give the four photos starting hues of 0, 80, 160 and 240, so no two
    // files are alike.
    gradient.setColorAt(0, QColor::fromHsv(i * 80 % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((i * 80 + 120) % 360, 120, 90));
    painter.fillRect(image.rect(), gradient);
    // Detail all over, so that the file is as heavy as a camera's.
    for (int y = 0; y < kCameraSize.height(); y += 40) {
        for (int x = 0; x < kCameraSize.width(); x += 40)
            painter.fillRect(x, y, 20, 20, QColor::fromHsv((x + y + i * 50) % 360, 200, 200));
    }
    return image;
}

// Built on the first call and handed back afterwards. The benchmarks call it ahead of their timed
// loops, so the costly set-up stays out of the measured times.
Fixture& TheFixture()
{
    static std::unique_ptr<Fixture> fixture;
    if (fixture)
        return *fixture;
    fixture = std::make_unique<Fixture>();
    Fixture& f = *fixture;
    f.home = f.dir.path().toStdString() + "/";
    g_data = DataFolderAt(f.home);
    // Without a fixed day, the four records dated 2026/12/18 would count as today's only on that
    // date.
    SetTodayForTesting(kToday);
    SetPauseScale(0);
    MakeFolderPath(g_data.cabinet);
    f.session.folder = g_data;
    MakeFolderPath(f.session.folder.photos);
    WriteFileAtomic(DbFilePath(g_data), DatabaseBytes());
    // The window lists the session's occasions, as start-up loads them.
    f.session.anniversaries.tableOnDemand = true;
    // A failed load is only reported on stderr; the benchmarks still run, so check for this
    // message before relying on the figures.
    if (!LoadAnniversaryDb(DbFilePath(g_data), &f.session.anniversaries).ok())
        std::fprintf(stderr, "upcoming_uibench: the database did not load\n");
    std::vector<PhotoEntry> links;
    // Photo i is linked to the name of person i, and records 0 to 3 belong to persons 0 to 3.
    for (int i = 0; i < 4; ++i) {
        const std::string file = "camera" + std::to_string(i) + ".jpg";
        const QString path = QString::fromStdString(f.session.folder.photos + file);
        CameraPhoto(i).save(path, "JPG", 90);
        f.photoPaths.push_back(path);
        links.push_back({file, PersonName(i)});
    }
    WritePhotoLinks(PhotoLinkFilePath(g_data), links);
    WriteJpegFile(
        f.session.folder.photos + kPlaceholderPhotoFile, PictureStore::PlaceholderPhoto());
    return f;
}

void BM_PlainReadOfTheDatabase(benchmark::State& state)
{
    TheFixture();
    for (auto _ : state) {
        // Declared inside the loop, so every iteration also pays for allocating the buffer.
        std::string bytes;
        ReadWholeFile(DbFilePath(g_data), &bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_PlainReadOfTheDatabase)->Unit(benchmark::kMillisecond);

void BM_BuildUpcomingList(benchmark::State& state)
{
    Fixture& f = TheFixture();
    // Constructed once outside the loop, so only rebuilding the list is timed.
    UpcomingWindow window(f.session);
    for (auto _ : state) {
        window.BuildUpcomingList();
        benchmark::DoNotOptimize(window.EntryCount());
    }
    // Reports the list's length beside the time, which shows whether the list was really filled.
    state.counters["entries"] = window.EntryCount();
}
BENCHMARK(BM_BuildUpcomingList)->Unit(benchmark::kMillisecond);

void BM_DecodeFourPhotosScaled(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        for (const QString& path : f.photoPaths) {
            QImageReader reader(path);
            // Works out as 60 * 4 / 3 = 80 by 60, the 4:3 shape of the camera photos. Multiplying
            // first matters, as 4 / 3 alone is 1 in integers. The size must be set before read()
            // for the decoder to make use of it.
            reader.setScaledSize(QSize(kSlotHeightPx * 4 / 3, kSlotHeightPx));
            QImage image = reader.read();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(BM_DecodeFourPhotosScaled)->Unit(benchmark::kMillisecond);

void BM_OpenWindowWithFourPhotos(benchmark::State& state)
{
    Fixture& f = TheFixture();
    UpcomingWindow window(f.session);
    // The list is built before timing starts, so the loop measures opening alone.
    window.BuildUpcomingList();
    for (auto _ : state) {
        window.OpenWindow();
        // Hidden again so that the next iteration opens a window that is not already showing; the
        // hiding is part of the measured time.
        window.hide();
    }
}
BENCHMARK(BM_OpenWindowWithFourPhotos)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // Offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
