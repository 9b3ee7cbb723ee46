/*
 * Shows the calendar screen inside a main frame and checks what a user would see after mouse, key
 * and screen changes. A typical test stores anniversaries with WriteDb, shows a month, drops the
 * pauses logged so far and then acts. The order matters: the fill works on what the session holds
 * at that moment, and the log must contain the action's own pauses alone. The session is shared
 * with the screen, so tests both set it (years, options, shown month) and read it back. What can
 * be seen only during a pause is caught by a timer armed before the click.
 */
#include "screens/calendar/calendar_screen.h"

#include "app/main_frame.h"
#include "calc/japanese_era.h"
#include "core/clock.h"
#include "core/clock_testing.h"
#include "core/dates.h"
#include "core/data_folder.h"
#include "screens/calendar/frame_shape.h"
#include "screens/calendar/month_list_panel.h"
#include "store/anniversary_db.h"
#include "support/box_recorder.h"
#include "support/frame_fixture.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "ui/pause.h"
#include "ui/picture_store.h"
#include "ui/qt_text.h"
#include "ui/session.h"

#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace memoran;
using memoran::test::BoxRecorder;

namespace {

// Twips to the pixel edge they round to, worked out here on its own.
int Px(int twips)
{
    // A pixel is 15 twips, and adding 7 before the division rounds to the nearest one: 7 twips
    // over give nothing, 8 give a pixel more. 120 becomes 127 / 15 = 8 and 555 becomes 562 / 15 =
    // 37. This holds from zero up, because integer division cuts towards zero.
    return (twips + 7) / 15;
}

QRect PxRect(int left, int top, int width, int height)
{
    // Both edges are rounded and the size is their difference, so rectangles that share an edge in
    // twips share it in pixels. The width can therefore differ from the rounded width: 1910 from
    // 5750 runs from pixel 383 to 511, which is 128, while Px(1910) is 127.
    return QRect(Px(left), Px(top), Px(left + width) - Px(left), Px(top + height) - Px(top));
}

Ymd Date(int y, int m, int d)
{
    return Ymd {
        std::chrono::year(y), std::chrono::month(unsigned(m)), std::chrono::day(unsigned(d))};
}

// One anniversary for WriteDb. The texts go into the table exactly as given, so a test can pass a
// date such as "2020/5/3" or an elapsed "03" to see how the screen writes them.
struct Entry
{
    std::string date;
    std::string name;
    std::string label;
    std::string elapsed;
    int icon;
};

// Whether the widget, as painted over what lies below it, shows pixels of the colour.
bool HasInk(QWidget* widget, const QColor& colour)
{
    // The parent is grabbed, not the widget: a label without a background of its own would
    // otherwise be painted without the cell that lies below it. The comparison is exact, so pixels
    // blended at the edge of a stroke don't count, and a single pure pixel is enough.
    const QImage shot = widget->parentWidget()->grab(widget->geometry()).toImage();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// The share of the image's pixels that are exactly the colour.
double ShareOf(const QImage& image, const QColor& colour)
{
    // The comparison gives 0 or 1, which is added up over the whole image. The product of width
    // and height is taken in qsizetype, and a null image gives 0 instead of a division by zero.
    qsizetype count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    }
    return image.isNull() ? 0 : double(count) / (qsizetype(image.width()) * image.height());
}

// The hint texts are named because hover_data expects some of them in several rows: a control
// without a hint of its own leaves the last one standing, so the row of another control names the
// same text.
const QString kHonnenHint = QStringLiteral("本年に表示を切りかえます。月の変更はありません。");
const QString kKongetsuHint = QStringLiteral("年月をリセットして今月に切りかえます。");
const QString kShowListHint
    = QStringLiteral("現在表示されているカレンダーの記念日、イベントを表示します。");

} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each test and each
// row of its _data slot, so a test starts from a new frame and not from what another left behind.
// The frame, the session and the message box recorder come from FrameFixture.
class CalendarScreenTest : public QObject, protected memoran::test::FrameFixture
{
    Q_OBJECT
private slots:
    // Runs once, before the first init, so the fonts are there when the first frame is built; the
    // tests compare font families, sizes and text widths.
    void initTestCase() { SetUpFonts(); }
    void init();
    void cleanup();

    void calendarLayout();
    void topBarControls_data();
    void topBarControls();
    void textBoxesAndColours();
    void hooksFillTheMonth();
    void eraCaption_data();
    void eraCaption();
    void arrows_data();
    void arrows();
    void pressedPictureDuringThePause_data();
    void pressedPictureDuringThePause();
    void jumps_data();
    void jumps();
    void pressOnTheGrid_data();
    void pressOnTheGrid();
    void pressOnHolidayLabel();
    void todayFrameOnNeighbouringMonthDay();
    void todayFrameLeavesTheDayReadable_data();
    void todayFrameLeavesTheDayReadable();
    void threeAnniversariesOnADay();
    void eventLinesEndWithAnEllipsis_data();
    void eventLinesEndWithAnEllipsis();
    void holidayLabelEndsWithAnEllipsis();
    void rokuyoInTheDayCells();
    void rokuyoSwitchedOff();
    void rokuyoOnlyInTheAlmanacYears();
    void kyurekiDateAsTheDaysToolTip();
    void invalidMonthLeavesEverything();
    void monthListInDateOrder();
    void banners_data();
    void banners();
    void openPanelKeepsNewTitleWithoutList();
    void unreadableDatabaseIsReported();
    void backButtonAndDrag();
    void switchingScreensHidesThePanel();
    void refreshMonthList();
    void steppingRefreshesTheOpenList_data();
    void steppingRefreshesTheOpenList();
    void unreadableOnAStepClosesTheList();
    void hover_data();
    void hover();

private:
    CalendarScreen* Screen() const { return m_frame->Calendar(); }
    template<class T = QWidget> T* Control(const QString& name) const
    {
        // The search goes through all descendants by object name and type. A widget of that name
        // but of another class than T counts as not found.
        T* widget = Screen()->findChild<T*>(name);
        // qFatal ends the whole test program, so callers use the result without a check for null.
        if (widget == nullptr)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QPoint InFrame(QWidget* widget, QPoint local) const
    {
        // Mouse events are sent to the frame's window, so a point inside a widget has to be
        // expressed in the frame's coordinates first.
        return widget->mapTo(m_frame.get(), local);
    }
    void Click(QWidget* widget, QPoint local)
    {
        // The event goes to the window and Qt finds the widget under the point, as for a real
        // mouse. A control that is hidden or covered by another, for example by the open month
        // list, would not receive it.
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {}, InFrame(widget, local));
    }
    void Click(QWidget* widget) { Click(widget, widget->rect().center()); }
    void Press(QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        // Press and release are sent to the same point. The button can be chosen because some
        // controls react to the right one too and the calendar grid does not.
        QTest::mousePress(m_frame->windowHandle(), button, {}, InFrame(widget, local));
        QTest::mouseRelease(m_frame->windowHandle(), button, {}, InFrame(widget, local));
    }
    void HoverOver(QWidget* widget, QPoint local)
    {
        // Moved through the window, the pointer makes Qt deal out the enter, leave and move events
        // itself, so the control that is left hears of it as well as the one that is reached.
        QTest::mouseMove(m_frame->windowHandle(), InFrame(widget, local));
    }
    void HoverOver(QWidget* widget) { HoverOver(widget, widget->rect().center()); }
    // A point of the calendar grid, in twips from its first cell.
    QPoint GridPoint(int left, int top) const { return {Px(left), Px(top)}; }
    // The cells are drawn in the viewport, and visualRect, the day labels and the frames are
    // measured in its coordinates, so grid points are too.
    QWidget* Cells() const { return Screen()->CalendarView()->viewport(); }
    // Day cell n's number row and two event lines, as the view lays them out.
    QRect CellRect(int n) const
    {
        // The session's map gives the grid row and column of a day's number. Weeks are four grid
        // rows apart, starting at row 3, and weekdays two columns apart: cell 17 is week 3,
        // Tuesday, so row 3 + 2 * 4 = 11 and column 5.
        GridView* view = Screen()->CalendarView();
        const GridModel* model = view->Model();
        const CellPos pos = m_session->dayCellMap[n];
        QRect rect;
        // The model translates grid rows and columns, which count the fixed ones, into those of
        // the view. The union starts from a null rectangle, which adds nothing, and takes three
        // rows; the fourth row of the week is the spacer and stays out.
        for (int row = pos.row; row <= pos.row + 2; ++row)
            rect |= view->visualRect(model->index(model->ViewRow(row), model->ViewCol(pos.col)));
        return rect;
    }
    void WriteDb(const std::vector<Entry>& entries);
};

void CalendarScreenTest::init()
{
    // Today is fixed at Sunday, 15 September 2024, so that no result depends on the real date.
    // Tests that need another day set it after this.
    QVERIFY(StartFrame(Date(2024, 9, 15)));
    Screen()->LayOutCalendar();
    // Drops whatever pauses the start of the frame may have logged, so that a test counts from
    // zero.
    ClearPauseLog();
}

