#include "screens/calendar/calendar_screen.h"

#include "screens/calendar/frame_shape.h"
#include "ui/session.h"
#include "core/clock.h"
#include "core/dates.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "app/main_frame.h"
#include "ui/pause.h"
#include "ui/picture_store.h"
#include "core/program_folder.h"
#include "app/screen_hooks.h"
#include "store/anniversary_db.h"
#include "support/box_recorder.h"

#include <QDate>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    return (twips + 7) / 15;
}

QRect PxRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(left + width) - Px(left), Px(top + height) - Px(top));
}

Ymd Date(int y, int m, int d)
{
    return Ymd {
        std::chrono::year(y), std::chrono::month(unsigned(m)), std::chrono::day(unsigned(d))};
}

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
    const QImage shot = widget->parentWidget()->grab(widget->geometry()).toImage();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

const QString kHonnenHint = QStringLiteral("本年に表示を切りかえます。月の変更はありません。");
const QString kKongetsuHint = QStringLiteral("年月をリセットして今月に切りかえます。");
const QString kText21Hint
    = QStringLiteral("現在表示されているカレンダーの記念日、イベントを表示します。");

} // namespace

class Form1Test : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetUpFonts(); }
    void init();
    void cleanup();

    void calendarLayout();
    void topBarControls_data();
    void topBarControls();
    void textBoxesAndColours();
    void hooksFillTheMonth();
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
    void threeAnniversariesOnADay();
    void invalidMonthLeavesEverything();
    void monthListInDateOrder();
    void banners_data();
    void banners();
    void openPanelKeepsNewTitleWithoutList();
    void unreadableDatabaseIsReported();
    void backButtonAndDrag();
    void switchingScreensHidesThePanel();
    void refreshMonthList();
    void hover_data();
    void hover();

private:
    Form1* form() const { return m_frame->form1(); }
    template<class T = QWidget> T* Control(const QString& name) const
    {
        T* widget = form()->findChild<T*>(name);
        if (widget == nullptr)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QPoint InFrame(QWidget* widget, QPoint local) const
    {
        return widget->mapTo(m_frame.get(), local);
    }
    void Click(QWidget* widget, QPoint local)
    {
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {}, InFrame(widget, local));
    }
    void Click(QWidget* widget) { Click(widget, widget->rect().center()); }
    void Press(QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(m_frame->windowHandle(), button, {}, InFrame(widget, local));
        QTest::mouseRelease(m_frame->windowHandle(), button, {}, InFrame(widget, local));
    }
    void HoverOver(QWidget* widget, QPoint local)
    {
        QTest::mouseMove(m_frame->windowHandle(), InFrame(widget, local));
    }
    void HoverOver(QWidget* widget) { HoverOver(widget, widget->rect().center()); }
    // A point of the calendar grid, in twips from its first cell.
    QPoint GridPoint(int left, int top) const { return {Px(left), Px(top)}; }
    QWidget* Cells() const { return form()->calendarView()->viewport(); }
    void WriteDb(const std::vector<Entry>& entries);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<BoxRecorder> m_boxes;
    std::unique_ptr<MDIForm1> m_frame;
};

void Form1Test::init()
{
    ResetAppState();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    SetProgramFolderForTesting(m_folder->path().toStdString());
    std::filesystem::create_directories(DataFolder());
    SetTodayForTesting(Date(2024, 9, 15));
    SetPauseScale(0);
    m_boxes = std::make_unique<BoxRecorder>();
    m_frame = std::make_unique<MDIForm1>();
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    RunScreenHook(ScreenHook::LayOutCalendar);
    ClearPauseLog();
}

void Form1Test::cleanup()
{
    m_frame.reset();
    m_boxes.reset();
    SetPauseScale(1);
    ClearPauseLog();
    SetTodayForTesting(std::nullopt);
    SetProgramFolderForTesting(std::nullopt);
    m_folder.reset();
    ResetAppState();
}

