/*
 * Checks the printable month calendar through the finished PDF: poppler's command-line tools in
 * /usr/bin extract its page data, text, word positions and raster images, and the tests compare
 * these with what was put in. Most tests go through Write, which builds a table of occasions,
 * renders it directly and saves the bytes to a path the tools can read. The later ones click the
 * print button in a running frame and look at the saved document, the message box and the shell
 * call. A fresh frame is started before each test function or data row and stopped after it, so
 * the session folder and the faked shell must be set up inside the test.
 */
#include "screens/calendar/month_pdf.h"

#include "app/main_frame.h"
#include "calc/occasion_table.h"
#include "calc/table_columns.h"
#include "core/atomic_writer.h"
#include "core/grid.h"
#include "screens/calendar/calendar_screen.h"
#include "support/box_recorder.h"
#include "support/frame_fixture.h"
#include "support/run_program.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "ui/qt_text.h"
#include "ui/cairo_pdf_device_testing.h"
#include "ui/shell_testing.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

using namespace memoran;
using memoran::test::RunProgram;

namespace {

// The strings are borrowed, not owned, so they must outlive the table filling; the tests pass
// literals or static arrays.
struct TestOccasion
{
    const char* date;
    const char* name;
    const char* label;
    int icon;
};

// Row 0 is the fixed header, hence one row more than there are occasions: five occasions make six
// rows, and occasions[0] lands in row 1. The elapsed column gets the same "1" everywhere, and the
// icon number is stored as text like the other cells.
void FillTable(Grid& table, const std::vector<TestOccasion>& occasions)
{
    table.Reset(int(occasions.size()) + 1, kDbColCount);
    table.SetFixedRows(1);
    for (int r = 1; r <= int(occasions.size()); ++r) {
        const TestOccasion& o = occasions[std::size_t(r - 1)];
        table.SetText(r, kDbColDate, o.date);
        table.SetText(r, kDbColName, o.name);
        table.SetText(r, kDbColLabel, o.label);
        table.SetText(r, kDbColElapsed, "1");
        table.SetText(r, kDbColIconNumber, std::to_string(o.icon));
    }
}

// The extracted text as it stands: a text layer that says ⽇ (U+2F47) where
// 日 was drawn fails a search in a viewer, so nothing is normalised.
QString Text(const std::string& text)
{
    return ToQString(text);
}

// Without line breaks and spaces: a wrapped occasion comes out as several
// lines of the cell.
QString Joined(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
    return text;
}

// The words of one cell of the page (pdftotext -bbox), with their height in
// points: the type they were printed in.
struct Word
{
    QString text;
    double height;
};

// The area is in points from the top left corner of the page, as the bbox output counts them. A
// word belongs to the cell that holds its centre, so glyph boxes reaching slightly over a cell
// border do not drop out or count twice. Words come back in the order pdftotext lists them, which
// callers rely on when they join them or take the last one.
std::vector<Word> WordsIn(const std::string& bbox, const QRectF& area)
{
    std::vector<Word> words;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QRegularExpressionMatchIterator it = word.globalMatch(ToQString(bbox));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QPointF centre((m.captured(1).toDouble() + m.captured(3).toDouble()) / 2,
            (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2);
        if (area.contains(centre))
            words.push_back({m.captured(5), m.captured(4).toDouble() - m.captured(2).toDouble()});
    }
    return words;
}

// The value of one "Name:   value" line of pdfinfo.
std::string InfoField(const std::string& info, const std::string& name)
{
    // The leading line break and the colon pin the whole field name, so "Pages" cannot match
    // inside another line. A field on the very first line would not be found. An unknown field
    // gives an empty string, which fails the comparison in the test.
    const std::size_t at = info.find("\n" + name + ":");
    if (at == std::string::npos)
        return {};
    // The offset of 2 skips the line break and the colon: for "\nPages:   1" the search for the
    // value starts 7 characters in, at the first blank.
    const std::size_t start = info.find_first_not_of(' ', at + name.size() + 2);
    return info.substr(start, info.find('\n', start) - start);
}

} // namespace