void CalendarScreenTest::cleanup()
{
    // Qt Test calls this after a failed test too, so the frame is taken down before the next init
    // builds another.
    StopFrame();
}

// The anniversary table as the loader leaves it and the same entries, in the
// order given, in the database file.
void CalendarScreenTest::WriteDb(const std::vector<Entry>& entries)
{
    Grid& table = m_session->anniversaries.table;
    // Row 0 is the fixed heading row, which makes one row more than there are entries: entry 0
    // goes to row 1. An empty list leaves the heading row alone.
    table.Reset(int(entries.size()) + 1, kDbColCount);
    table.SetFixedRows(1);
    table.SetFixedCols(1);
    for (int r = 1; r <= int(entries.size()); ++r) {
        const Entry& e = entries[std::size_t(r - 1)];
        table.SetText(r, kDbColDate, e.date);
        table.SetText(r, kDbColName, e.name);
        table.SetText(r, kDbColLabel, e.label);
        table.SetText(r, kDbColElapsed, e.elapsed);
        table.SetText(r, kDbColIconNumber, std::to_string(e.icon));
    }
    // The file is written from the session's own table, so the two agree. Both are needed: the
    // frame keeps the table in memory, while the month list is read from the file, as the tests
    // with a folder in its place show.
    QVERIFY(WriteAnniversaryTable(DbFilePath(m_session->folder), &m_session->anniversaries).ok());
}

void CalendarScreenTest::calendarLayout()
{
    GridView* view = Screen()->CalendarView();
    QCOMPARE(view->objectName(), QStringLiteral("CalendarGrid"));
    QCOMPARE(view->geometry(), PxRect(120, 555, 13440, 6190));
    // The grid stays hidden until a month is shown; its visibility is checked again after
    // ShowMonth below.
    QVERIFY(view->isHidden());
    QVERIFY(view->horizontalHeader()->isHidden());
    QVERIFY(view->verticalHeader()->isHidden());
    QVERIFY(!view->showGrid());
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!view->SelectionHighlight());
    // The last of the 42 cells is week 6, Saturday: row 3 + 5 * 4 = 23 and column 2 * 7 - 1 = 13.
    QCOMPARE(m_session->dayCellMap[42].row, 23);
    QCOMPARE(m_session->dayCellMap[42].col, 13);

    // Cell 9 is week 2, Monday: 550 + 1898.57 to the right, 930 down.
    QCOMPARE(Screen()->HolidayLabel(1)->geometry(), PxRect(550, 550, 1215, 285));
    QCOMPARE(Screen()->HolidayLabel(9)->geometry(), PxRect(2449, 1480, 1215, 285));
    QCOMPARE(Screen()->Icon(9)->geometry(), PxRect(3459, 1450, 330, 330));
    QCOMPARE(Screen()->HolidayLabel(42)->objectName(), QStringLiteral("HolidayLabel42"));
    QCOMPARE(Screen()->Icon(42)->objectName(), QStringLiteral("DayIcon42"));
    QCOMPARE(Screen()->HolidayLabel(1)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Without a filled background the colour of the cell shows through around the text.
    QVERIFY(!Screen()->HolidayLabel(1)->autoFillBackground());

    FrameShape* today = Screen()->TodayFrame();
    FrameShape* selection = Screen()->SelectionFrame();
    QCOMPARE(today->objectName(), QStringLiteral("TodayFrame"));
    QCOMPARE(today->Colour(), QColor(255, 255, 0));
    QCOMPARE(today->BorderWidth(), 4);
    QCOMPARE(selection->objectName(), QStringLiteral("SelectionFrame"));
    QCOMPARE(selection->Colour(), QColor(0, 183, 240));
    QCOMPARE(selection->BorderWidth(), 4);
    // Both frames exist from the layout on but stay hidden: one waits for a month that contains
    // today, the other for a selected day.
    QVERIFY(today->isHidden());
    QVERIFY(selection->isHidden());

    // The month of the date set in init, so the today frame has a cell to stand on.
    Screen()->ShowMonth(2024, 9);
    QVERIFY(view->isVisible());
    const QImage shot = view->viewport()->grab().toImage();
    // Today (Sunday the 15th, cell 15: row 11, column 1) has its yellow frame,
    // in the gap around the cell.
    const QRect frame = PxRect(30, 2310, 1950, 970);
    QCOMPARE(today->geometry(), frame);
    // The border is 4 pixels wide and covers offsets 0 to 3 from the left edge: offset 1 is
    // yellow, while offset 6 is already inside the cell and has the cell's own colour.
    QCOMPARE(shot.pixelColor(frame.left() + 1, frame.center().y()), QColor(255, 255, 0));
    QCOMPARE(shot.pixelColor(frame.left() + 6, frame.center().y()), QColor(255, 201, 199));
}

void CalendarScreenTest::topBarControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect"); // checked when valid
    QTest::addColumn<QPoint>("pos"); // checked when not (-1, -1)
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family"); // font checked when not empty
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");

    const QString meiryo = QStringLiteral("Meiryo UI");
    // Stands for "don't compare the position". An empty QRect() does the same for the geometry, so
    // a row checks the place, the position alone, or neither.
    const QPoint any(-1, -1);
    QTest::newRow("本年") << "ThisYearButton" << PxRect(120, 150, 840, 400) << any << "本年"
                          << meiryo << 11.25 << false;
    QTest::newRow("今月") << "ThisMonthButton" << PxRect(960, 150, 840, 400) << any << "今月"
                          << meiryo << 11.25 << false;
    QTest::newRow("plate") << "TodayPlate" << QRect() << QPoint(Px(120), Px(150)) << ""
                           << "" << 0.0 << false;
    QTest::newRow("year back") << "Arrow1" << PxRect(1920, 210, 270, 270) << any << ""
                               << "" << 0.0 << false;
    QTest::newRow("year forward") << "Arrow2" << PxRect(3480, 210, 270, 270) << any << ""
                                  << "" << 0.0 << false;
    QTest::newRow("month back") << "Arrow3" << PxRect(3960, 210, 270, 270) << any << ""
                                << "" << 0.0 << false;
    QTest::newRow("month forward") << "Arrow4" << PxRect(4950, 210, 270, 270) << any << ""
                                   << "" << 0.0 << false;
    QTest::newRow("year") << "YearCaption" << QRect() << QPoint(Px(2280), Px(120)) << "2024"
                          << meiryo << 15.75 << true;
    QTest::newRow("month") << "MonthCaption" << QRect() << QPoint(Px(4230), Px(120)) << "9"
                           << meiryo << 15.75 << true;
    QTest::newRow("年") << "YearUnit" << QRect() << any << "年" << meiryo << 12.0 << true;
    QTest::newRow("月") << "MonthUnit" << QRect() << any << "月" << meiryo << 12.0 << true;
    QTest::newRow("list button") << "ShowListButton" << PxRect(11280, 210, 2175, 225) << any
                                 << "本月のデータを表示する" << meiryo << 9.0 << false;
    // The banner is still empty and hidden here; its place and font are set by the layout, and its
    // text comes when it is shown.
    QTest::newRow("banner") << "Banner" << PxRect(1560, 2640, 7875, 465) << any << ""
                            << "ＭＳ Ｐゴシック" << 15.75 << true;
    QTest::newRow("title") << "MonthListTitle" << QRect() << any << "" << meiryo << 11.25 << false;
    QTest::newRow("back") << "MonthListBackButton" << QRect() << any << "戻る" << meiryo << 9.0
                          << false;
}

void CalendarScreenTest::topBarControls()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QPoint, pos);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    // Fills the captions from today's date, which is why the rows expect "2024" and "9".
    Screen()->ShowTodayMonth();
    QWidget* widget = Control(name);
    // A default QRect has no width and is therefore not valid, which skips the comparison.
    if (rect.isValid())
        QCOMPARE(widget->geometry(), rect);
    if (pos != QPoint(-1, -1))
        QCOMPARE(widget->pos(), pos);
    // The three classes have no common base with a text(), so each is tried in turn. A widget of
    // none of them has its text left unchecked.
    if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        QCOMPARE(edit->text(), text);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        QCOMPARE(button->text(), text);
    // An empty family skips all three font checks, so the 0.0 and false in such rows are fillers
    // and not expectations.
    if (!family.isEmpty()) {
        QCOMPARE(widget->font().family(), family);
        QCOMPARE(widget->font().pointSizeF(), points);
        QCOMPARE(widget->font().bold(), bold);
    }
}