// The anniversary table as the loader leaves it and the same entries, in the
// order given, in the database file.
void Form1Test::WriteDb(const std::vector<Entry>& entries)
{
    Grid& table = App().AnniversaryTable;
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
    QVERIFY(WriteAnniversaryTable().ok());
}

void Form1Test::calendarLayout()
{
    GridView* view = form()->calendarView();
    QCOMPARE(view->objectName(), QStringLiteral("VSFlexGrid1"));
    QCOMPARE(view->geometry(), PxRect(120, 555, 13440, 6190));
    QVERIFY(view->isHidden());
    QVERIFY(view->horizontalHeader()->isHidden());
    QVERIFY(view->verticalHeader()->isHidden());
    QVERIFY(!view->showGrid());
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!view->SelectionHighlight());
    QCOMPARE(App().DayCellMap[42].row, 23);
    QCOMPARE(App().DayCellMap[42].col, 13);

    // Cell 9 is week 2, Monday: 550 + 1898.57 to the right, 930 down.
    QCOMPARE(form()->holidayLabel(1)->geometry(), PxRect(550, 550, 1215, 285));
    QCOMPARE(form()->holidayLabel(9)->geometry(), PxRect(2449, 1480, 1215, 285));
    QCOMPARE(form()->icon(9)->geometry(), PxRect(3349, 1480, 400, 400));
    QCOMPARE(form()->holidayLabel(42)->objectName(), QStringLiteral("Label3_42"));
    QCOMPARE(form()->icon(42)->objectName(), QStringLiteral("Image1_42"));
    QCOMPARE(form()->holidayLabel(1)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(!form()->holidayLabel(1)->autoFillBackground());

    FrameShape* today = form()->todayFrame();
    FrameShape* selection = form()->selectionFrame();
    QCOMPARE(today->objectName(), QStringLiteral("Shape2"));
    QCOMPARE(today->colour(), QColor(255, 255, 0));
    QCOMPARE(today->borderWidth(), 4);
    QCOMPARE(selection->objectName(), QStringLiteral("Shape1"));
    QCOMPARE(selection->colour(), QColor(0, 183, 240));
    QCOMPARE(selection->borderWidth(), 4);
    QVERIFY(today->isHidden());
    QVERIFY(selection->isHidden());

    form()->ShowMonth(2024, 9);
    QVERIFY(view->isVisible());
    const QImage shot = view->viewport()->grab().toImage();
    // Today (Sunday the 15th, cell 16: row 11, column 1) has its yellow frame.
    const QRect frame = PxRect(110, 2390, 1790, 810);
    QCOMPARE(today->geometry(), frame);
    QCOMPARE(shot.pixelColor(frame.left() + 1, frame.center().y()), QColor(255, 255, 0));
    QCOMPARE(shot.pixelColor(frame.left() + 6, frame.center().y()), QColor(255, 201, 199));
}

