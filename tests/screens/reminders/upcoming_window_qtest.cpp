/*
 * Runs the upcoming events window against real files in a temporary folder, with today fixed, and
 * checks its list, paging, photos, banner and ways of closing. A test first writes the occasions,
 * and the photo links where it needs them, then calls Open(), which builds the list and shows the
 * window; calling OpenWindow() alone shows the same list again from its first entry. init() gives
 * each test its own folder, session and window, and cleanup() takes down the window before the
 * folder. Slots and entries are counted from 1, grid rows and columns from 0.
 */
#include "screens/reminders/upcoming_window.h"

#include "core/clock_testing.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "store/anniversary_db.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "store/photo_links.h"
#include "store/record_file.h"
#include "support/box_recorder.h"
#include "support/db_file.h"
#include "ui/grid_view.h"
#include "ui/fonts.h"
#include "ui/pause.h"
#include "ui/photo_file.h"
#include "ui/picture_store.h"
#include "ui/session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace memoran;
using memoran::test::BoxRecorder;

namespace {

// A Friday, 14 days before 2027/01/01, so the range of the list crosses the end of the year.
constexpr Ymd kToday {std::chrono::year {2026}, std::chrono::month {12}, std::chrono::day {18}};
// 900 twips.
constexpr int kPhotoHeightPx = 60;
// Searched for inside the message of a photo that can't be read, so the text around it may vary.
const char kPhotoLocation[] = "顔写真読込 :  1227  ";

using Entry = memoran::test::DbFileEntry;

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps CR LF and the encoded bytes as given on each platform. The stream closes
    // on return, so the file is complete before anything loads it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string LinkBytes(const std::vector<PhotoEntry>& links)
{
    // A record is a file name field of 60 bytes, a person's name field of 20 and CR LF. Records
    // keep the order of `links`, which decides the case with two links for one name.
    std::string bytes;
    for (const PhotoEntry& link : links)
        bytes += EncodeField(link.fileName, 60) + EncodeField(link.name, 20) + "\r\n";
    return bytes;
}

std::uint32_t Crc32(const std::string& bytes)
{
    // The checksum PNG uses: start with all ones, take the bits lowest first, invert at the end. A
    // decoder may reject a chunk whose checksum is wrong before it looks at the size in the
    // header.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian32(std::uint32_t value)
{
    // PNG numbers are stored highest byte first whatever the host's order: 20000 is 0x4E20 and
    // becomes 00 00 4E 20.
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string PngChunk(const std::string& type, const std::string& data)
{
    // The length counts the data alone, while the checksum covers type and data but not the
    // length. An IHDR with 13 bytes of data makes a chunk of 4 + 4 + 13 + 4 = 25 bytes.
    return BigEndian32(std::uint32_t(data.size())) + type + data + BigEndian32(Crc32(type + data));
}

// A PNG whose header says 20,000 × 20,000 pixels, 8-bit grey.
std::string HugePngHeader()
{
    // After width and height come bit depth 8, colour type 0 for grey, and zeros for compression,
    // filter and interlace: 13 bytes in all.
    const std::string ihdr = BigEndian32(20000) + BigEndian32(20000) + std::string {8, 0, 0, 0, 0};
    // There is no IDAT chunk, so a file of 8 + 25 + 12 = 45 bytes claims 400 million pixels.
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IEND", "");
}

QColor CentreColour(const QLabel* label)
{
    // Reads the pixmap as scaled for the label; the middle stays clear of edges that scaling may
    // have blended.
    const QImage image = label->pixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool Near(const QColor& a, const QColor& b, int tolerance = 40)
{
    // Each channel may differ by up to `tolerance`, since JPEG and scaling shift colours a little.
    // Pure red and pure blue still differ by 255 in two channels.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Moves the pointer over `widget` through its window, as a real move comes.
void HoverOver(QWidget* widget, QPoint local)
{
    QWidget* window = widget->window();
    if (!QTest::qWaitForWindowExposed(window))
        QFAIL("the window is not shown");
    // The move goes to the native window, so Qt itself works out which widget is entered and which
    // is left. Sending it to the widget would not test the leaving.
    QTest::mouseMove(window->windowHandle(), widget->mapTo(window, local));
}

void HoverOver(QWidget* widget)
{
    HoverOver(widget, widget->rect().center());
}

} // namespace

class UpcomingWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetUpFonts(); }
    void init();
    void cleanup();

    void buildsFromTheFilesOnOpening();
    void birthdayShowsTheAgeReached();
    void savedTextsShowAsTheFileHoldsThem();
    void threeEntriesFillThreeSlots();
    void stepping_data();
    void stepping();
    void reopeningStartsAtTheFirstEntry();
    void keysAndWheelStep_data();
    void keysAndWheelStep();
    void heldButtonGoesOnStepping();
    void escapeAndEnterClose_data();
    void escapeAndEnterClose();
    void minimisedWindowComesBack();
    void photos_data();
    void photos();
    void brokenPhotoReportedOnceSlotsAfterStillFilled();
    void noEntriesShowsTheBannerAndHides();
    void backButtonHidesWithAnyButton_data();
    void backButtonHidesWithAnyButton();
    void backButtonBoldWhileHovered();
    void placedBesideTheFrame();

private:
    // Ends in a slash, as m_home does, so a file name can be appended directly.
    std::string Photos() const { return m_home + "顔写真書庫/"; }
    // The file, and the session's occasions loaded from it as a start loads them.
    void WriteDb(const std::vector<Entry>& entries)
    {
        // File and session have to agree, so both are set here, and this must run before Open(). A
        // failed check returns from this helper alone and not from the test.
        WriteBytes(DbFilePath(m_session->folder), memoran::test::DbFileBytes(entries));
        QVERIFY(LoadAnniversaryDb(DbFilePath(m_session->folder), &m_session->anniversaries).ok());
    }
    void WriteLinks(const std::vector<PhotoEntry>& links)
    {
        // Just the file is written and nothing in the session changes, so a photo that shows up
        // was found through the file.
        WriteBytes(PhotoLinkFilePath(m_session->folder), LinkBytes(links));
    }
    void DrawPhoto(const std::string& file, QSize size, const QColor& colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        // Qt takes the format from the suffix: a .jpg is stored with loss, a .png exactly.
        QVERIFY(image.save(QString::fromStdString(Photos() + file)));
    }
    // n entries, one a day from today, named 人1 .. 人n.
    std::vector<Entry> Daily(int n)
    {
        // The day is simply 18 + i, so n may be at most 14: the last entry is then 2026/12/31,
        // still inside the 14 days.
        std::vector<Entry> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back({"2026/12/" + std::to_string(18 + i), "人" + std::to_string(i + 1),
                "行事" + std::to_string(i + 1)});
        return entries;
    }
    void Open()
    {
        // If building fails, this returns before the window is opened, and the test's own checks
        // then run on a window that was not shown.
        QVERIFY(m_window->BuildUpcomingList().ok());
        m_window->OpenWindow();
    }
    std::string SlotText(int slot, int row, int col)
    {
        // A slot takes three grid rows: days left and date, then the name, then the event. Slot 4,
        // row 2 is grid row 3 * 3 + 2 = 11.
        return std::string(m_window->SlotsGrid().Text(3 * (slot - 1) + row, col));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::string m_home;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<UpcomingWindow> m_window;
    // What a slot shows when it falls back to the placeholder, worked out in init() at the height
    // of a slot's photo.
    QColor m_placeholderCentre;
    int m_placeholderWidth = 0;
};

void UpcomingWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_home = m_dir->path().toStdString() + "/";
    // The days left and the range are counted from today, so the date is fixed before a list is
    // built.
    SetTodayForTesting(kToday);
    SetPauseScale(0);
    ClearPauseLog();
    m_session = std::make_unique<Session>();
    m_session->folder = DataFolderAt(m_home);
    MakeFolderPath(m_session->folder.cabinet);
    // The folder has to exist before the placeholder, or a test's own photo, can be saved into it.
    MakeFolderPath(Photos());
    const QImage placeholder = PictureStore::PlaceholderPhoto();
    QVERIFY(WriteJpegFile(Photos() + kPlaceholderPhotoFile, placeholder).ok());
    // The height is fixed at 60 pixels and the width follows the picture's proportions.
    m_placeholderWidth
        = qRound(double(kPhotoHeightPx) * placeholder.width() / placeholder.height());
    // The expected colour comes from the picture before JPEG compression; the tolerance in Near()
    // takes up the difference from the file.
    const QImage small = placeholder.scaled(m_placeholderWidth, kPhotoHeightPx);
    m_placeholderCentre = small.pixelColor(small.width() / 2, small.height() / 2);
    m_window = std::make_unique<UpcomingWindow>(*m_session);
}

void UpcomingWindowTest::cleanup()
{
    // The window goes while its session and files still exist. The fixed date is then lifted, and
    // the folder is deleted last.
    m_window.reset();
    SetTodayForTesting(std::nullopt);
    m_dir.reset();
}

void UpcomingWindowTest::buildsFromTheFilesOnOpening()
{
    // Written out of date order. Yesterday and 2027/01/02, 15 days ahead, fall outside; today and
    // 2027/01/01, 13 + 1 = 14 days ahead, are both inside, so the range includes its two ends.
    WriteDb({{"2026/12/17", "昨日の人", "誕生日"}, {"2027/01/02", "遠い人", "誕生日"},
        {"2027/01/01", "山田花子", "紙婚式"}, {"2026/12/18", "山田太郎", "還暦"}});
    Open();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->windowTitle(), QString::fromUtf8("直近のイベント"));
    QCOMPARE(m_window->EntryCount(), 2);
    QCOMPARE(m_window->RangeLabel(1)->text(), QString::fromUtf8("2026年12月18日"));
    QCOMPARE(m_window->RangeLabel(2)->text(), QString::fromUtf8("2027年01月01日"));
    QCOMPARE(m_window->RangeLabel(3)->text(), QString::fromUtf8("(14日間の記念日)"));
    QCOMPARE(SlotText(1, 0, 0), std::string("あと 0日"));
    // The 六曜 after the weekday: 旧暦 11月10日 is 友引, 11月24日 仏滅.
    QCOMPARE(SlotText(1, 0, 1), std::string("2026/12/18 金曜日 友引"));
    QCOMPARE(SlotText(1, 1, 1), std::string("山田太郎"));
    QCOMPARE(SlotText(1, 2, 1), std::string("還暦"));
    QCOMPARE(SlotText(2, 0, 0), std::string("あと 14日"));
    QCOMPARE(SlotText(2, 0, 1), std::string("2027/01/01 金曜日 仏滅"));
    QCOMPARE(SlotText(2, 1, 1), std::string("山田花子"));
    QCOMPARE(SlotText(2, 2, 1), std::string("紙婚式"));
    // First and last entry on show, each over the total.
    QCOMPARE(m_window->PageLabel()->text(), QString::fromUtf8("1/2 ～2/2"));

    // "六曜を表示する" off: the date and the weekday alone.
    m_session->displayOptions.showRokuyo = false;
    // The changed option is checked after a full hide, build and open, not on the list already on
    // screen.
    m_window->hide();
    Open();
    QCOMPARE(SlotText(1, 0, 1), std::string("2026/12/18 金曜日"));
    QCOMPARE(SlotText(2, 0, 1), std::string("2027/01/01 金曜日"));
}

// The years reached are added to a birthday's text, while the wedding anniversary keeps its text
// as it is, although both records hold the same 10 years.
void UpcomingWindowTest::birthdayShowsTheAgeReached()
{
    // Every record of the fixture has 10 elapsed years.
    WriteDb({{"2026/12/20", "山田太郎", "誕生日"}, {"2026/12/21", "山田花子", "錫婚式"}});
    Open();
    QCOMPARE(SlotText(1, 1, 1), std::string("山田太郎"));
    QCOMPARE(SlotText(1, 2, 1), std::string("誕生日 10歳"));
    QCOMPARE(SlotText(2, 2, 1), std::string("錫婚式"));
}

void UpcomingWindowTest::savedTextsShowAsTheFileHoldsThem()
{
    // A save leaves the session with the whole texts; the file cuts them to
    // 20 bytes, and the photo is linked by the name as the file has it.
    const std::string name = "田中家と鈴木家の皆様御一同";
    const std::string label = "ブルースターサファイア婚式記念";
    const std::string cutName = "田中家と鈴木家の皆様";
    const std::string cutLabel = "ブルースターサファイ";
    MasterData& master = m_session->master;
    // The table is set up before row 1 is filled in. The event text goes into the category column.
    SetUpMasterTable(&master.table);
    master.table.SetText(1, kMasterColCategory, label);
    master.table.SetText(1, kMasterColName, name);
    master.table.SetText(1, kMasterColDate, "2026/12/20");
    master.table.SetText(1, kMasterColFrequency, "単独");
    master.table.SetText(1, kMasterColIconNumber, "1");
    // Saving also updates the session's anniversaries, which the first pass below uses without
    // loading the file.
    QVERIFY(
        WriteAnniversaryDb(DbFilePath(m_session->folder), master, &m_session->anniversaries).ok());
    // The link file's name field is 20 bytes too: it holds the cut name.
    WriteLinks({{"cut.jpg", cutName}});
    DrawPhoto("cut.jpg", {400, 300}, Qt::red);

    // The first pass shows what the save left in the session, the second what comes back from the
    // file. Both must give the same cut texts and find the photo.
    for (const char* when : {"after the save", "after a restart"}) {
        if (std::string(when) == "after a restart")
            QVERIFY(
                LoadAnniversaryDb(DbFilePath(m_session->folder), &m_session->anniversaries).ok());
        Open();
        QCOMPARE(m_window->EntryCount(), 1);
        QCOMPARE(SlotText(1, 0, 0), std::string("あと 2日"));
        QCOMPARE(SlotText(1, 1, 1), cutName);
        QCOMPARE(SlotText(1, 2, 1), cutLabel);
        QVERIFY2(Near(CentreColour(m_window->Photo(1)), Qt::red), when);
        m_window->hide();
    }
}

// With fewer entries than the four slots, the spare slot has empty texts and a hidden photo, and
// neither step button moves the list.
void UpcomingWindowTest::threeEntriesFillThreeSlots()
{
    WriteDb(Daily(3));
    Open();
    for (int slot = 1; slot <= 3; ++slot) {
        QCOMPARE(SlotText(slot, 1, 1), "人" + std::to_string(slot));
        QVERIFY(m_window->Photo(slot)->isVisible());
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            QCOMPARE(SlotText(4, row, col), std::string());
    }
    QVERIFY(!m_window->Photo(4)->isVisible());
    QCOMPARE(m_window->PageLabel()->text(), QString::fromUtf8("1/3 ～3/3"));
    QTest::mouseClick(m_window->StepForwardButton(), Qt::LeftButton);
    QCOMPARE(m_window->FirstShown(), 1);
    QTest::mouseClick(m_window->StepBackButton(), Qt::LeftButton);
    QCOMPARE(m_window->FirstShown(), 1);
    QCOMPARE(m_window->PageLabel()->text(), QString::fromUtf8("1/3 ～3/3"));
    QCOMPARE(SlotText(1, 1, 1), std::string("人1"));
}

// Six entries in four slots let the first one shown run from 1 to 6 - 4 + 1 = 3. So "ffb" goes 1,
// 2, 3, 2, and steps past either end are ignored.
void UpcomingWindowTest::stepping_data()
{
    QTest::addColumn<QString>("presses"); // f forward, b back
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("page");
    QTest::newRow("forward once") << "f" << 2 << "2/6 ～5/6";
    QTest::newRow("forward twice shows 3 to 6") << "ff" << 3 << "3/6 ～6/6";
    QTest::newRow("a third press changes nothing") << "fff" << 3 << "3/6 ～6/6";
    QTest::newRow("back from 1 changes nothing") << "b" << 1 << "1/6 ～4/6";
    QTest::newRow("forward twice, back once") << "ffb" << 2 << "2/6 ～5/6";
}

void UpcomingWindowTest::stepping()
{
    QFETCH(QString, presses);
    QFETCH(int, first);
    QFETCH(QString, page);
    WriteDb(Daily(6));
    Open();
    QCOMPARE(m_window->PageLabel()->text(), QString::fromUtf8("1/6 ～4/6"));
    for (QChar press : presses) {
        QTest::mouseClick(press == 'f' ? m_window->StepForwardButton() : m_window->StepBackButton(),
            Qt::LeftButton);
    }
    QCOMPARE(m_window->FirstShown(), first);
    QCOMPARE(m_window->PageLabel()->text(), page);
    for (int slot = 1; slot <= 4; ++slot) {
        // Slot 1 holds entry `first`. Entry 1 is today, so entry k is k - 1 days away: with first
        // = 3, slot 4 shows entry 6 and five days.
        const int entry = first + slot - 1;
        QCOMPARE(SlotText(slot, 0, 0), "あと " + std::to_string(entry - 1) + "日");
        QCOMPARE(SlotText(slot, 1, 1), "人" + std::to_string(entry));
        QCOMPARE(SlotText(slot, 2, 1), "行事" + std::to_string(entry));
    }
}

void UpcomingWindowTest::reopeningStartsAtTheFirstEntry()
{
    WriteDb(Daily(6));
    Open();
    QTest::mouseClick(m_window->StepForwardButton(), Qt::LeftButton);
    QTest::mouseClick(m_window->StepForwardButton(), Qt::LeftButton);
    // A press without a release is enough to close the window.
    QTest::mousePress(m_window->BackButton(), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    // Hiding keeps the list; only opening starts it again.
    QCOMPARE(m_window->FirstShown(), 3);
    // Opened without building again: the entries are the same ones and just the position goes
    // back.
    m_window->OpenWindow();
    QCOMPARE(m_window->FirstShown(), 1);
    QCOMPARE(m_window->PageLabel()->text(), QString::fromUtf8("1/6 ～4/6"));
    QCOMPARE(SlotText(1, 1, 1), std::string("人1"));
    QCOMPARE(SlotText(4, 1, 1), std::string("人4"));
    // One step has to lead to 2. Had the display alone been reset, the step would go on from the
    // old position 3.
    QTest::mouseClick(m_window->StepForwardButton(), Qt::LeftButton);
    QCOMPARE(m_window->FirstShown(), 2);
    QCOMPARE(SlotText(1, 1, 1), std::string("人2"));
}

// Many entries are paged by the keys and the wheel too, one entry a press or
// a notch, four with PageUp and PageDown.
void UpcomingWindowTest::keysAndWheelStep_data()
{
    // d Down, u Up, D PageDown, U PageUp; w wheel towards the user a notch,
    // W away; h half a notch towards the user.
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("first");
    QTest::newRow("down") << "d" << 2;
    QTest::newRow("down twice, up once") << "ddu" << 2;
    QTest::newRow("up from the first") << "u" << 1;
    QTest::newRow("page down") << "D" << 5;
    // Goes 1, 5, 9 and back to 5.
    QTest::newRow("page down twice, page up") << "DDU" << 5;
    // With 14 entries the last full view starts at 14 - 4 + 1 = 11, so the presses give 5, 9, 11
    // and 11.
    QTest::newRow("page down stops at the last four") << "DDDD" << 11;
    // From 2, four back would be -2, which is held at 1.
    QTest::newRow("page up stops at the first") << "dU" << 1;
    QTest::newRow("wheel a notch") << "w" << 2;
    QTest::newRow("wheel three notches, one back") << "wwwW" << 3;
    QTest::newRow("half a notch does nothing") << "h" << 1;
    // Two turns of 60 add up to the 120 of a notch, so the remainder of a small turn has to be
    // kept between events.
    QTest::newRow("two halves are a notch") << "hh" << 2;
}

void UpcomingWindowTest::keysAndWheelStep()
{
    QFETCH(QString, input);
    QFETCH(int, first);
    WriteDb(Daily(14));
    Open();
    for (QChar c : input) {
        const char key = char(c.unicode());
        if (key == 'w' || key == 'W' || key == 'h') {
            // Qt counts 120 for a notch, negative towards the user, so turning towards the user
            // moves down the list.
            const int delta = key == 'w' ? -120 : key == 'W' ? 120 : -60;
            // Over the slots, where most of the window is.
            QWidget* target = m_window->SlotsView()->viewport();
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            // Delivered before the call returns, so the next input sees the new position. The
            // event is not taken over and may live on the stack.
            QApplication::sendEvent(target, &wheel);
            continue;
        }
        const Qt::Key qtKey = key == 'd' ? Qt::Key_Down
            : key == 'u'                 ? Qt::Key_Up
            : key == 'D'                 ? Qt::Key_PageDown
                                         : Qt::Key_PageUp;
        QTest::keyClick(m_window.get(), qtKey);
    }
    QCOMPARE(m_window->FirstShown(), first);
    QCOMPARE(SlotText(1, 1, 1), "人" + std::to_string(first));
    // Paging keys must not close the window as Esc and Enter do.
    QVERIFY(m_window->isVisible());
}

void UpcomingWindowTest::heldButtonGoesOnStepping()
{
    WriteDb(Daily(14));
    Open();
    QTest::mouseClick(m_window->StepForwardButton(), Qt::LeftButton);
    QCOMPARE(m_window->FirstShown(), 2);
    // Held well past the repeat's start, it steps on by itself.
    QTest::mousePress(m_window->StepForwardButton(), Qt::LeftButton);
    // Polls while the event loop runs the button's repeat. With 14 entries the position can go up
    // to 11, so reaching 5 leaves room to see whether stepping stops.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->FirstShown() >= 5, 10000);
    QTest::mouseRelease(m_window->StepForwardButton(), Qt::LeftButton);
    const int stopped = m_window->FirstShown();
    // Time enough for further repeats to show up if the release had not ended them.
    QTest::qWait(300);
    QCOMPARE(m_window->FirstShown(), stopped);
}

void UpcomingWindowTest::escapeAndEnterClose_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    // Qt has separate codes for the main Enter key and the one on the keypad, so both are tried.
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void UpcomingWindowTest::escapeAndEnterClose()
{
    QFETCH(int, key);
    WriteDb(Daily(6));
    Open();
    QTest::keyClick(m_window.get(), Qt::Key(key));
    QVERIFY(!m_window->isVisible());
}

void UpcomingWindowTest::minimisedWindowComesBack()
{
    WriteDb(Daily(6));
    Open();
    m_window->showMinimized();
    QTRY_VERIFY(m_window->windowState() & Qt::WindowMinimized);
    // Showing a minimised window again does not by itself restore it, so opening has to clear that
    // state. Qt counts a minimised window as visible, which is why the state is checked as well.
    m_window->OpenWindow();
    QVERIFY(!(m_window->windowState() & Qt::WindowMinimized));
    QVERIFY(m_window->isVisible());
}

void UpcomingWindowTest::photos_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("width"); // 0: the placeholder's
    QTest::addColumn<QColor>("centre"); // invalid: the placeholder's
    QTest::addColumn<bool>("reported");
    // Widths follow from the height of 60: 400 x 300 gives 80, 300 x 400 gives 45 and 400 x 200
    // gives 120.
    QTest::newRow("JPEG 4:3") << "jpeg" << 80 << QColor(255, 0, 0) << false;
    QTest::newRow("PNG 3:4") << "png" << 45 << QColor(0, 0, 255) << false;
    QTest::newRow("wide PNG 2:1") << "wide" << 120 << QColor(0, 160, 0) << false;
    QTest::newRow("first of two links") << "two links" << 80 << QColor(255, 0, 0) << false;
    // From here on the placeholder is expected. A link that is absent or leads to no usable file
    // passes silently; a file that is there but can't be read as a picture is reported.
    QTest::newRow("unlinked name") << "unlinked" << 0 << QColor() << false;
    QTest::newRow("linked file missing") << "missing" << 0 << QColor() << false;
    QTest::newRow("link names a folder") << "folder" << 0 << QColor() << false;
    QTest::newRow("link leads out of the folder") << "outside" << 0 << QColor() << false;
    QTest::newRow("not a picture") << "text" << 0 << QColor() << true;
    QTest::newRow("truncated PNG") << "truncated" << 0 << QColor() << true;
    QTest::newRow("20000 x 20000 PNG") << "huge" << 0 << QColor() << true;
}

void UpcomingWindowTest::photos()
{
    QFETCH(QString, setUp);
    QFETCH(int, width);
    QFETCH(QColor, centre);
    QFETCH(bool, reported);
    WriteDb({{"2026/12/20", "山田太郎", "誕生日"}});
    // The link used unless a case replaces it. "missing" has no branch below: the link stands and
    // no file is made.
    std::vector<PhotoEntry> links = {{"photo.jpg", "山田太郎"}};
    if (setUp == "jpeg") {
        DrawPhoto("photo.jpg", {400, 300}, Qt::red);
    } else if (setUp == "png") {
        links = {{"photo.png", "山田太郎"}};
        DrawPhoto("photo.png", {300, 400}, Qt::blue);
    } else if (setUp == "wide") {
        links = {{"photo.png", "山田太郎"}};
        DrawPhoto("photo.png", {400, 200}, QColor(0, 160, 0));
    } else if (setUp == "two links") {
        // The two pictures differ in colour and shape, so width and centre both tell which link
        // was taken.
        links = {{"first.jpg", "山田太郎"}, {"second.png", "山田太郎"}};
        DrawPhoto("first.jpg", {400, 300}, Qt::red);
        DrawPhoto("second.png", {300, 400}, Qt::blue);
    } else if (setUp == "unlinked") {
        // The picture exists but belongs to another name, so it must not appear.
        links = {{"photo.jpg", "山田花子"}};
        DrawPhoto("photo.jpg", {400, 300}, Qt::red);
    } else if (setUp == "folder") {
        QVERIFY(QDir().mkpath(QString::fromStdString(Photos() + "photo.jpg")));
    } else if (setUp == "outside") {
        // A readable red picture does lie where this link leads, one level above the photo folder.
        // Following the link would show it in place of the placeholder.
        links = {{"../photo.jpg", "山田太郎"}};
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(QString::fromStdString(m_home + "photo.jpg")));
    } else if (setUp == "text") {
        WriteBytes(Photos() + "photo.jpg", "これは写真ではありません。");
    } else if (setUp == "truncated") {
        links = {{"photo.png", "山田太郎"}};
        QImage image(300, 400, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            // This uneven pattern compresses badly, so the file is large. Cut to a third, it still
            // has its whole header but lacks part of the pixels.
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
        }
        const QString path = QString::fromStdString(Photos() + "photo.png");
        QVERIFY(image.save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() / 3));
    } else if (setUp == "huge") {
        links = {{"photo.png", "山田太郎"}};
        WriteBytes(Photos() + "photo.png", HugePngHeader());
    }
    WriteLinks(links);

    // The box comes up inside Open(), so the recorder and its answer have to be in place before
    // it.
    BoxRecorder boxes;
    if (reported)
        boxes.Answer(kAnswerOk);
    Open();
    QLabel* photo = m_window->Photo(1);
    QVERIFY(photo->isVisible());
    QCOMPARE(photo->height(), kPhotoHeightPx);
    QCOMPARE(photo->width(), width ? width : m_placeholderWidth);
    const QColor shown = CentreColour(photo);
    QVERIFY2(
        Near(shown, centre.isValid() ? centre : m_placeholderCentre), qPrintable(shown.name()));
    // A case without a report must raise no box at all, not just a different one.
    QCOMPARE(int(boxes.Requests().size()), reported ? 1 : 0);
    if (reported) {
        QVERIFY(boxes.Single().text.find(kPhotoLocation) != std::string::npos);
        QVERIFY(boxes.Single().text.find("481") != std::string::npos);
    }
}