void CalendarScreenTest::textBoxesAndColours()
{
    // What the user sees as a button is a line edit: read-only, without a frame, and with the
    // arrow instead of the text cursor, so that nothing hints at typing.
    auto* text21 = Control<QLineEdit>("ShowListButton");
    QVERIFY(text21->isReadOnly());
    QVERIFY(!text21->hasFrame());
    QCOMPARE(text21->alignment(), Qt::AlignCenter);
    QCOMPARE(text21->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(text21->palette().color(QPalette::Base), QColor(255, 255, 255));
    QCOMPARE(Control("ShowListBox")->palette().color(QPalette::Window), QColor(255, 255, 255));
    // geometry() is relative to a widget's parent, so this comparison means something only while
    // the box and the text have the same parent. The same goes for the plate and its two labels
    // below.
    QVERIFY(Control("ShowListBox")->geometry().contains(text21->geometry()));
    for (const char* name : {"YearCaption", "MonthCaption", "YearUnit", "MonthUnit"})
        QCOMPARE(Control(name)->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    for (const char* name : {"ThisYearButton", "ThisMonthButton"}) {
        auto* label = Control<QLabel>(name);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QVERIFY(!label->autoFillBackground());
        QVERIFY(Control("TodayPlate")->geometry().contains(label->geometry()));
    }
    QVERIFY(Control<QLabel>("MonthListTitle")->wordWrap());
    // No month has been shown yet: the banner and the list panel must be hidden from the layout
    // on.
    QVERIFY(Control("Banner")->isHidden());
    QVERIFY(Screen()->MonthList()->isHidden());
}

void CalendarScreenTest::hooksFillTheMonth()
{
    Screen()->ShowTodayMonth();
    QCOMPARE(Control<QLabel>("YearCaption")->text(), QStringLiteral("2024"));
    QCOMPARE(Control<QLabel>("MonthCaption")->text(), QStringLiteral("9"));
    QCOMPARE(m_session->shownMonth.year, 2024);
    QCOMPARE(m_session->shownMonth.month, 9);
    // 1 September 2024 is a Sunday: cell 1.
    QCOMPARE(Screen()->CalendarGrid().Text(3, 1), std::string("1"));

    // 1 July 2019 is a Monday: cell 2. The captions are not the fill's.
    m_session->shownMonth = {2019, 7};
    // Only the session's month was changed, so this shows that the fill takes its month from
    // there. The 1 moves from column 1 to column 3, and the captions keep September 2024.
    Screen()->RefreshMonth();
    QCOMPARE(Screen()->CalendarGrid().Text(3, 1), std::string());
    QCOMPARE(Screen()->CalendarGrid().Text(3, 3), std::string("1"));
    QCOMPARE(Control<QLabel>("YearCaption")->text(), QStringLiteral("2024"));
    // The arrows step from the shown month, not from the captions' text.
    Screen()->StepMonth(4);
    // One month on from July 2019. Had the step started from the captions, still at September
    // 2024, it would have led to October 2024. The step also brings the captions back in line with
    // the shown month.
    QCOMPARE(m_session->shownMonth.year, 2019);
    QCOMPARE(m_session->shownMonth.month, 8);
    QCOMPARE(Control<QLabel>("YearCaption")->text(), QStringLiteral("2019"));
    QCOMPARE(Control<QLabel>("MonthCaption")->text(), QStringLiteral("8"));

    // "年" and "月" follow their numbers.
    QLabel* year = Control<QLabel>("YearCaption");
    QLabel* unit = Control<QLabel>("YearUnit");
    // right() is the last pixel inside the rectangle, so the unit starts directly after it,
    // without a gap or an overlap.
    QCOMPARE(unit->x(), year->geometry().right() + 1);
}

void CalendarScreenTest::eraCaption_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("era");
    QTest::newRow("2026/12") << 2026 << 12 << "令和8年";
    // The era changed on 1 May 2019, between this row and the next, and the first year of an era
    // is written 元年 and not 1年.
    QTest::newRow("2019/04") << 2019 << 4 << "平成31年";
    QTest::newRow("2019/05") << 2019 << 5 << "令和元年";
    // The change fell inside this month, on 8 January 1989, so the caption has to name both eras;
    // February has only the new one.
    QTest::newRow("1989/01") << 1989 << 1 << "昭和64年・平成元年";
    QTest::newRow("1989/02") << 1989 << 2 << "平成元年";
}

void CalendarScreenTest::eraCaption()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, era);
    // Wide enough for the step at the end of the test to stay inside the range in each row, also
    // from December 2026 to January 2027.
    m_session->anniversaries.years = {1950, 2040};
    Screen()->ShowMonth(year, month);
    auto* caption = Control<QLabel>("EraCaption");
    QCOMPARE(caption->text(), era);
    // The year caption keeps its number alone: the arrows read it.
    QCOMPARE(Control<QLabel>("YearCaption")->text(), QString::number(year));
    // Past the month's arrow, clear of the buttons on the right, on the year's baseline.
    QVERIFY(caption->x() > Control("Arrow4")->geometry().right());
    QVERIFY(caption->geometry().right() < Control("ShowListBox")->x());
    QVERIFY(caption->isVisible());
    // The text must fit its label, or the end would be cut off; the longest one is that of January
    // 1989.
    QVERIFY(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->width());
    QLabel* yearCaption = Control<QLabel>("YearCaption");
    // The top of a label plus the ascent of its font is the baseline of text drawn from the top,
    // so equal sums put both texts on one line even if their sizes differ.
    QCOMPARE(caption->y() + caption->fontMetrics().ascent(),
        yearCaption->y() + yearCaption->fontMetrics().ascent());
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(128, 128, 128));

    // A step moves it with the month.
    Click(Control("Arrow4"));
    // The expected text depends on the row, so it is worked out for the month that was reached.
    // From April 2019 the step leads to May, and the caption changes from 平成31年 to 令和元年.
    QCOMPARE(caption->text(),
        ToQString(JapaneseEraCaption(m_session->shownMonth.year, m_session->shownMonth.month)));
}

void CalendarScreenTest::arrows_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("firstYear");
    QTest::addColumn<int>("lastYear");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<int>("expectedYear");
    QTest::addColumn<int>("expectedMonth");

    // At either end of the range the arrow must leave the month alone: January 2011 does not
    // become December 2010 while 2011 is the first year.
    QTest::newRow("January of FirstYear, month back")
        << 2011 << 1 << 2011 << 2035 << 3 << 2011 << 1;
    QTest::newRow("December of LastYear, month forward")
        << 2035 << 12 << 2011 << 2035 << 4 << 2035 << 12;
    QTest::newRow("FirstYear, year back") << 2011 << 5 << 2011 << 2035 << 1 << 2011 << 5;
    QTest::newRow("LastYear, year forward") << 2035 << 5 << 2011 << 2035 << 2 << 2035 << 5;
    QTest::newRow("year back") << 2021 << 3 << 2011 << 2035 << 1 << 2020 << 3;
    QTest::newRow("year forward") << 2021 << 3 << 2011 << 2035 << 2 << 2022 << 3;
    QTest::newRow("month back across the year") << 2021 << 1 << 2011 << 2035 << 3 << 2020 << 12;
    QTest::newRow("month forward across the year") << 2020 << 12 << 2011 << 2035 << 4 << 2021 << 1;
    QTest::newRow("month back") << 2021 << 7 << 2011 << 2035 << 3 << 2021 << 6;
    // The same start and arrow as in the first row, but with the range beginning in 1950: now the
    // step goes through to December 2010. The limits are those of the session and not fixed years.
    QTest::newRow("range widened by the data") << 2011 << 1 << 1950 << 2140 << 3 << 2010 << 12;
}

void CalendarScreenTest::arrows()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, firstYear);
    QFETCH(int, lastYear);
    QFETCH(int, arrow);
    QFETCH(int, expectedYear);
    QFETCH(int, expectedMonth);
    // The range has to be in place before the click, since the arrows are limited by it.
    m_session->anniversaries.years.first = firstYear;
    m_session->anniversaries.years.last = lastYear;
    Screen()->ShowMonth(year, month);
    // The fill hides the selection frame: it must run even when nothing changes.
    Screen()->SelectDay(10);
    // Makes sure that the frame was really there; otherwise the check for a hidden one after the
    // click would prove nothing.
    QVERIFY(Screen()->SelectionFrame()->isVisible());
    ClearPauseLog();

    Click(Control(QStringLiteral("Arrow%1").arg(arrow)));

    QCOMPARE(Control<QLabel>("YearCaption")->text(), QString::number(expectedYear));
    QCOMPARE(Control<QLabel>("MonthCaption")->text(), QString::number(expectedMonth));
    QCOMPARE(m_session->shownMonth.year, expectedYear);
    QCOMPARE(m_session->shownMonth.month, expectedMonth);
    // Exactly one pause of 0.2, also in the rows where the month stays the same.
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
    QVERIFY(Screen()->SelectionFrame()->isHidden());
    // Weekday counts from 1 for Sunday, which is also the number of the cell that holds the first
    // day. 1 December 2020 is a Tuesday: cell 3, so row 3 and column 5.
    const int firstCell = Weekday(Date(expectedYear, expectedMonth, 1));
    const CellPos pos = m_session->dayCellMap[firstCell];
    QCOMPARE(Screen()->CalendarGrid().Text(pos.row, pos.col), std::string("1"));
}

void CalendarScreenTest::pressedPictureDuringThePause_data()
{
    // The two arrows that go back share one pair of pictures, 1 and pressed 3, and the two that go
    // forward share 2 and pressed 4.
    QTest::addColumn<int>("arrow");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("normal");
    QTest::newRow("year back") << 1 << 3 << 1;
    QTest::newRow("year forward") << 2 << 4 << 2;
    QTest::newRow("month back") << 3 << 3 << 1;
    QTest::newRow("month forward") << 4 << 4 << 2;
}