void Form1Test::topBarControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect"); // checked when valid
    QTest::addColumn<QPoint>("pos"); // checked when not (-1, -1)
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family"); // font checked when not empty
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");

    const QString meiryo = QStringLiteral("Meiryo UI");
    const QPoint any(-1, -1);
    QTest::newRow("本年") << "Label5_1" << PxRect(120, 150, 840, 400) << any << "本年" << meiryo
                          << 11.25 << false;
    QTest::newRow("今月") << "Label5_2" << PxRect(960, 150, 840, 400) << any << "今月" << meiryo
                          << 11.25 << false;
    QTest::newRow("plate") << "Image4" << QRect() << QPoint(Px(120), Px(150)) << ""
                           << "" << 0.0 << false;
    QTest::newRow("year back") << "Image5_1" << PxRect(1920, 210, 270, 270) << any << ""
                               << "" << 0.0 << false;
    QTest::newRow("year forward") << "Image5_2" << PxRect(3480, 210, 270, 270) << any << ""
                                  << "" << 0.0 << false;
    QTest::newRow("month back") << "Image5_3" << PxRect(3960, 210, 270, 270) << any << ""
                                << "" << 0.0 << false;
    QTest::newRow("month forward") << "Image5_4" << PxRect(4950, 210, 270, 270) << any << ""
                                   << "" << 0.0 << false;
    QTest::newRow("year") << "Label2_1" << QRect() << QPoint(Px(2280), Px(120)) << "2024" << meiryo
                          << 15.75 << true;
    QTest::newRow("month") << "Label2_2" << QRect() << QPoint(Px(4230), Px(120)) << "9" << meiryo
                           << 15.75 << true;
    QTest::newRow("年") << "Label21_1" << QRect() << any << "年" << meiryo << 12.0 << true;
    QTest::newRow("月") << "Label21_2" << QRect() << any << "月" << meiryo << 12.0 << true;
    QTest::newRow("list button") << "Text21" << PxRect(11280, 210, 2175, 225) << any
                                 << "本月のデータを表示する" << meiryo << 9.0 << false;
    QTest::newRow("banner") << "コメント表示" << PxRect(1560, 2640, 7875, 465) << any << ""
                            << "ＭＳ Ｐゴシック" << 15.75 << true;
    QTest::newRow("title") << "Label4" << QRect() << any << "" << meiryo << 11.25 << false;
    QTest::newRow("back") << "Command4" << QRect() << any << "戻る" << meiryo << 9.0 << false;
}

void Form1Test::topBarControls()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QPoint, pos);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    form()->ShowTodayMonth();
    QWidget* widget = Control(name);
    if (rect.isValid())
        QCOMPARE(widget->geometry(), rect);
    if (pos != QPoint(-1, -1))
        QCOMPARE(widget->pos(), pos);
    if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        QCOMPARE(edit->text(), text);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        QCOMPARE(button->text(), text);
    if (!family.isEmpty()) {
        QCOMPARE(widget->font().family(), family);
        QCOMPARE(widget->font().pointSizeF(), points);
        QCOMPARE(widget->font().bold(), bold);
    }
}