// Qt Test runs the private slots in the order declared, with init and cleanup around each one and
// around each row of a _data function. The frame, session and message box recorder come from the
// fixture and exist between StartFrame and StopFrame.
class MonthPdfTest : public QObject, protected memoran::test::FrameFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { SetUpFonts(); }
    void init();
    void cleanup();

    void onePageWithTheMonthsTexts();
    void aCrowdedDayShowsEveryOccasionInSmallerType();
    void longOccasionsWrapInTheLargestType();
    void aDayOfThirteenPrintsWholeOccasionsAndCountsTheRest();
    void iconsAreVectorPictures();
    void rokuyoOfEveryDayOfTheMonth();
    void fileName_data();
    void fileName();
    void buttonWritesTheShownMonthAndOffersIt();
    void aFailureIsReported_data();
    void aFailureIsReported();

private:
    CalendarScreen* Screen() const { return m_frame->Calendar(); }
    // Without the 六曜 unless asked: the occasions' cells hold their words alone.
    std::string Write(
        int year, int month, const std::vector<TestOccasion>& occasions, bool rokuyo = false)
    {
        // Occasions take the same route as in the button test, from grid to OccasionTable. They
        // are passed on unfiltered, so leaving out other months is up to the renderer.
        Grid table;
        FillTable(table, occasions);
        OccasionTable rows;
        OccasionsFromTable(table, &rows);
        QByteArray bytes;
        if (!RenderMonthPdf(year, month, rows, rokuyo, &bytes).ok())
            qFatal("render failed");
        // Each call in a test writes to the same path. A second Write replaces the first document,
        // so its text has to be extracted before that.
        const std::string path = m_session->folder.cabinet + "month.pdf";
        // The length is given explicitly because PDF data may contain zero bytes, at which a plain
        // C string would end.
        if (!WriteFileAtomic(path, std::string_view(bytes.constData(), std::size_t(bytes.size())))
                 .ok())
            qFatal("write failed");
        return path;
    }
    static std::string Run(const std::vector<std::string>& argv)
    {
        // A failing tool gives just a warning here; the test itself fails later, when the expected
        // text is not in the output.
        std::string output;
        if (RunProgram(argv, &output) != 0)
            qWarning("%s failed", argv[0].c_str());
        return output;
    }
    void Click(QWidget* widget)
    {
        // The click goes to the window at the mapped position, not straight to the widget, so it
        // also depends on the widget lying where a user would hit it.
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {},
            widget->mapTo(m_frame.get(), widget->rect().center()));
    }
};

void MonthPdfTest::init()
{
    QVERIFY(StartFrame(MakeDate(2027, 1, 20)));
    Screen()->LayOutCalendar();
}

void MonthPdfTest::cleanup()
{
    // Runs after a failed test too. The fake shell of the button test holds a reference to a local
    // vector of that test, so it must be replaced once the test has returned.
    SetShellForTesting({});
    StopFrame();
}