void CalendarScreenTest::pressedPictureDuringThePause()
{
    QFETCH(int, arrow);
    QFETCH(int, pressed);
    QFETCH(int, normal);
    Screen()->ShowMonth(2020, 6);
    QCOMPARE(Screen()->ArrowPictureNumber(arrow), normal);
    // Not a number that any row expects, so the test fails if the timer did not run during the
    // click.
    int during = 0;
    QImage shownDuring;
    // Runs inside the zero-scaled pause, which processes pending events once.
    QTimer::singleShot(0, this, [&] {
        during = Screen()->ArrowPictureNumber(arrow);
        shownDuring = Screen()->Arrow(arrow)->pixmap().toImage();
    });
    // The click returns only after the pause, and by then the normal picture is back. The pressed
    // one can be seen only by the timer, which therefore had to be armed before.
    Click(Screen()->Arrow(arrow));
    QCOMPARE(during, pressed);
    QCOMPARE(shownDuring, PictureStore::Picture(pressed, Screen()->Arrow(arrow)->size()).toImage());
    QCOMPARE(Screen()->ArrowPictureNumber(arrow), normal);
    QCOMPARE(Screen()->Arrow(arrow)->pixmap().toImage(),
        PictureStore::Picture(normal, Screen()->Arrow(arrow)->size()).toImage());
}

void CalendarScreenTest::jumps_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("expectedYear");
    QTest::addColumn<int>("expectedMonth");
    QTest::newRow("本年 keeps the month") << "ThisYearButton" << QDate(2024, 9, 15) << 2024 << 6;
    QTest::newRow("今月") << "ThisMonthButton" << QDate(2024, 9, 15) << 2024 << 9;
    // The jumps go to today's year as it is: 2040 here and 2005 in the next row are expected
    // unchanged, where an arrow would stop at the end of the range.
    QTest::newRow("本年 beyond LastYear") << "ThisYearButton" << QDate(2040, 3, 1) << 2040 << 6;
    QTest::newRow("今月 before FirstYear") << "ThisMonthButton" << QDate(2005, 11, 2) << 2005 << 11;
}

void CalendarScreenTest::jumps()
{
    QFETCH(QString, button);
    QFETCH(QDate, today);
    QFETCH(int, expectedYear);
    QFETCH(int, expectedMonth);
    // A month that differs from each expected result, in the year at least. June is what 本年 has to
    // keep.
    Screen()->ShowMonth(2018, 6);
    // Set after the month is shown, so the button must ask for today's date when it is pressed and
    // not reuse an earlier one.
    SetTodayForTesting(Date(today.year(), today.month(), today.day()));
    ClearPauseLog();

    Click(Control(button));

    QCOMPARE(Control<QLabel>("YearCaption")->text(), QString::number(expectedYear));
    QCOMPARE(Control<QLabel>("MonthCaption")->text(), QString::number(expectedMonth));
    QCOMPARE(m_session->shownMonth.year, expectedYear);
    QCOMPARE(m_session->shownMonth.month, expectedMonth);
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
    const int firstCell = Weekday(Date(expectedYear, expectedMonth, 1));
    const CellPos pos = m_session->dayCellMap[firstCell];
    QCOMPARE(Screen()->CalendarGrid().Text(pos.row, pos.col), std::string("1"));
}

void CalendarScreenTest::pressOnTheGrid_data()
{
    QTest::addColumn<QPoint>("twips");
    QTest::addColumn<int>("button");
    // The expected selection frame; an empty one means that the press must select nothing.
    QTest::addColumn<QRect>("frame");

    // Grid column 7 (Wednesday) spans 5790..7620, the header row 80..430.
    QTest::newRow("weekday header above Wednesday")
        << QPoint(6705, 255) << int(Qt::LeftButton) << PxRect(5750, 470, 1910, 930);
    // Sunday of week 1 starts at 90 across and 510 down and is 1830 by 850. The selection frame
    // stands 40 outside on each side: 50 and 470, 1910 by 930.
    QTest::newRow("day number of Sunday, week 1")
        << QPoint(300, 685) << int(Qt::LeftButton) << PxRect(50, 470, 1910, 930);
    // Each weekday is 1900 further right and each week 930 further down: 90 + 6 * 1900 = 11490 and
    // 510 + 5 * 930 = 5160, less 40 gives 11450 and 5120.
    QTest::newRow("second event line of Saturday, week 6")
        << QPoint(12405, 5885) << int(Qt::LeftButton) << PxRect(11450, 5120, 1910, 930);
    // Week 1 ends at 510 + 850 = 1360 and week 2 begins at 1440. The press at 1400 lies between
    // them and must select the lower week.
    QTest::newRow("spacer above week 2 belongs to week 2")
        << QPoint(1000, 1400) << int(Qt::LeftButton) << PxRect(50, 1400, 1910, 930);
    // The weekday row begins at 80, so 40 is above everything that can be selected.
    QTest::newRow("top margin") << QPoint(1000, 40) << int(Qt::LeftButton) << QRect();
    QTest::newRow("right button") << QPoint(300, 685) << int(Qt::RightButton) << QRect();
}

void CalendarScreenTest::pressOnTheGrid()
{
    QFETCH(QPoint, twips);
    QFETCH(int, button);
    QFETCH(QRect, frame);
    // 1 May 2020 is a Friday, cell 6, and the 31st is cell 36. The presses on Sunday of week 1 and
    // Saturday of week 6 therefore hit days of neighbouring months, which can be selected as well.
    Screen()->ShowMonth(2020, 5);
    Press(Cells(), GridPoint(twips.x(), twips.y()), Qt::MouseButton(button));
    FrameShape* selection = Screen()->SelectionFrame();
    if (frame.isNull()) {
        QVERIFY(selection->isHidden());
        return;
    }
    QVERIFY(selection->isVisible());
    QCOMPARE(selection->geometry(), frame);
}

void CalendarScreenTest::pressOnHolidayLabel()
{
    // February 2020: 1st is Saturday (cell 7), the 24th a substitute holiday (cell 30).
    Screen()->ShowMonth(2020, 2);
    QLabel* label = Screen()->HolidayLabel(30);
    QCOMPARE(label->text(), QStringLiteral("振替休日"));
    QCOMPARE(Screen()->HolidayLabel(17)->text(), QStringLiteral("建国記念日"));
    // The label lies over the cell and receives the press in its place, so it has to pass it on as
    // a selection of its day. It does so for the right button too, which the grid itself ignores.
    Press(label, label->rect().center(), Qt::RightButton);
    QVERIFY(Screen()->SelectionFrame()->isVisible());
    // Cell 30: grid row 19, column 3 (left 1990, top 4230).
    QCOMPARE(Screen()->SelectionFrame()->geometry(), PxRect(1950, 4190, 1910, 930));
}

void CalendarScreenTest::todayFrameOnNeighbouringMonthDay()
{
    // February 2020 begins in cell 7, so cells 1 to 6 are 26 to 31 January and the 30th is cell 5.
    // The frame stands 60 outside the cell, 20 more than the selection frame.
    SetTodayForTesting(Date(2020, 1, 30));
    Screen()->ShowMonth(2020, 2);
    FrameShape* today = Screen()->TodayFrame();
    QVERIFY(today->isVisible());
    // 30 January is cell 5: grid row 3, column 9 (left 7690, top 510).
    QCOMPARE(today->geometry(), PxRect(7630, 450, 1950, 970));
    // The frame marks the place although the cell shows no number, as it belongs to January.
    QCOMPARE(Screen()->CalendarGrid().Text(3, 9), std::string());

    // The cells of February 2020 end with 7 March, so 1 June has no place among them and the frame
    // must go.
    SetTodayForTesting(Date(2020, 6, 1));
    Screen()->ShowMonth(2020, 2);
    QVERIFY(today->isHidden());
}

void CalendarScreenTest::todayFrameLeavesTheDayReadable_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("cell");
    // September 2024 begins on a Sunday: day d is cell d.
    QTest::newRow("Saturday, right margin") << QDate(2024, 9, 14) << 14;
    QTest::newRow("Sunday, left margin") << QDate(2024, 9, 15) << 15;
    QTest::newRow("holiday with a label") << QDate(2024, 9, 16) << 16;
    // September has 30 days, so cell 31 is 1 October and cell 42, the last one, is the 12th.
    QTest::newRow("next month's day, last week") << QDate(2024, 10, 12) << 42;
}