void UpcomingWindowTest::brokenPhotoReportedOnceSlotsAfterStillFilled()
{
    WriteDb(Daily(6));
    // Entries 1 and 3 link to the same broken file and both are on the first view, yet one box is
    // expected. Slots 2 and 4 show that filling goes on after the failure.
    WriteLinks({{"broken.jpg", "人1"}, {"red.jpg", "人2"}, {"broken.jpg", "人3"},
        {"blue.png", "人4"}, {"blue.png", "人5"}});
    WriteBytes(Photos() + "broken.jpg", "not a picture");
    DrawPhoto("red.jpg", {400, 300}, Qt::red);
    DrawPhoto("blue.png", {300, 400}, Qt::blue);

    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    Open();
    QCOMPARE(int(boxes.Requests().size()), 1);
    QVERIFY(Near(CentreColour(m_window->Photo(1)), m_placeholderCentre));
    QVERIFY(Near(CentreColour(m_window->Photo(2)), Qt::red));
    QVERIFY(Near(CentreColour(m_window->Photo(3)), m_placeholderCentre));
    QVERIFY(Near(CentreColour(m_window->Photo(4)), Qt::blue));
    QCOMPARE(SlotText(4, 1, 1), std::string("人4"));
    // Stepping over the same broken photo asks nothing more.
    QTest::mouseClick(m_window->StepForwardButton(), Qt::LeftButton);
    QCOMPARE(int(boxes.Requests().size()), 1);
    // The view now starts at entry 2, so slot 3 holds entry 4, and entry 3 with the broken photo
    // has moved to slot 2.
    QVERIFY(Near(CentreColour(m_window->Photo(3)), Qt::blue));
    // A new opening reports it again.
    boxes.Answer(kAnswerOk);
    m_window->OpenWindow();
    QCOMPARE(int(boxes.Requests().size()), 2);
}