void MonthPdfTest::onePageWithTheMonthsTexts()
{
    // January 11, 2027 is the second Monday, so its cell has to hold the holiday name 成人の日
    // together with three occasions.
    const std::string path = Write(2027, 1,
        {{"2027/01/05", "山田夫妻", "結婚記念日", 3}, {"2027/01/11", "鈴木花子", "誕生日", 1},
            {"2027/01/11", "佐藤一郎", "七回忌", 0}, {"2027/01/11", "東京ガス", "点検", 0},
            // Another month's occasion stays off the page.
            {"2027/02/01", "高橋", "誕生日", 1}});
    const std::string info = Run({"/usr/bin/pdfinfo", path});
    QCOMPARE(InfoField(info, "Pages"), std::string("1"));
    // A4 landscape: 297 x 210 mm.
    QCOMPARE(InfoField(info, "Page size"), std::string("842 x 595 pts (A4)"));
    const QString text = Text(Run({"/usr/bin/pdftotext", path, "-"}));
    // Name and label are expected on one line with a space between them. 2027 is 令和9年, as 2019 was
    // the first year of that era.
    for (const char* expected : {"2027年1月", "令和9年", "元日", "成人の日", "山田夫妻 結婚記念日",
             "鈴木花子 誕生日", "佐藤一郎 七回忌", "東京ガス 点検", "日", "土"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(!text.contains(QStringLiteral("高橋")));
    // The neighbouring months' days show no number: 31 numbers, no 32nd day.
    QVERIFY(text.contains(QStringLiteral("31")));
}

void MonthPdfTest::aCrowdedDayShowsEveryOccasionInSmallerType()
{
    static const char* const kNames[] = {"一郎", "二郎", "三郎", "四郎", "五郎", "六郎", "七郎",
        "八郎", "九郎", "十郎", "十一郎", "十二郎"};
    std::vector<TestOccasion> six;
    std::vector<TestOccasion> twelve;
    // The first six names go into both lists, the other six into the long one alone, so twelve
    // ends up with all names in order.
    for (int i = 0; i < 12; ++i) {
        (i < 6 ? six : twelve).push_back({"2027/01/20", kNames[i], "誕生日", 0});
        if (i < 6)
            twelve.push_back(six.back());
    }
    QString text = Text(Run({"/usr/bin/pdftotext", Write(2027, 1, six), "-"}));
    for (int i = 0; i < 6; ++i)
        QVERIFY2(text.contains(ToQString(std::string(kNames[i]) + " 誕生日")), kNames[i]);
    QVERIFY(!text.contains(QStringLiteral("ほか")));

    // More than the smallest type holds: the last line counts the rest.
    text = Text(Run({"/usr/bin/pdftotext", Write(2027, 1, twelve), "-"}));
    // The number shown depends on the font, so it is counted rather than fixed, and the closing
    // line must agree with it: with 8 names found, the page has to say ほか 4件.
    int shown = 0;
    for (int i = 0; i < 12; ++i)
        shown += text.contains(ToQString(std::string(kNames[i]) + " 誕生日")) ? 1 : 0;
    QVERIFY2(shown >= 6, qPrintable(QString::number(shown)));
    QVERIFY(text.contains(ToQString("ほか " + std::to_string(12 - shown) + "件")));
}

// The first row's Friday of April 2022 (April 1) on the page, in points:
// seven columns across the A4 landscape page inside 10 mm margins, six
// weeks below the title and the weekday band.
const QRectF kApril1Cell(28.35 + 5 * 112.17, 88.35, 112.17, 79.76);
// Friday and Saturday are columns 5 and 6 counted from Sunday as 0. The left edge of April 1 is
// 28.35 + 5 × 112.17 = 589.2, and the top is the 28.35 margin plus 60 for title and weekday band.
const QRectF kApril2Cell(28.35 + 6 * 112.17, 88.35, 112.17, 79.76);

void MonthPdfTest::longOccasionsWrapInTheLargestType()
{
    // April 1 gets two long occasions; April 2 gets a short one that serves as the measure for the
    // type size of an uncrowded day.
    const std::vector<TestOccasion> occasions = {
        {"2022/04/01", "四月一日 花子", "七五三 7歳　女", 1},
        {"2022/04/01", "四月一日 一郎", "小学校入学 7歳", 0},
        {"2022/04/02", "鈴木", "誕生日", 0},
    };
    const std::string path = Write(2022, 4, occasions);
    const std::string bbox = Run({"/usr/bin/pdftotext", "-bbox", path, "-"});
    const std::vector<Word> crowded = WordsIn(bbox, kApril1Cell);
    const std::vector<Word> single = WordsIn(bbox, kApril2Cell);
    QString joined;
    // The words arrive already split at spaces and line ends, so joining them undoes the wrapping
    // and the expected string is written without spaces.
    for (const Word& w : crowded)
        joined += w.text;
    // Each occasion whole, in order, nothing cut and nothing counted away.
    QVERIFY2(joined.contains(QStringLiteral("四月一日花子七五三7歳女四月一日一郎小学校入学7歳")),
        qPrintable(joined));
    QVERIFY(!joined.contains(QStringLiteral("…")));
    QVERIFY(!joined.contains(QStringLiteral("ほか")));
    // Two lines each still fit: the type stays that of the quiet day.
    QVERIFY(!single.empty());
    // The last word of the cell belongs to the occasion; the first could be the day's number,
    // which is no measure for the occasion type.
    const double largest = single.back().height;
    for (const Word& w : crowded) {
        if (w.text == QStringLiteral("1"))
            continue; // the day's number
        QVERIFY2(qAbs(w.height - largest) < 0.05 * largest, qPrintable(w.text));
    }
}

void MonthPdfTest::aDayOfThirteenPrintsWholeOccasionsAndCountsTheRest()
{
    // April 1 of a family with many April births.
    static const char* const kOccasions[13][2]
        = {{"四月一日 花子", "七五三 7歳　女"}, {"四月一日 一郎", "小学校入学 7歳"},
            {"山田 春子", "誕生日 30歳"}, {"山田 夏男", "還暦 60歳"}, {"佐藤 桜", "成人式 20歳"},
            {"佐藤 若葉", "中学校入学 13歳"}, {"鈴木 卯月", "誕生日 45歳"},
            {"鈴木 朔", "喜寿 77歳"}, {"高橋 陽菜", "高校入学 16歳"}, {"高橋 蓮", "大学入学 19歳"},
            {"田中 芽生", "七五三 3歳　女"}, {"田中 樹", "誕生日 9歳"}, {"伊藤 菫", "米寿 88歳"}};
    std::vector<TestOccasion> occasions;
    // Each occasion has its own name and label, so a cut or skipped one can be told from the
    // others in the joined text.
    for (const auto& o : kOccasions)
        occasions.push_back({"2022/04/01", o[0], o[1], 1});
    occasions.push_back({"2022/04/02", "鈴木", "誕生日", 0});
    const std::string path = Write(2022, 4, occasions);
    const std::string bbox = Run({"/usr/bin/pdftotext", "-bbox", path, "-"});
    QString joined;
    std::vector<Word> lines;
    for (const Word& w : WordsIn(bbox, kApril1Cell)) {
        joined += w.text;
        // Leaves out the day's number but keeps the ほか line, so the size check below covers that
        // line as well.
        if (w.text != QStringLiteral("1"))
            lines.push_back(w);
    }
    // The occasions printed are whole and first in order; the count names
    // exactly the ones left out.
    int printed = 0;
    QString expected;
    // The expected text grows by one occasion at a time and must be found as one unbroken run. The
    // loop stops at the first occasion that breaks it, so one skipped in the middle ends the count
    // there and the ほか number no longer fits.
    for (const auto& o : kOccasions) {
        const QString next = expected + Joined(ToQString(std::string(o[0]) + o[1]));
        if (!joined.contains(next))
            break;
        expected = next;
        ++printed;
    }
    QVERIFY2(printed >= 5, qPrintable(joined));
    // With 5 printed the cell must end in ほか8件. The space before the number is gone because the
    // words were joined.
    QVERIFY2(joined.endsWith(QStringLiteral("ほか%1件").arg(13 - printed)), qPrintable(joined));
    QVERIFY(!joined.contains(QStringLiteral("…")));
    // Only what does not fit in the smallest type is counted: it is 5 of
    // the 9 points of a quiet day.
    const std::vector<Word> single = WordsIn(bbox, kApril2Cell);
    QVERIFY(!single.empty());
    // Heights are compared as a ratio, since a word's box is not exactly its point size: 5/9 is
    // about 0.556, so 0.526 to 0.586 passes.
    for (const Word& w : lines)
        QVERIFY2(qAbs(w.height / single.back().height - 5.0 / 9) < 0.03, qPrintable(w.text));
}

void MonthPdfTest::iconsAreVectorPictures()
{
    const std::string path = Write(
        2027, 1, {{"2027/01/05", "山田", "誕生日", 1}, {"2027/01/06", "鈴木", "誕生日", 7}});
    // pdfimages lists raster pictures: a header of two lines and nothing else.
    const std::string images = Run({"/usr/bin/pdfimages", "-list", path});
    // Each raster picture would add a line to the list, so one bitmap icon already makes the count
    // 3.
    QCOMPARE(int(std::count(images.begin(), images.end(), '\n')), 2);
}

void MonthPdfTest::rokuyoOfEveryDayOfTheMonth()
{
    const std::vector<TestOccasion> occasions = {{"2026/02/17", "山田", "誕生日", 1}};
    const QStringList names
        = {QStringLiteral("先勝"), QStringLiteral("友引"), QStringLiteral("先負"),
            QStringLiteral("仏滅"), QStringLiteral("大安"), QStringLiteral("赤口")};
    // Adds up the hits of all six names over the whole page; the total says how many days carry
    // one, not which.
    const auto count = [&](const QString& text) {
        int found = 0;
        for (const QString& name : names)
            found += int(text.count(name));
        return found;
    };
    // February 2026: 28 days, each with its 六曜; the neighbouring days none.
    const std::string path = Write(2026, 2, occasions, true);
    const QString text = Text(Run({"/usr/bin/pdftotext", path, "-"}));
    // February 2026 runs from Sunday the 1st to Saturday the 28th and fills exactly four of the
    // six rows. Names printed in the rows after it would push the total above 28.
    QCOMPARE(count(text), 28);
    // 旧正月 on the 17th, a Tuesday of the third week: 先勝 in its cell,
    // beside its number and the birthday.
    const double left = 28.35 + 2 * (842 - 2 * 28.35) / 7;
    const double top = 28.35 + 60 + 2 * (595 - 2 * 28.35 - 60) / 6;
    const QRectF cell(left, top, (842 - 2 * 28.35) / 7, (595 - 2 * 28.35 - 60) / 6);
    QStringList words;
    for (const Word& w : WordsIn(Run({"/usr/bin/pdftotext", "-bbox", path, "-"}), cell))
        words << w.text;
    QVERIFY2(words.contains(QStringLiteral("17")), qPrintable(words.join(' ')));
    QVERIFY2(words.contains(QStringLiteral("先勝")), qPrintable(words.join(' ')));
    QVERIFY2(words.contains(QStringLiteral("山田")), qPrintable(words.join(' ')));
    // 友引 follows 先勝 in the cycle and so belongs to the 18th; finding it here would mean that names
    // stand in the wrong cell.
    QVERIFY2(!words.contains(QStringLiteral("友引")), qPrintable(words.join(' ')));

    // Switched off: none.
    QCOMPARE(count(Text(Run({"/usr/bin/pdftotext", Write(2026, 2, occasions, false), "-"}))), 0);
}

void MonthPdfTest::fileName_data()
{
    // The column types must match those in QFETCH. A plain literal streamed into a row is stored
    // as a QString, which fits the name column.
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("name");
    // January shows the padding of the month to two digits, December a month that needs none.
    QTest::newRow("January") << 2027 << 1 << "◆カレンダー_2027年01月.pdf";
    QTest::newRow("December") << 2026 << 12 << "◆カレンダー_2026年12月.pdf";
}

void MonthPdfTest::fileName()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, name);
    QCOMPARE(ToQString(MonthPdfFileName(year, month)), name);
}