void CalendarScreenTest::todayFrameLeavesTheDayReadable()
{
    QFETCH(QDate, today);
    QFETCH(int, cell);
    const std::string date = today.toString(QStringLiteral("yyyy/MM/dd")).toStdString();
    // Two entries on the day, so both event lines carry text that a frame in the wrong place would
    // cover.
    WriteDb({
        {date, "山田 太郎", "誕生日", "40", 0},
        {date, "山田 花子", "結婚記念日", "10", 0},
    });
    SetTodayForTesting(Date(today.year(), today.month(), today.day()));
    Screen()->ShowMonth(2024, 9);
    FrameShape* frame = Screen()->TodayFrame();
    QVERIFY(frame->isVisible());

    const QRect day = CellRect(cell);
    const QImage framed = Cells()->grab().toImage();
    // Only the frame is taken away between the two pictures. Any difference inside the day would
    // therefore be something the frame had painted over.
    frame->hide();
    const QImage bare = Cells()->grab().toImage();
    // Every pixel of the day (number, label, lines) is as it is without the frame.
    QCOMPARE(framed.copy(day), bare.copy(day));
    QVERIFY(frame->geometry().contains(day));
    // The frame begins 60 twips, 4 pixels, outside the day, and its border is 4 pixels wide, so it
    // fills just the gap. Two pixels out is inside the border, at the left as well as below.
    QCOMPARE(framed.pixelColor(day.left() - 2, day.center().y()), QColor(255, 255, 0));
    QCOMPARE(framed.pixelColor(day.center().x(), day.bottom() + 2), QColor(255, 255, 0));
}

void CalendarScreenTest::threeAnniversariesOnADay()
{
    // The second line's whole width, with no 六曜 in its corner.
    m_session->displayOptions.showRokuyo = false;
    // Three entries for one day that has two lines, each with another icon, and one for 1 March.
    // The last is cell 36 of the February view, where its icon must not appear.
    WriteDb({
        {"2020/02/11", "山田 太郎", "誕生日", "40", 5},
        {"2020/02/11", "山田 花子", "結婚記念日", "10", 7},
        {"2020/02/11", "山田 一郎", "一周忌", "1", 9},
        {"2020/03/01", "鈴木", "誕生日", "3", 2},
    });
    Screen()->ShowMonth(2020, 2);
    // 11 February 2020: cell 17, grid row 11, column 5.
    const Grid& grid = Screen()->CalendarGrid();
    QCOMPARE(grid.Text(11, 5), std::string("11"));
    QCOMPARE(grid.Text(12, 5), std::string("山田 太郎 誕生日"));
    // The third entry has no line of its own and is shown as one ◇ after the second.
    QCOMPARE(grid.Text(13, 5), std::string("山田 花子 結婚記念日 ◇"));
    QCOMPARE(Screen()->HolidayLabel(17)->text(), QStringLiteral("建国記念日"));
    QVERIFY(HasInk(Screen()->HolidayLabel(17), QColor(255, 0, 0)));
    QLabel* icon = Screen()->Icon(17);
    QVERIFY(icon->isVisible());
    // The day shows the icon of its first entry, 5, and not that of the second or third.
    QCOMPARE(icon->pixmap().toImage(), PictureStore::Icon(5, icon->size()).toImage());
    for (int n = 1; n <= 42; ++n) {
        if (n != 17)
            QVERIFY2(Screen()->Icon(n)->isHidden(), qPrintable(QString::number(n)));
    }

    // The icon stands in the day-number row, clear of both lines and of the
    // label, which is shortened beside it and still shows the whole name.
    GridView* view = Screen()->CalendarView();
    const GridModel* model = view->Model();
    auto cellRect = [&](int row) {
        return view->visualRect(model->index(model->ViewRow(row), model->ViewCol(5)));
    };
    QVERIFY(cellRect(11).contains(icon->geometry()));
    QVERIFY(!icon->geometry().intersects(cellRect(12)));
    QVERIFY(!icon->geometry().intersects(cellRect(13)));
    QLabel* label = Screen()->HolidayLabel(17);
    // The icon begins 1010 to the right of the label's left edge, as in cell 9 of the layout, so
    // here at 5357. The shortened label ends at 4347 + 980 = 5327; with its full 1215 it would
    // reach 5562 and run under the icon.
    QCOMPARE(label->geometry(), PxRect(4347, 2410, 980, 285));
    QVERIFY(!label->geometry().intersects(icon->geometry()));
    // 17 March 2020 has no icon: the label has its whole width again.
    Screen()->ShowMonth(2020, 3);
    QVERIFY(icon->isHidden());
    // March 2020 begins on a Sunday, so cell 17 is now the 17th, without an entry. The width has
    // to be set anew with each fill, or the label would stay short.
    QCOMPARE(label->geometry(), PxRect(4347, 2410, 1215, 285));
}

void CalendarScreenTest::eventLinesEndWithAnEllipsis_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("occasions"); // on the day, each "<name> 誕生日"
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("elided");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<bool>("rokuyo"); // shown: the second line leaves its corner

    const QString longName = QStringLiteral("寿限無寿限無五劫の擦り切れ海砂利水魚の水行末");
    QTest::newRow("short first line") << "山田 太郎" << 1 << 1 << false << "" << false;
    QTest::newRow("long first line") << longName << 1 << 1 << true << "" << false;
    // Three occasions give two lines and one ◇, four give two. The marks count what has no line,
    // so a long text is shortened before them and they stay readable.
    QTest::newRow("short second line with a mark")
        << "山田 太郎" << 3 << 2 << false << " ◇" << false;
    QTest::newRow("long second line keeps its marks")
        << longName << 4 << 2 << true << " ◇ ◇" << false;
    QTest::newRow("long first line over the 六曜") << longName << 1 << 1 << true << "" << true;
    // The same text as in the row without 六曜, where it fits: only the room taken by the corner
    // makes it too long. The shorter name in the next row fits beside it.
    QTest::newRow("second line short of the 六曜") << "山田 太郎" << 3 << 2 << true << " ◇" << true;
    QTest::newRow("short second line beside the 六曜") << "山田" << 2 << 2 << false << "" << true;
}

void CalendarScreenTest::eventLinesEndWithAnEllipsis()
{
    QFETCH(QString, name);
    QFETCH(int, occasions);
    QFETCH(int, line);
    QFETCH(bool, elided);
    QFETCH(QString, marks);
    QFETCH(bool, rokuyo);
    // Has to be set before ShowMonth, because the fill decides how much of the second line is left
    // for the text.
    m_session->displayOptions.showRokuyo = rokuyo;
    std::vector<Entry> entries;
    for (int i = 0; i < occasions; ++i)
        entries.push_back({"2020/02/11", name.toStdString(), "誕生日", "1", 0});
    WriteDb(entries);
    Screen()->ShowMonth(2020, 2);
    QLabel* corner = Screen()->RokuyoLabel(17);
    QCOMPARE(corner->isVisible(), rokuyo);

    // 11 February 2020: grid row 11, column 5; the lines below it.
    const int row = 11 + line;
    const Grid& grid = Screen()->CalendarGrid();
    const QString shown = ToQString(grid.Text(row, 5));
    const QString whole = name + QStringLiteral(" 誕生日");
    if (elided) {
        QVERIFY2(shown.endsWith(QChar(0x2026) + marks), qPrintable(shown));
        // Takes off the marks and the one character of the ellipsis: for " ◇ ◇" that is 4 + 1 = 5
        // characters. What is left must be a real beginning of the whole text, and not empty.
        const QString head = shown.chopped(marks.size() + 1);
        QVERIFY(!head.isEmpty());
        QVERIFY2(whole.startsWith(head), qPrintable(shown));
    } else {
        QCOMPARE(shown, whole + marks);
    }
    // It fits between the cell's paddings, so that nothing of it is cut off.
    GridView* view = Screen()->CalendarView();
    const QFontMetrics metrics(view->Model()->CellFont(grid.Style(row, 5)));
    // The text keeps the padding on both sides of the cell, so the room is the column's width less
    // twice that.
    const int room = view->columnWidth(view->Model()->ViewCol(5)) - 2 * GridView::kTextPadding;
    QVERIFY2(metrics.horizontalAdvance(shown) <= room, qPrintable(shown));
    // The second line's text, drawn from the cell's left, ends before the 六曜;
    // the first line, a row above it, keeps the cell's whole width.
    const int textEnd
        = CellRect(17).left() + GridView::kTextPadding + metrics.horizontalAdvance(shown);
    if (rokuyo && line == 2)
        QVERIFY2(textEnd <= corner->geometry().left(), qPrintable(shown));
    // The counterpart for the first line: it must run on past the corner's left edge, which shows
    // that it was not shortened for a label that is one row further down.
    if (rokuyo && line == 1 && elided)
        QVERIFY2(textEnd > corner->geometry().left(), qPrintable(shown));
}