void Form1Test::textBoxesAndColours()
{
    auto* text21 = Control<QLineEdit>("Text21");
    QVERIFY(text21->isReadOnly());
    QVERIFY(!text21->hasFrame());
    QCOMPARE(text21->alignment(), Qt::AlignCenter);
    QCOMPARE(text21->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(text21->palette().color(QPalette::Base), QColor(255, 255, 255));
    QCOMPARE(Control("Label7")->palette().color(QPalette::Window), QColor(255, 255, 255));
    QVERIFY(Control("Label7")->geometry().contains(text21->geometry()));
    for (const char* name : {"Label2_1", "Label2_2", "Label21_1", "Label21_2"})
        QCOMPARE(Control(name)->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    for (const char* name : {"Label5_1", "Label5_2"}) {
        auto* label = Control<QLabel>(name);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QVERIFY(!label->autoFillBackground());
        QVERIFY(Control("Image4")->geometry().contains(label->geometry()));
    }
    QVERIFY(Control<QLabel>("Label4")->wordWrap());
    QVERIFY(Control("コメント表示")->isHidden());
    QVERIFY(form()->monthListPanel()->isHidden());
}

void Form1Test::hooksFillTheMonth()
{
    RunScreenHook(ScreenHook::ShowTodayMonth);
    QCOMPARE(Control<QLabel>("Label2_1")->text(), QStringLiteral("2024"));
    QCOMPARE(Control<QLabel>("Label2_2")->text(), QStringLiteral("9"));
    QCOMPARE(App().CurrentYear, std::string("2024"));
    QCOMPARE(App().CurrentMonth, std::string("9"));
    // 1 September 2024 is a Sunday: cell 1.
    QCOMPARE(form()->calendarGrid().Text(3, 1), std::string("1"));

    // 1 July 2019 is a Monday: cell 2. The captions are not the fill's.
    App().CurrentYear = "2019";
    App().CurrentMonth = "7";
    RunScreenHook(ScreenHook::RefreshMonth);
    QCOMPARE(form()->calendarGrid().Text(3, 1), std::string());
    QCOMPARE(form()->calendarGrid().Text(3, 3), std::string("1"));
    QCOMPARE(Control<QLabel>("Label2_1")->text(), QStringLiteral("2024"));

    // "年" and "月" follow their numbers.
    QLabel* year = Control<QLabel>("Label2_1");
    QLabel* unit = Control<QLabel>("Label21_1");
    QCOMPARE(unit->x(), year->geometry().right() + 1);
}

void Form1Test::arrows_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("firstYear");
    QTest::addColumn<int>("lastYear");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<int>("expectedYear");
    QTest::addColumn<int>("expectedMonth");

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
    QTest::newRow("range widened by the data") << 2011 << 1 << 1950 << 2140 << 3 << 2010 << 12;
}

void Form1Test::arrows()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, firstYear);
    QFETCH(int, lastYear);
    QFETCH(int, arrow);
    QFETCH(int, expectedYear);
    QFETCH(int, expectedMonth);
    App().FirstYear = std::int16_t(firstYear);
    App().LastYear = std::int16_t(lastYear);
    form()->ShowMonth(year, month);
    // The fill hides the selection frame: it must run even when nothing changes.
    form()->SelectDay(10);
    QVERIFY(form()->selectionFrame()->isVisible());
    ClearPauseLog();

    Click(Control(QStringLiteral("Image5_%1").arg(arrow)));

    QCOMPARE(Control<QLabel>("Label2_1")->text(), QString::number(expectedYear));
    QCOMPARE(Control<QLabel>("Label2_2")->text(), QString::number(expectedMonth));
    QCOMPARE(App().CurrentYear, std::to_string(expectedYear));
    QCOMPARE(App().CurrentMonth, std::to_string(expectedMonth));
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
    QVERIFY(form()->selectionFrame()->isHidden());
    const int firstCell = Weekday(Date(expectedYear, expectedMonth, 1));
    const CellPos pos = App().DayCellMap[firstCell];
    QCOMPARE(form()->calendarGrid().Text(pos.row, pos.col), std::string("1"));
}

void Form1Test::pressedPictureDuringThePause_data()
{
    QTest::addColumn<int>("arrow");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("normal");
    QTest::newRow("year back") << 1 << 3 << 1;
    QTest::newRow("year forward") << 2 << 4 << 2;
    QTest::newRow("month back") << 3 << 3 << 1;
    QTest::newRow("month forward") << 4 << 4 << 2;
}

void Form1Test::pressedPictureDuringThePause()
{
    QFETCH(int, arrow);
    QFETCH(int, pressed);
    QFETCH(int, normal);
    form()->ShowMonth(2020, 6);
    QCOMPARE(form()->arrowPictureNumber(arrow), normal);
    int during = 0;
    QImage shownDuring;
    // Runs inside the zero-scaled pause, which processes pending events once.
    QTimer::singleShot(0, this, [&] {
        during = form()->arrowPictureNumber(arrow);
        shownDuring = form()->arrow(arrow)->pixmap().toImage();
    });
    Click(form()->arrow(arrow));
    QCOMPARE(during, pressed);
    QCOMPARE(shownDuring, Form90::Picture(pressed, form()->arrow(arrow)->size()).toImage());
    QCOMPARE(form()->arrowPictureNumber(arrow), normal);
    QCOMPARE(form()->arrow(arrow)->pixmap().toImage(),
        Form90::Picture(normal, form()->arrow(arrow)->size()).toImage());
}

void Form1Test::jumps_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("expectedYear");
    QTest::addColumn<int>("expectedMonth");
    QTest::newRow("本年 keeps the month") << "Label5_1" << QDate(2024, 9, 15) << 2024 << 6;
    QTest::newRow("今月") << "Label5_2" << QDate(2024, 9, 15) << 2024 << 9;
    QTest::newRow("本年 beyond LastYear") << "Label5_1" << QDate(2040, 3, 1) << 2040 << 6;
    QTest::newRow("今月 before FirstYear") << "Label5_2" << QDate(2005, 11, 2) << 2005 << 11;
}