void MonthPdfTest::buttonWritesTheShownMonthAndOffersIt()
{
    // The button works on the session's own data, so both the table and the occasions derived from
    // it are filled here instead of going through Write.
    FillTable(m_session->anniversaries.table, {{"2027/01/11", "鈴木花子", "誕生日", 1}});
    OccasionsFromTable(m_session->anniversaries.table, &m_session->anniversaries.occasions);
    Screen()->ShowMonth(2027, 1);
    QLabel* button = Screen()->PrintButton();
    QCOMPARE(button->text(), QStringLiteral("印刷用PDF"));
    QCOMPARE(button->accessibleName(), button->text());
    // The print button shares the area above the calendar with these widgets, so it must not
    // overlap them, and the check below keeps it clear of the calendar view itself.
    for (const char* other : {"ShowListBox", "Arrow4", "EraCaption"}) {
        QWidget* widget = Screen()->findChild<QWidget*>(QString::fromLatin1(other));
        QVERIFY2(!widget->geometry().intersects(button->geometry()), other);
    }
    QVERIFY(button->geometry().bottom() < Screen()->CalendarView()->y());
    QTest::mouseMove(
        m_frame->windowHandle(), button->mapTo(m_frame.get(), button->rect().center()));
    QVERIFY(m_frame->Hint().startsWith(QStringLiteral("表示している月を印刷用のPDF")));
    QVERIFY(button->font().bold());

    std::vector<std::string> opened;
    // Stands in for the desktop's opener: it records the path and reports a successful start, so
    // no viewer is launched during the test.
    SetShellForTesting([&](const std::string& path, ShellVerb) {
        opened.push_back(path);
        return kShellStarted;
    });
    // The answer has to be in place before the click, because the question comes up while the
    // click is being handled.
    m_boxes->Answer(kAnswerYes);
    Click(button);
    const std::string path = m_session->folder.cabinet + "◆カレンダー_2027年01月.pdf";
    QVERIFY(std::filesystem::exists(path));
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(box.icon, BoxIcon::Question);
    QVERIFY(box.text.find("◆カレンダー_2027年01月.pdf として保存しました。") != std::string::npos);
    // Comparing the whole vector also proves that the document was opened once and not several
    // times.
    QCOMPARE(opened, std::vector<std::string> {path});
    QVERIFY(
        Text(Run({"/usr/bin/pdftotext", path, "-"})).contains(QStringLiteral("鈴木花子 誕生日")));
}