void CalendarScreenTest::rokuyoInTheDayCells()
{
    WriteDb({{"2026/02/11", "山田 太郎", "誕生日", "40", 5}});
    Screen()->ShowMonth(2026, 2);
    // February 2026 starts on a Sunday: day d is cell d. 旧正月 on the 17th.
    struct Day
    {
        int day;
        const char* rokuyo;
        QColor ink;
    };
    const QColor grey(96, 96, 96);
    const QColor red(204, 0, 0);
    const QColor violet(112, 48, 160);
    // By the usual rule, the old calendar's month and day are added and divided by 6; the
    // remainders 0 to 5 are 大安, 赤口, 先勝, 友引, 先負 and 仏滅. The 17th is 1 + 1 = 2, 先勝. The day before
    // is 12 + 29 = 41, remainder 5, 仏滅, so the cycle does not simply run on across the new month.
    for (const Day& d : {Day {17, "先勝", grey}, Day {18, "友引", grey}, Day {19, "先負", grey},
             Day {20, "仏滅", violet}, Day {21, "大安", red}, Day {22, "赤口", grey},
             // 旧暦 12月29日, the eve: 仏滅; 12月28日 先負.
             Day {16, "仏滅", violet}, Day {15, "先負", grey}}) {
        QLabel* label = Screen()->RokuyoLabel(d.day);
        QVERIFY2(label->isVisible(), d.rokuyo);
        QCOMPARE(label->text(), QString::fromUtf8(d.rokuyo));
        QCOMPARE(label->palette().color(QPalette::WindowText), d.ink);
        // The two coloured ones are seen so; thin grey strokes are all blended.
        if (d.ink != grey)
            QVERIFY2(HasInk(label, d.ink), d.rokuyo);
    }
    // In the cell's bottom right corner, clear of the number's row, its
    // holiday label (建国記念の日, the 11th) and the icon.
    for (int n = 1; n <= 28; ++n) {
        QLabel* label = Screen()->RokuyoLabel(n);
        const QRect cell = CellRect(n);
        QVERIFY(cell.contains(label->geometry()));
        // The right and bottom edges must meet those of the cell exactly; lying inside the cell
        // would also be true of a label in its middle.
        QCOMPARE(label->geometry().right(), cell.right());
        QCOMPARE(label->geometry().bottom(), cell.bottom());
        QVERIFY(!label->geometry().intersects(Screen()->HolidayLabel(n)->geometry()));
        QVERIFY(!label->geometry().intersects(Screen()->Icon(n)->geometry()));
    }
    QVERIFY(Screen()->Icon(11)->isVisible());
    // The neighbouring month's days show no number and no 六曜.
    for (int n = 29; n <= 42; ++n) {
        // February 2026 fills cells 1 to 28 exactly, so the last two weeks belong to March.
        QVERIFY2(Screen()->RokuyoLabel(n)->isHidden(), qPrintable(QString::number(n)));
        QVERIFY(Screen()->DayToolTip(n).isEmpty());
    }
}

void CalendarScreenTest::rokuyoSwitchedOff()
{
    Screen()->ShowMonth(2026, 2);
    QVERIFY(Screen()->RokuyoLabel(17)->isVisible());
    m_session->displayOptions.showRokuyo = false;
    // A changed option shows with the next fill. The labels and the tooltips must both go, also
    // for the days that had them a moment ago.
    Screen()->RefreshMonth();
    for (int n = 1; n <= 42; ++n) {
        QVERIFY2(Screen()->RokuyoLabel(n)->isHidden(), qPrintable(QString::number(n)));
        QVERIFY(Screen()->DayToolTip(n).isEmpty());
    }
    m_session->displayOptions.showRokuyo = true;
    Screen()->ShowMonth(2026, 3);
    // Switched on again, the next month shown has them back; March 2026 begins on a Sunday too, so
    // this is the 18th.
    QVERIFY(Screen()->RokuyoLabel(18)->isVisible());
}

void CalendarScreenTest::rokuyoOnlyInTheAlmanacYears()
{
    // December 2100 starts on a Wednesday: the 31st is cell 34; January 2101 shows none.
    Screen()->ShowMonth(2100, 12);
    QVERIFY(Screen()->RokuyoLabel(34)->isVisible());
    QCOMPARE(Screen()->DayToolTip(34), QStringLiteral("旧暦 2100年12月1日"));
    Screen()->ShowMonth(2101, 1);
    for (int n = 1; n <= 42; ++n)
        QVERIFY2(Screen()->RokuyoLabel(n)->isHidden(), qPrintable(QString::number(n)));
    // January 1912 shows them from its first day; its Sunday 31 December 1911
    // is a neighbouring day anyway.
    Screen()->ShowMonth(1912, 1);
    // 1 January 1912 is a Monday and therefore cell 2. Together with the months on either side of
    // the limits, this puts the first year shown at 1912 and the last at 2100.
    QVERIFY(Screen()->RokuyoLabel(2)->isVisible());
    Screen()->ShowMonth(1911, 12);
    for (int n = 1; n <= 42; ++n)
        QVERIFY2(Screen()->RokuyoLabel(n)->isHidden(), qPrintable(QString::number(n)));
}

void CalendarScreenTest::kyurekiDateAsTheDaysToolTip()
{
    // 2025 has 閏6月 from 25 July; July 2025 starts on a Tuesday (cell 3).
    Screen()->ShowMonth(2025, 7);
    // With the 1st in cell 3, day d is cell d + 2: the 25th is cell 27, the first day of the leap
    // month, and the 24th, cell 26, is the last of the ordinary sixth month.
    QCOMPARE(Screen()->DayToolTip(27), QStringLiteral("旧暦 2025年閏6月1日"));
    QCOMPARE(Screen()->DayToolTip(26), QStringLiteral("旧暦 2025年6月30日"));
    QCOMPARE(Screen()->DayToolTip(3), QStringLiteral("旧暦 2025年6月7日"));
    // The leap month counts with the number of the month it repeats: 6 + 1 = 7, remainder 1, 赤口.
    QCOMPARE(Screen()->RokuyoLabel(27)->text(), QStringLiteral("赤口"));

    // Asked for anywhere over the day, the number, its lines or its 六曜 included.
    QWidget* cells = Cells();
    const QRect cell = CellRect(27);
    for (const QPoint at : {cell.topLeft() + QPoint(3, 3), cell.center(),
             Screen()->RokuyoLabel(27)->geometry().center()}) {
        // Sent straight to the viewport, so the test need not wait for the pointer to rest. The
        // event carries the point twice: in the viewport, to find the day, and on the screen, to
        // place the tooltip.
        QHelpEvent help(QEvent::ToolTip, at, cells->mapToGlobal(at));
        QApplication::sendEvent(cells, &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("旧暦 2025年閏6月1日"));
        QToolTip::hideText();
        // A tooltip goes with a delay. It has to be gone before the next point is asked, or the
        // old text, which is the same, would pass for the new answer.
        QTRY_VERIFY(!QToolTip::isVisible());
    }
    // A neighbouring month's day: no tooltip.
    const QPoint neighbour = CellRect(1).center();
    QHelpEvent help(QEvent::ToolTip, neighbour, cells->mapToGlobal(neighbour));
    QApplication::sendEvent(cells, &help);
    // The loop waited until its last tooltip was gone, so one seen here could only have come from
    // this event. Cell 1 is 29 June.
    QVERIFY(!QToolTip::isVisible());
}

void CalendarScreenTest::holidayLabelEndsWithAnEllipsis()
{
    // A label wider than its place, here in a large font, is shortened.
    QLabel* label = Screen()->HolidayLabel(17);
    const QFont usual = label->font();
    // Changed before the month is shown, because the text is measured and shortened during the
    // fill.
    label->setFont(MakeFont(kMeiryoUi, 20));
    Screen()->ShowMonth(2020, 2);
    const QString shown = label->text();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // More than the ellipsis alone: something of the name must be left to read.
    QVERIFY(shown.size() > 1);
    QVERIFY2(QStringLiteral("建国記念日").startsWith(shown.chopped(1)), qPrintable(shown));
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());

    label->setFont(usual);
    // The full name comes back with the usual font, so the fill starts from the name itself and
    // not from the shortened text in the label.
    Screen()->ShowMonth(2020, 2);
    QCOMPARE(label->text(), QStringLiteral("建国記念日"));
}

void CalendarScreenTest::invalidMonthLeavesEverything()
{
    Screen()->ShowMonth(2020, 2);
    Screen()->SelectDay(20);
    // Months 13 and 0 lie just outside the valid range. The fill must turn back before it touches
    // anything: a normal one would have hidden the selection frame set above.
    Screen()->RunMonthFill(2020, 13);
    Screen()->RunMonthFill(2020, 0);
    QVERIFY(Screen()->SelectionFrame()->isVisible());
    // 1 February 2020 is a Saturday, cell 7, so its number is in row 3, column 13.
    QCOMPARE(Screen()->CalendarGrid().Text(3, 13), std::string("1"));
    QCOMPARE(Screen()->HolidayLabel(17)->text(), QStringLiteral("建国記念日"));
}