void Form1Test::jumps()
{
    QFETCH(QString, button);
    QFETCH(QDate, today);
    QFETCH(int, expectedYear);
    QFETCH(int, expectedMonth);
    form()->ShowMonth(2018, 6);
    SetTodayForTesting(Date(today.year(), today.month(), today.day()));
    ClearPauseLog();

    Click(Control(button));

    QCOMPARE(Control<QLabel>("Label2_1")->text(), QString::number(expectedYear));
    QCOMPARE(Control<QLabel>("Label2_2")->text(), QString::number(expectedMonth));
    QCOMPARE(App().CurrentYear, std::to_string(expectedYear));
    QCOMPARE(App().CurrentMonth, std::to_string(expectedMonth));
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
    const int firstCell = Weekday(Date(expectedYear, expectedMonth, 1));
    const CellPos pos = App().DayCellMap[firstCell];
    QCOMPARE(form()->calendarGrid().Text(pos.row, pos.col), std::string("1"));
}

void Form1Test::pressOnTheGrid_data()
{
    QTest::addColumn<QPoint>("twips");
    QTest::addColumn<int>("button");
    QTest::addColumn<QRect>("frame");

    // Grid column 7 (Wednesday) spans 5790..7620, the header row 80..430.
    QTest::newRow("weekday header above Wednesday")
        << QPoint(6705, 255) << int(Qt::LeftButton) << PxRect(5750, 470, 1910, 930);
    QTest::newRow("day number of Sunday, week 1")
        << QPoint(300, 685) << int(Qt::LeftButton) << PxRect(50, 470, 1910, 930);
    QTest::newRow("second event line of Saturday, week 6")
        << QPoint(12405, 5885) << int(Qt::LeftButton) << PxRect(11450, 5120, 1910, 930);
    QTest::newRow("spacer above week 2 belongs to week 2")
        << QPoint(1000, 1400) << int(Qt::LeftButton) << PxRect(50, 1400, 1910, 930);
    QTest::newRow("top margin") << QPoint(1000, 40) << int(Qt::LeftButton) << QRect();
    QTest::newRow("right button") << QPoint(300, 685) << int(Qt::RightButton) << QRect();
}

void Form1Test::pressOnTheGrid()
{
    QFETCH(QPoint, twips);
    QFETCH(int, button);
    QFETCH(QRect, frame);
    form()->ShowMonth(2020, 5);
    Press(Cells(), GridPoint(twips.x(), twips.y()), Qt::MouseButton(button));
    FrameShape* selection = form()->selectionFrame();
    if (frame.isNull()) {
        QVERIFY(selection->isHidden());
        return;
    }
    QVERIFY(selection->isVisible());
    QCOMPARE(selection->geometry(), frame);
}

void Form1Test::pressOnHolidayLabel()
{
    // February 2020: 1st is Saturday (cell 7), the 24th a substitute holiday (cell 30).
    form()->ShowMonth(2020, 2);
    QLabel* label = form()->holidayLabel(30);
    QCOMPARE(label->text(), QStringLiteral("振替休日"));
    QCOMPARE(form()->holidayLabel(17)->text(), QStringLiteral("建国記念日"));
    Press(label, label->rect().center(), Qt::RightButton);
    QVERIFY(form()->selectionFrame()->isVisible());
    // Cell 30: grid row 19, column 3 (left 1990, top 4230).
    QCOMPARE(form()->selectionFrame()->geometry(), PxRect(1950, 4190, 1910, 930));
}

void Form1Test::todayFrameOnNeighbouringMonthDay()
{
    SetTodayForTesting(Date(2020, 1, 30));
    form()->ShowMonth(2020, 2);
    FrameShape* today = form()->todayFrame();
    QVERIFY(today->isVisible());
    // 30 January is cell 5: grid row 3, column 9 (left 7690, top 510).
    QCOMPARE(today->geometry(), PxRect(7710, 530, 1790, 810));
    QCOMPARE(form()->calendarGrid().Text(3, 9), std::string());

    SetTodayForTesting(Date(2020, 6, 1));
    form()->ShowMonth(2020, 2);
    QVERIFY(today->isHidden());
}