void UpcomingWindowTest::noEntriesShowsTheBannerAndHides()
{
    // One day too early and one day too late: the file has records, but none inside the range.
    WriteDb({{"2026/12/17", "昨日の人", "誕生日"}, {"2027/01/02", "遠い人", "誕生日"}});
    QString bannerText;
    bool bannerShown = false;
    // The banner is gone again when Open() returns, so it is read by a timer that fires during the
    // banner's wait. If that wait ran no events, bannerShown would stay false.
    QTimer::singleShot(0, this, [&] {
        bannerText = m_window->Banner()->text();
        bannerShown = m_window->Banner()->isVisible();
    });
    Open();
    QVERIFY(bannerShown);
    QCOMPARE(bannerText, QString::fromUtf8("直近のイベントは登録されていません。"));
    // The log holds the nominal 1.2 s, although the scale is 0.
    QVERIFY(std::count(PauseLog().begin(), PauseLog().end(), 1.2) == 1);
    QVERIFY(!m_window->Banner()->isVisible());
    QVERIFY(!m_window->isVisible());
}

void UpcomingWindowTest::backButtonHidesWithAnyButton_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void UpcomingWindowTest::backButtonHidesWithAnyButton()
{
    QFETCH(int, button);
    WriteDb(Daily(2));
    Open();
    QCOMPARE(m_window->BackButton()->text(), QString::fromUtf8("戻る"));
    // Press alone, with no release, for the left, right and middle buttons alike.
    QTest::mousePress(m_window->BackButton(), Qt::MouseButton(button));
    QVERIFY(!m_window->isVisible());
}