void CalendarScreenTest::monthListInDateOrder()
{
    // Given out of order, with an unpadded date and an elapsed "03". The list must sort by date,
    // write 2020/05/03 and 3, and leave out June as well as May of the next year.
    WriteDb({
        {"2020/5/3", "山田 花子", "誕生日", "03", 1},
        {"2020/06/01", "鈴木", "誕生日", "3", 0},
        {"2020/05/01", "田中 一郎", "結婚記念日", "10", 2},
        {"2021/05/02", "佐藤", "誕生日", "1", 0},
    });
    // Listens from before the press, since a spy records only what is emitted after it was made.
    QSignalSpy opening(Screen(), &CalendarScreen::monthListOpening);
    Screen()->ShowMonth(2020, 5);
    ClearPauseLog();

    Press(Control("ShowListButton"), {10, 5}, Qt::RightButton);

    QCOMPARE(opening.count(), 1);
    QWidget* panel = Screen()->MonthList();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), PxRect(2500, 1500, 6450, 4600));
    QCOMPARE(Control<QLabel>("MonthListTitle")->text(), QStringLiteral("2020年5月のイベント一覧"));
    QVERIFY(Screen()->MonthList()->ListView()->isVisible());
    QCOMPARE(m_frame->focusWidget(), Control("MonthListBackButton"));
    // The list opened without a banner, and a banner is what would pause here.
    QVERIFY(PauseLog().empty());

    const Grid& list = Screen()->MonthList()->ListGrid();
    // The heading row and the two entries of May 2020.
    QCOMPARE(list.Rows(), 3);
    const std::vector<std::vector<std::string>> expected {
        {"日付", "曜日", "名前", "イベント", "経過年"},
        {"2020/05/01", "金", "田中 一郎", "結婚記念日", "10"},
        {"2020/05/03", "日", "山田 花子", "誕生日", "3"},
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c)
            QCOMPARE(list.Text(r, c), expected[std::size_t(r)][std::size_t(c)]);
    }
    const int widths[] = {1200, 500, 1500, 1500, 1000};
    const Align aligns[] = {Align::Right, Align::Center, Align::Left, Align::Left, Align::Right};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(list.ColWidth(c), widths[c]);
        QCOMPARE(list.ColAlign(c), aligns[c]);
        // The headings are centred whatever the alignment of the column below them.
        QCOMPARE(list.Style(0, c).align, Align::Center);
    }
    QCOMPARE(list.RowHeight(0), 350);
    QCOMPARE(list.RowHeight(2), 350);
}

void CalendarScreenTest::banners_data()
{
    QTest::addColumn<bool>("emptyDatabase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("panelDuring");
    // With an empty database the panel and its list stand behind the banner for 2.0 and are closed
    // after it. If just this month is empty, the banner comes for 0.6 and a closed panel stays
    // closed.
    QTest::newRow("empty database") << true << "データが登録されていません。" << 2.0 << true;
    QTest::newRow("no entries this month")
        << false << "本月の記念日は登録されていません。" << 0.6 << false;
}

void CalendarScreenTest::banners()
{
    QFETCH(bool, emptyDatabase);
    QFETCH(QString, text);
    QFETCH(double, seconds);
    QFETCH(bool, panelDuring);
    if (!emptyDatabase)
        WriteDb({{"2020/06/01", "鈴木", "誕生日", "3", 0}});
    Screen()->ShowMonth(2020, 5);
    ClearPauseLog();
    auto* banner = Control<QLineEdit>("Banner");
    QWidget* panel = Screen()->MonthList();
    bool bannerShown = false;
    bool panelShown = false;
    bool listShown = false;
    QString shownText;
    // The banner is gone again when the click returns, so its state is copied while the pause
    // handles events and compared afterwards.
    QTimer::singleShot(0, this, [&] {
        bannerShown = banner->isVisible();
        shownText = banner->text();
        panelShown = panel->isVisible();
        listShown = Screen()->MonthList()->ListView()->isVisible();
    });

    Click(Control("ShowListButton"));

    QCOMPARE(PauseLog(), std::vector<double> {seconds});
    QVERIFY(bannerShown);
    QCOMPARE(shownText, text);
    QCOMPARE(panelShown, panelDuring);
    QCOMPARE(listShown, panelDuring);
    QVERIFY(banner->isHidden());
    QVERIFY(panel->isHidden());
    QCOMPARE(banner->palette().color(QPalette::Base), QColor(0, 192, 192));
    QCOMPARE(banner->alignment(), Qt::AlignCenter);
}

void CalendarScreenTest::openPanelKeepsNewTitleWithoutList()
{
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    Screen()->ShowMonth(2020, 5);
    Click(Control("ShowListButton"));
    QVERIFY(Screen()->MonthList()->ListView()->isVisible());
    // Steps to June, which has no entries, with the panel open. This brings up a banner of its
    // own, which is why the log is cleared before the click that is tested.
    Click(Screen()->Arrow(4));
    ClearPauseLog();

    Click(Control("ShowListButton"));

    QCOMPARE(PauseLog(), std::vector<double> {0.6});
    // Unlike a closed panel, an open one stays: it gets the title of the new month, and its list
    // is hidden so that May's rows don't stand under it.
    QVERIFY(Screen()->MonthList()->isVisible());
    QCOMPARE(Control<QLabel>("MonthListTitle")->text(), QStringLiteral("2020年6月のイベント一覧"));
    QVERIFY(Screen()->MonthList()->ListView()->isHidden());
}

void CalendarScreenTest::unreadableDatabaseIsReported()
{
    // A folder where the file should be: reading fails, which is no empty database.
    std::filesystem::create_directories(DbFilePath(m_session->folder));
    Screen()->ShowMonth(2020, 5);
    ClearPauseLog();
    // The answer is laid ready before the click, because the box comes up and has to be answered
    // while the click is still running.
    m_boxes->Answer(1);

    Click(Control("ShowListButton"));

    const BoxRequest box = m_boxes->Single();
    QCOMPARE(box.title, std::string("エラー発生表示"));
    QVERIFY(box.text.find("本月のデータ表示") != std::string::npos);
    // No pause means no banner: a failed read must not look like a month without entries.
    QVERIFY(PauseLog().empty());
    QVERIFY(Screen()->MonthList()->isHidden());
}

void CalendarScreenTest::backButtonAndDrag()
{
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    Screen()->ShowMonth(2020, 5);
    Click(Control("ShowListButton"));
    QWidget* panel = Screen()->MonthList();
    QVERIFY(panel->isVisible());
    auto* back = Control<QPushButton>("MonthListBackButton");
    QCOMPARE(back->palette().color(QPalette::Button), QColor(192, 255, 255));
    // What is drawn, not only what the palette says: the face is the light cyan.
    QVERIFY(ShareOf(back->grab().toImage(), QColor(192, 255, 255)) > 0.5);

    // Held on the title, the panel follows the pointer.
    QLabel* title = Control<QLabel>("MonthListTitle");
    const QPoint start = panel->pos();
    const QPoint grip = InFrame(title, {20, 10});
    QTest::mousePress(m_frame->windowHandle(), Qt::LeftButton, {}, grip);
    // Two moves, to see that the panel follows the grip and does not add up the distances: it ends
    // 45 and 25 from its start, not 75 and 45. This matters because the title moves along with the
    // panel under the pointer.
    QTest::mouseMove(m_frame->windowHandle(), grip + QPoint(30, 20));
    QTest::mouseMove(m_frame->windowHandle(), grip + QPoint(45, 25));
    QTest::mouseRelease(m_frame->windowHandle(), Qt::LeftButton, {}, grip + QPoint(45, 25));
    QCOMPARE(panel->pos(), start + QPoint(45, 25));
    // Moves after the release leave it where it is.
    QTest::mouseMove(m_frame->windowHandle(), grip + QPoint(80, 80));
    QCOMPARE(panel->pos(), start + QPoint(45, 25));

    Press(back, back->rect().center(), Qt::RightButton);
    QVERIFY(panel->isHidden());

    // The focus is on 戻る: the keyboard closes the list too.
    Click(Control("ShowListButton"));
    QVERIFY(panel->isVisible());
    // Space presses the focused button. Together with the focus check in monthListInDateOrder,
    // this shows that the list can be closed without the mouse.
    QTest::keyClick(back, Qt::Key_Space);
    QVERIFY(panel->isHidden());

    // Opened again, it stands in its place.
    Click(Control("ShowListButton"));
    // The place is set on each opening, so the distance dragged before is not kept.
    QCOMPARE(panel->pos(), start);
}

void CalendarScreenTest::switchingScreensHidesThePanel()
{
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    Screen()->ShowMonth(2020, 5);
    Click(Control("ShowListButton"));
    QVERIFY(Screen()->MonthList()->isVisible());
    m_frame->SwitchScreen(3);
    m_frame->SwitchScreen(1);
    // isHidden() is true only for a widget that was itself hidden, not for one whose parent is.
    // The panel must therefore have been closed by the switch and not merely gone out of sight.
    QVERIFY(Screen()->MonthList()->isHidden());
}

void CalendarScreenTest::refreshMonthList()
{
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    Screen()->ShowMonth(2020, 5);
    ClearPauseLog();
    // With the panel closed, a refresh must neither open it nor show a banner, although the month
    // has an entry.
    Screen()->RefreshMonthList();
    QVERIFY(Screen()->MonthList()->isHidden());
    QVERIFY(PauseLog().empty());

    Click(Control("ShowListButton"));
    // The database is replaced while the list is open. The refresh has to read it again and show
    // the second entry without a click.
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}, {"2020/05/09", "佐藤", "一周忌", "1", 0}});
    Screen()->RefreshMonthList();
    QVERIFY(Screen()->MonthList()->isVisible());
    QCOMPARE(Screen()->MonthList()->ListGrid().Rows(), 3);
    QCOMPARE(Screen()->MonthList()->ListGrid().Text(2, 2), std::string("佐藤"));
}