void Form1Test::threeAnniversariesOnADay()
{
    WriteDb({
        {"2020/02/11", "山田 太郎", "誕生日", "40", 5},
        {"2020/02/11", "山田 花子", "結婚記念日", "10", 7},
        {"2020/02/11", "山田 一郎", "一周忌", "1", 9},
        {"2020/03/01", "鈴木", "誕生日", "3", 2},
    });
    form()->ShowMonth(2020, 2);
    // 11 February 2020: cell 17, grid row 11, column 5.
    const Grid& grid = form()->calendarGrid();
    QCOMPARE(grid.Text(11, 5), std::string("11"));
    QCOMPARE(grid.Text(12, 5), std::string("山田 太郎 誕生日"));
    QCOMPARE(grid.Text(13, 5), std::string("山田 花子 結婚記念日 ◇"));
    QCOMPARE(form()->holidayLabel(17)->text(), QStringLiteral("建国記念日"));
    QVERIFY(HasInk(form()->holidayLabel(17), QColor(255, 0, 0)));
    QLabel* icon = form()->icon(17);
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->pixmap().toImage(), Form90::Icon(5, icon->size()).toImage());
    for (int n = 1; n <= 42; ++n) {
        if (n != 17)
            QVERIFY2(form()->icon(n)->isHidden(), qPrintable(QString::number(n)));
    }
}

void Form1Test::invalidMonthLeavesEverything()
{
    form()->ShowMonth(2020, 2);
    form()->SelectDay(20);
    form()->RunMonthFill(2020, 13);
    form()->RunMonthFill(2020, 0);
    QVERIFY(form()->selectionFrame()->isVisible());
    QCOMPARE(form()->calendarGrid().Text(3, 13), std::string("1"));
    QCOMPARE(form()->holidayLabel(17)->text(), QStringLiteral("建国記念日"));
}

void Form1Test::monthListInDateOrder()
{
    WriteDb({
        {"2020/5/3", "山田 花子", "誕生日", "03", 1},
        {"2020/06/01", "鈴木", "誕生日", "3", 0},
        {"2020/05/01", "田中 一郎", "結婚記念日", "10", 2},
        {"2021/05/02", "佐藤", "誕生日", "1", 0},
    });
    QStringList hidden;
    m_frame->switchHooks().hideUpcomingWindow = [&hidden] { hidden << "upcoming"; };
    m_frame->switchHooks().hideCommentWindow = [&hidden] { hidden << "comment"; };
    form()->ShowMonth(2020, 5);
    ClearPauseLog();

    Press(Control("Text21"), {10, 5}, Qt::RightButton);

    QCOMPARE(hidden, (QStringList {"upcoming", "comment"}));
    QWidget* panel = form()->monthListPanel();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), PxRect(2500, 1500, 6450, 4600));
    QCOMPARE(Control<QLabel>("Label4")->text(), QStringLiteral("2020年5月のイベント一覧"));
    QVERIFY(form()->monthListView()->isVisible());
    QCOMPARE(m_frame->focusWidget(), Control("Command4"));
    QVERIFY(PauseLog().empty());

    const Grid& list = form()->monthListGrid();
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
        QCOMPARE(list.Style(0, c).align, Align::Center);
    }
    QCOMPARE(list.RowHeight(0), 350);
    QCOMPARE(list.RowHeight(2), 350);
}