void UpcomingWindowTest::backButtonBoldWhileHovered()
{
    WriteDb(Daily(2));
    Open();
    HoverOver(m_window->BackButton());
    QVERIFY(m_window->BackButton()->font().bold());
    // Leaves the button towards another widget here and towards the bare window below; both have
    // to end the bold.
    HoverOver(m_window->SlotsFrame(), {5, 5});
    QVERIFY(!m_window->BackButton()->font().bold());
    HoverOver(m_window->BackButton());
    QVERIFY(m_window->BackButton()->font().bold());
    HoverOver(m_window.get(), {3, 3});
    QVERIFY(!m_window->BackButton()->font().bold());
}

void UpcomingWindowTest::placedBesideTheFrame()
{
    WriteDb(Daily(2));
    QWidget frame;
    frame.move(100, 50);
    frame.show();
    auto* window = new UpcomingWindow(*m_session, &frame);
    QVERIFY(window->BuildUpcomingList().ok());
    window->OpenWindow();
    // 2500 and 1500 twips.
    QCOMPARE(window->pos(), frame.pos() + QPoint(167, 100));
    QVERIFY(window->isWindow());
}

// Supplies main() with a QApplication. The class is declared in a source file, so its generated
// moc code has to be included below.
QTEST_MAIN(UpcomingWindowTest)
#include "upcoming_window_qtest.moc"