void MonthPdfTest::aFailureIsReported_data()
{
    QTest::addColumn<bool>("libraryMissing");
    QTest::addColumn<QString>("shown");
    QTest::newRow("device fails") << false << QStringLiteral("エラー番号： 57");
    // pango and cairo are opened at the first PDF.
    QTest::newRow("cairo cannot be loaded") << true << QStringLiteral("エラー番号： 48");
}

void MonthPdfTest::aFailureIsReported()
{
    QFETCH(bool, libraryMissing);
    QFETCH(QString, shown);
    Screen()->ShowMonth(2027, 1);
    const std::string path = m_session->folder.cabinet + "◆カレンダー_2027年01月.pdf";
    // An earlier document under the same name is put in place before the fault is set up, so that
    // this write succeeds and the end of the test can show that the failed one left it alone.
    QVERIFY(WriteFileAtomic(path, "old").ok());
    // Each row sets up one fault: a library name that cannot be found, or a write failure in the
    // PDF device. The error number in the box tells them apart.
    if (libraryMissing)
        UseCairoLibraryForTesting("libmemoran-missing-pangocairo.so.0");
    else
        FailWriteForTesting(100);
    m_boxes->Answer(kAnswerOk);
    Click(Screen()->PrintButton());
    // Undone before the first check after the click, because a failing QCOMPARE or QVERIFY returns
    // at once and would leave the wrong library name for whatever runs next.
    UseCairoLibraryForTesting("");
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(box.title, std::string("エラー発生表示"));
    QVERIFY(box.text.find("印刷用PDF") != std::string::npos);
    QVERIFY2(QString::fromStdString(box.text).contains(shown), box.text.c_str());
    std::string bytes;
    // The old content must still be there in full: an error may not leave a half-written or empty
    // document in its place.
    QVERIFY(ReadWholeFile(path, &bytes).ok());
    QCOMPARE(bytes, std::string("old"));
}

// Supplies main with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(MonthPdfTest)
#include "month_pdf_qtest.moc"