void Form1Test::banners_data()
{
    QTest::addColumn<bool>("emptyDatabase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("panelDuring");
    QTest::newRow("empty database") << true << "データが登録されていません。" << 2.0 << true;
    QTest::newRow("no entries this month")
        << false << "本月の記念日は登録されていません。" << 0.6 << false;
}

void Form1Test::banners()
{
    QFETCH(bool, emptyDatabase);
    QFETCH(QString, text);
    QFETCH(double, seconds);
    QFETCH(bool, panelDuring);
    if (!emptyDatabase)
        WriteDb({{"2020/06/01", "鈴木", "誕生日", "3", 0}});
    form()->ShowMonth(2020, 5);
    ClearPauseLog();
    auto* banner = Control<QLineEdit>("コメント表示");
    QWidget* panel = form()->monthListPanel();
    bool bannerShown = false;
    bool panelShown = false;
    bool listShown = false;
    QString shownText;
    QTimer::singleShot(0, this, [&] {
        bannerShown = banner->isVisible();
        shownText = banner->text();
        panelShown = panel->isVisible();
        listShown = form()->monthListView()->isVisible();
    });

    Click(Control("Text21"));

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

void Form1Test::openPanelKeepsNewTitleWithoutList()
{
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    form()->ShowMonth(2020, 5);
    Click(Control("Text21"));
    QVERIFY(form()->monthListView()->isVisible());
    Click(form()->arrow(4));
    ClearPauseLog();

    Click(Control("Text21"));

    QCOMPARE(PauseLog(), std::vector<double> {0.6});
    QVERIFY(form()->monthListPanel()->isVisible());
    QCOMPARE(Control<QLabel>("Label4")->text(), QStringLiteral("2020年6月のイベント一覧"));
    QVERIFY(form()->monthListView()->isHidden());
}

void Form1Test::unreadableDatabaseIsReported()
{
    // A folder where the file should be: reading fails, which is no empty database.
    std::filesystem::create_directories(DbFilePath());
    form()->ShowMonth(2020, 5);
    ClearPauseLog();
    m_boxes->Answer(1);

    Click(Control("Text21"));

    const BoxRequest box = m_boxes->single();
    QCOMPARE(box.title, std::string("エラー発生表示"));
    QVERIFY(box.text.find("本月のデータ表示") != std::string::npos);
    QVERIFY(PauseLog().empty());
    QVERIFY(form()->monthListPanel()->isHidden());
}

void Form1Test::backButtonAndDrag()
{
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    form()->ShowMonth(2020, 5);
    Click(Control("Text21"));
    QWidget* panel = form()->monthListPanel();
    QVERIFY(panel->isVisible());
    auto* back = Control<QPushButton>("Command4");
    QCOMPARE(back->palette().color(QPalette::Button), QColor(192, 255, 255));

    // Held on the title, the panel follows the pointer.
    QLabel* title = Control<QLabel>("Label4");
    const QPoint start = panel->pos();
    const QPoint grip = InFrame(title, {20, 10});
    QTest::mousePress(m_frame->windowHandle(), Qt::LeftButton, {}, grip);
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
    Click(Control("Text21"));
    QVERIFY(panel->isVisible());
    QTest::keyClick(back, Qt::Key_Space);
    QVERIFY(panel->isHidden());

    // Opened again, it stands in its place.
    Click(Control("Text21"));
    QCOMPARE(panel->pos(), start);
}

void Form1Test::switchingScreensHidesThePanel()
{
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    form()->ShowMonth(2020, 5);
    Click(Control("Text21"));
    QVERIFY(form()->monthListPanel()->isVisible());
    m_frame->SwitchScreen(3);
    m_frame->SwitchScreen(1);
    QVERIFY(form()->monthListPanel()->isHidden());
}

void Form1Test::refreshMonthList()
{
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    form()->ShowMonth(2020, 5);
    ClearPauseLog();
    form()->RefreshMonthList();
    QVERIFY(form()->monthListPanel()->isHidden());
    QVERIFY(PauseLog().empty());

    Click(Control("Text21"));
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}, {"2020/05/09", "佐藤", "一周忌", "1", 0}});
    form()->RefreshMonthList();
    QVERIFY(form()->monthListPanel()->isVisible());
    QCOMPARE(form()->monthListGrid().Rows(), 3);
    QCOMPARE(form()->monthListGrid().Text(2, 2), std::string("佐藤"));
}