void CalendarScreenTest::steppingRefreshesTheOpenList_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("name"); // the one entry listed; empty: none that month

    QTest::newRow("month forward") << "Arrow4" << 2020 << 6 << "六月";
    QTest::newRow("month back") << "Arrow3" << 2020 << 4 << "四月";
    QTest::newRow("year forward") << "Arrow2" << 2021 << 5 << "翌年";
    // Today is in September 2024: 本年 goes to May of that year, as it keeps the month shown, and 今月
    // goes to September.
    QTest::newRow("本年") << "ThisYearButton" << 2024 << 5 << "本年";
    QTest::newRow("今月") << "ThisMonthButton" << 2024 << 9 << "今月";
    QTest::newRow("to a month without entries") << "Arrow1" << 2019 << 5 << "";
}

void CalendarScreenTest::steppingRefreshesTheOpenList()
{
    QFETCH(QString, control);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, name);
    // One entry in each month that a row can reach, with a name that belongs to that month alone,
    // so the name in the list tells which month was read.
    WriteDb({
        {"2020/04/03", "四月", "誕生日", "1", 0},
        {"2020/05/01", "五月", "誕生日", "1", 0},
        {"2020/06/02", "六月", "誕生日", "1", 0},
        {"2021/05/04", "翌年", "誕生日", "1", 0},
        {"2024/05/05", "本年", "誕生日", "1", 0},
        {"2024/09/06", "今月", "誕生日", "1", 0},
    });
    m_session->anniversaries.years = {2011, 2035};
    Screen()->ShowMonth(2020, 5);
    Click(Control("ShowListButton"));
    QWidget* panel = Screen()->MonthList();
    QVERIFY(panel->isVisible());
    QCOMPARE(Screen()->MonthList()->ListGrid().Text(1, 2), std::string("五月"));
    // Dragged aside, as a user would to see the days.
    const QPoint moved = panel->pos() + QPoint(40, 30);
    // Moved so that the position tells a refresh from a new opening, which would put the panel
    // back in its usual place.
    panel->move(moved);
    ClearPauseLog();

    Click(Control(control));

    QCOMPARE(m_session->shownMonth.year, year);
    QCOMPARE(m_session->shownMonth.month, month);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->pos(), moved);
    QCOMPARE(Control<QLabel>("MonthListTitle")->text(),
        QStringLiteral("%1年%2月のイベント一覧").arg(year).arg(month));
    const Grid& list = Screen()->MonthList()->ListGrid();
    const std::vector<double> pauses = PauseLog();
    // The step logs a pause of its own, 0.2, so the log is searched for the banner's 0.6 and not
    // compared as a whole.
    const bool banner = std::find(pauses.begin(), pauses.end(), 0.6) != pauses.end();
    if (name.isEmpty()) {
        QVERIFY(Screen()->MonthList()->ListView()->isHidden());
        // Only the heading row is left; the entry of May 2020 must be gone from the hidden list
        // too.
        QCOMPARE(list.Rows(), 1);
        QVERIFY(banner);
    } else {
        QVERIFY(Screen()->MonthList()->ListView()->isVisible());
        QCOMPARE(list.Rows(), 2);
        QCOMPARE(list.Text(1, 2), name.toStdString());
        QVERIFY(!banner);
    }
}

void CalendarScreenTest::unreadableOnAStepClosesTheList()
{
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    Screen()->ShowMonth(2020, 5);
    Click(Control("ShowListButton"));
    QVERIFY(Screen()->MonthList()->isVisible());
    // The file must go first, since a folder can't be made where a file of that name exists. The
    // list was opened while the file could still be read.
    std::filesystem::remove(DbFilePath(m_session->folder));
    std::filesystem::create_directories(DbFilePath(m_session->folder));
    m_boxes->Answer(1);

    Click(Screen()->Arrow(4));

    QVERIFY(m_boxes->Single().text.find("本月のデータ表示") != std::string::npos);
    // May's list under June's calendar would be stale.
    QVERIFY(Screen()->MonthList()->isHidden());
    // The step itself is carried out: only the list fails, and the calendar stands at June.
    QCOMPARE(m_session->shownMonth.month, 6);
}

void CalendarScreenTest::hover_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at"); // twips in CalendarScreen; (-1, -1): the control's centre
    QTest::addColumn<QString>("before"); // the last control hovered before it
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("bold"); // 1 / 0 for 本年, 今月, 本月のデータを表示する, 戻る

    // Before each row 戻る, 本月のデータを表示する and then `before` are hovered:
    // after "ThisMonthButton" the state is 0111 with the hint of 今月.
    const QPoint centre(-1, -1);
    QTest::newRow("arrow 1") << "Arrow1" << centre << "ThisMonthButton"
                             << "年度を少なくします。"
                             << "0111";
    QTest::newRow("arrow 2") << "Arrow2" << centre << "ThisMonthButton"
                             << "次年度に切りかえます。"
                             << "0111";
    QTest::newRow("arrow 3") << "Arrow3" << centre << "ThisMonthButton"
                             << "前月に切りかえます。"
                             << "0111";
    QTest::newRow("arrow 4") << "Arrow4" << centre << "ThisMonthButton"
                             << "来月に切りかえます。"
                             << "0111";
    QTest::newRow("year") << "YearCaption" << centre << "ThisMonthButton"
                          << "カレンダーの年を表示しています。"
                          << "0111";
    QTest::newRow("month") << "MonthCaption" << centre << "ThisMonthButton"
                           << "カレンダーの月を表示しています。"
                           << "0111";
    // 本年 and 今月 take the emphasis from each other, while the other two keep theirs: 0111 becomes
    // 1011.
    QTest::newRow("本年") << "ThisYearButton" << centre << "ThisMonthButton" << kHonnenHint
                          << "1011";
    QTest::newRow("今月") << "ThisMonthButton" << centre << "ThisYearButton" << kKongetsuHint
                          << "0111";
    // The background clears all four first, so the button's own emphasis is seen alone.
    QTest::newRow("list button") << "ShowListButton" << centre << "Background" << kShowListHint
                                 << "0010";
    // The title takes the emphasis from 戻る and leaves the list button's: 0011, then 0010, and 0011
    // again once 戻る is reached. The hint stays that of the list button, as 戻る sets none.
    QTest::newRow("back") << "MonthListBackButton" << centre << "MonthListTitle" << kShowListHint
                          << "0011";
    QTest::newRow("background") << "Background" << QPoint(7000, 300) << "ThisMonthButton"
                                << ""
                                << "0000";
    // The open panel covers the grid from 2500 to 8950 across and from 1500 to 6100 down, so the
    // point is taken beside and below it.
    QTest::newRow("calendar grid") << "CalendarGrid" << QPoint(1000, 6500) << "ThisMonthButton"
                                   << ""
                                   << "0000";
    // To the right of the grid, which ends at 120 + 13440 = 13560. Here the hint is cleared but
    // the emphasis stays, unlike over the background.
    QTest::newRow("the window") << "CalendarScreen" << QPoint(13960, 3000) << "ThisMonthButton"
                                << ""
                                << "0111";
    // Just inside the panel's top left corner at 2500, 1500, so that the panel itself is hit. It
    // clears only the emphasis of 戻る and leaves the hint alone.
    QTest::newRow("panel") << "MonthListPanel" << QPoint(2600, 1550) << "ThisMonthButton"
                           << kKongetsuHint << "0110";
    QTest::newRow("title") << "MonthListTitle" << centre << "ThisMonthButton" << kKongetsuHint
                           << "0110";
    QTest::newRow("month list") << "MonthListGrid" << centre << "ThisMonthButton" << kKongetsuHint
                                << "0110";
}

void CalendarScreenTest::hover()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(QString, before);
    QFETCH(QString, hint);
    QFETCH(QString, bold);
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    Screen()->ShowMonth(2020, 5);
    // The panel has to be open, since 戻る, the title and the list can be hovered only while they
    // are shown.
    Click(Control("ShowListButton"));
    QVERIFY(Screen()->MonthList()->isVisible());
    auto hoverAt
        = [this](QPoint twips) { HoverOver(Screen(), QPoint(Px(twips.x()), Px(twips.y()))); };
    const QPoint backgroundPoint(7000, 300);

    QWidget* back = Control("MonthListBackButton");
    // 戻る first and the list button after it: the second does not clear the first, so a row starts
    // with both emphasized unless its `before` control changes that.
    HoverOver(back);
    QVERIFY(back->font().bold());
    HoverOver(Control("ShowListButton"));
    if (before == "Background")
        hoverAt(backgroundPoint);
    else
        HoverOver(Control(before));

    if (at == QPoint(-1, -1))
        HoverOver(Control(target));
    else
        hoverAt(at);

    QCOMPARE(m_frame->Hint(), hint);
    const QWidget* emphasized[]
        = {Control("ThisYearButton"), Control("ThisMonthButton"), Control("ShowListButton"), back};
    QString shown;
    // One digit for each of the four controls, in the order of the `bold` column, so a failure
    // shows the whole state at once.
    for (const QWidget* widget : emphasized)
        shown += widget->font().bold() ? '1' : '0';
    QCOMPARE(shown, bold);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below it
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(CalendarScreenTest)
#include "calendar_screen_qtest.moc"