void Form1Test::hover_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at"); // twips in Form1; (-1, -1): the control's centre
    QTest::addColumn<QString>("before"); // the last control hovered before it
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("bold"); // 1 / 0 for 本年, 今月, 本月のデータを表示する, 戻る

    // Before each row 戻る, 本月のデータを表示する and then `before` are hovered:
    // after "Label5_2" the state is 0111 with the hint of 今月.
    const QPoint centre(-1, -1);
    QTest::newRow("arrow 1") << "Image5_1" << centre << "Label5_2"
                             << "年度を少なくします。"
                             << "0111";
    QTest::newRow("arrow 2") << "Image5_2" << centre << "Label5_2"
                             << "次年度に切りかえます。"
                             << "0111";
    QTest::newRow("arrow 3") << "Image5_3" << centre << "Label5_2"
                             << "前月に切りかえます。"
                             << "0111";
    QTest::newRow("arrow 4") << "Image5_4" << centre << "Label5_2"
                             << "来月に切りかえます。"
                             << "0111";
    QTest::newRow("year") << "Label2_1" << centre << "Label5_2"
                          << "カレンダーの年を表示しています。"
                          << "0111";
    QTest::newRow("month") << "Label2_2" << centre << "Label5_2"
                           << "カレンダーの月を表示しています。"
                           << "0111";
    QTest::newRow("本年") << "Label5_1" << centre << "Label5_2" << kHonnenHint << "1011";
    QTest::newRow("今月") << "Label5_2" << centre << "Label5_1" << kKongetsuHint << "0111";
    QTest::newRow("list button") << "Text21" << centre << "Picture5" << kText21Hint << "0010";
    QTest::newRow("back") << "Command4" << centre << "Label4" << kText21Hint << "0011";
    QTest::newRow("background") << "Picture5" << QPoint(7000, 300) << "Label5_2"
                                << ""
                                << "0000";
    QTest::newRow("calendar grid") << "VSFlexGrid1" << QPoint(1000, 6500) << "Label5_2"
                                   << ""
                                   << "0000";
    QTest::newRow("the window") << "Form1" << QPoint(13960, 3000) << "Label5_2"
                                << ""
                                << "0111";
    QTest::newRow("panel") << "MonthListPanel" << QPoint(2600, 1550) << "Label5_2" << kKongetsuHint
                           << "0110";
    QTest::newRow("title") << "Label4" << centre << "Label5_2" << kKongetsuHint << "0110";
    QTest::newRow("month list") << "VSFlexGrid2" << centre << "Label5_2" << kKongetsuHint << "0110";
}

void Form1Test::hover()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(QString, before);
    QFETCH(QString, hint);
    QFETCH(QString, bold);
    WriteDb({{"2020/05/01", "田中", "誕生日", "3", 0}});
    form()->ShowMonth(2020, 5);
    Click(Control("Text21"));
    QVERIFY(form()->monthListPanel()->isVisible());
    auto hoverAt
        = [this](QPoint twips) { HoverOver(form(), QPoint(Px(twips.x()), Px(twips.y()))); };
    const QPoint backgroundPoint(7000, 300);

    QWidget* back = Control("Command4");
    HoverOver(back);
    QVERIFY(back->font().bold());
    HoverOver(Control("Text21"));
    if (before == "Picture5")
        hoverAt(backgroundPoint);
    else
        HoverOver(Control(before));

    if (at == QPoint(-1, -1))
        HoverOver(Control(target));
    else
        hoverAt(at);

    QCOMPARE(m_frame->hint(), hint);
    const QWidget* emphasized[]
        = {Control("Label5_1"), Control("Label5_2"), Control("Text21"), back};
    QString shown;
    for (const QWidget* widget : emphasized)
        shown += widget->font().bold() ? '1' : '0';
    QCOMPARE(shown, bold);
}

QTEST_MAIN(Form1Test)
#include "calendar_screen_qtest.moc"
