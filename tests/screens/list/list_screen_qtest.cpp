/*
 * Drives the list screen inside a real main frame with simulated keys, clicks and pointer moves,
 * and checks what the user would see, hear asked in message boxes or find in the exported
 * workbook. A test usually calls Load, which sends sample rows through the database file and back
 * into the session, then acts on the controls and compares the names the view's model shows. Rows
 * are counted in two ways: a place counts hidden rows too, a shown index does not. Message box
 * answers are queued before the action that raises the box, and the desktop shell is replaced by a
 * recorder. The frame, session and box recorder are shared through the fixture, and init and
 * cleanup start and stop them around each test.
 */
#include "screens/list/list_screen.h"

#include "app/main_frame.h"
#include "app/start_up.h"
#include "app/start_up_testing.h"
#include "screens/list/list_view.h"
#include "calc/table_columns.h"
#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "core/clock_testing.h"
#include "core/data_folder.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"
#include "support/box_recorder.h"
#include "support/frame_fixture.h"
#include "support/run_program.h"
#include "ui/fonts.h"
#include "ui/pause.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/shell_testing.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QAbstractItemModelTester>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdio>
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
    // Adding 7 before the division rounds remainders up to 7 down and 8 or more up: 120 gives 127
    // / 15, so 8, and 1850 gives 1857 / 15, so 123. The division is done in floating point with
    // floor because negative positions occur: -30 gives -23 / 15, which floors to -2, where
    // integer division would give -1.
    return int(std::floor((twips + 7) / 15.0));
}

// Rounds both edges and takes the size from their difference, so neighbouring controls meet
// without a gap or an overlap. The width can differ from the rounded width: left 5 and width 5
// have edges 0 and 1, a width of 1, though Px(5) is 0.
QRect PxRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(left + width) - Px(left), Px(top + height) - Px(top));
}

// One expected row, with its fields as the text stored in the table, in the order Listing writes
// them out.
struct Entry
{
    std::string date;
    std::string name;
    std::string label;
    std::string elapsed;
};

// In date order, every year inside the navigable 2011..2035.
const std::vector<Entry> kEntries = {
    {"2014/03/01", "山田太郎", "誕生日", "40"},
    {"2015/06/10", "ガス点検", "点検", "0"},
    {"2018/11/15", "ABC商事", "創立記念", "10"},
    {"2020/01/05", "山田花子", "三回忌", "2"},
    {"2020/12/31", "佐藤一郎", "七五三 3歳 男", "3"},
    {"2022/07/07", "鈴木", "結婚記念日", "5"},
    {"2030/02/02", "田中", "一周忌", "1"},
    {"2035/04/04", "山田太郎", "還暦", "60"},
};

// The expected texts are spelled out here and not taken from the screen's code, so a changed
// wording, space or line break in the program fails a test.
const QString kEmptyYearMessage = QStringLiteral("空白のキーワードは検索出来ません。");
const QString kEmptyKeywordMessage = QStringLiteral("検索キーワードを入力してください。");
const QString kYearSearchHint
    = QStringLiteral("年度で絞込検索します。2015-2022 で範囲も検索できます。　");
const QString kYearBoxHint = QStringLiteral("年度を検索します。2015-2022 で範囲も検索できます。");
const QString kResetHint = QStringLiteral("検索結果を破棄して全データを表示します。");
const QString kKeywordBoxHint
    = QStringLiteral("検索キーワードを入力します。　絞り検索になりますので新規に検索する場合は"
                     "再表示で検索をリセットしてください。");
const QString kNarrowHint = QStringLiteral("現在の検索結果からさらに絞り込んで検索します。");
const QString kFullSearchHint = QStringLiteral("全検索です。検索結果を破棄して新規に検索します。");
const QString kExportHint
    = QStringLiteral("現在のデータをエクセルに出力します。ファイル名は　◆記念日検索出力.xlsです。"
                     "表計算ソフトが必要です。");

// Appended directly to the cabinet folder by WorkbookPath.
const char kWorkbookName[] = "◆記念日検索出力.xls";
const std::string kExportQuestion
    = "現在表示されているデータをエクセルに転送します。\r  \r実行しますか?\r  \r";
const std::string kOpenQuestion = "エクセルへの転送は完了しました。\r  \r"
                                  "このファイルを起動しますか?\r  \r"
                                  "表計算ソフトが必要です。\r  \r"
                                  "すでに起動している場合は二重起動エラーになるので\r  \r"
                                  "終了させてください。\r  \r"
                                  "実行しますか?\r  \r";

// What xlrd reads from a workbook (see tests/export/read_workbook.py); empty
// when it could not read it.
std::string ReadBack(const std::string& path)
{
    // A non-zero exit discards what the reader had already printed, so half a listing cannot be
    // compared by accident. The empty result then fails each comparison with Listing, which has at
    // least its two heading lines.
    std::string listing;
    if (memoran::test::RunProgram(
            {"/usr/bin/python3", MEMORAKU_SOURCE_DIR "/tests/export/read_workbook.py", path},
            &listing)
        != 0)
        listing.clear();
    return listing;
}

// Builds the text ReadBack should give for these rows: a sheet line with the name, row count and
// column count, then the titles, then the rows. The titles count as a row, so three entries give 4
// and 4, and no entries give 1 and 4.
std::string Listing(const std::vector<Entry>& rows)
{
    std::string out = "sheet\t記念日出力\t" + std::to_string(rows.size() + 1) + "\t4\n"
        + "記念日\t氏名\t区分\t経過年\n";
    for (const Entry& e : rows)
        out += e.date + "\t" + e.name + "\t" + e.label + "\t" + e.elapsed + "\n";
    return out;
}

// What one request to the shell looked like. The banner is captured during the call because the
// export changes its text and hides it before the click returns.
struct ShellCall
{
    std::string path;
    ShellVerb verb;
    QString bannerText; // the banner while the shell is asked
    bool bannerShown;
};

} // namespace

// Qt Test runs the private slots as tests in declaration order, calling init and cleanup around
// each of them and around each data row. A slot ending in _data supplies the rows for the slot of
// the same name and is not a test itself.
class ListScreenTest : public QObject, protected memoran::test::FrameFixture
{
    Q_OBJECT
private slots:
    // Runs once before the first test; the controls test compares font family, size and weight.
    void initTestCase() { SetUpFonts(); }
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void tableHiddenUntilLoaded();
    void searches_data();
    void searches();
    void emptyBoxes();
    void narrowingAfterNarrowing();
    void searchShowsTheFirstRowFound();
    void escapeEmptiesTheBox_data();
    void escapeEmptiesTheBox();
    void resetOnThreeEntries();
    void headerSort();
    void pressCopiesTheCurrentCell();
    void otherPressesDoNotSort();
    void wholeNewListAfterSaveOrDelete();
    void noTypingInTheList();
    void hover_data();
    void hover();
    void resizeKeepsTheBottomMargin();
    void startUpPutsThisYearIntoTheBox();
    void exportWritesTheShownRows_data();
    void exportWritesTheShownRows();
    void exportNoAtTheFirstQuestion();
    void exportNoAtTheSecondQuestion();
    void exportWithoutTheFile();
    void exportFailedSave();
    void firstStartThenExport();

private:
    // Watches the model of the frame made in init, and is released in cleanup before that frame is
    // stopped.
    std::unique_ptr<QAbstractItemModelTester> m_modelTester;
    // Asked of the frame on each call and not kept in a member, because the start-up tests replace
    // the frame half way through.
    ListScreen* Screen() const { return m_frame->List(); }
    const ListRows& Rows() const { return Screen()->Rows(); }
    // Takes a place, which counts hidden rows, so it can read a row the view does not show. The
    // result is copied into a string of its own because the text may lie in the local buffer.
    std::string RowText(int place, int col) const
    {
        std::string buffer;
        return std::string(Rows().Text(place, col, buffer));
    }
    // Searches the screen's whole child tree by object name and type. A missing name or a wrong
    // type ends the whole test run at once, as a null pointer here would crash later with less to
    // go on.
    template<class T = QWidget> T* Control(const QString& name) const
    {
        T* widget = Screen()->findChild<T*>(name);
        if (widget == nullptr)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    // Events are sent to the window, so a point in a widget has to be turned into frame
    // coordinates first.
    QPoint InFrame(QWidget* widget, QPoint local) const
    {
        return widget->mapTo(m_frame.get(), local);
    }
    // Sends the click to the window and lets Qt find the widget under the point. A control that is
    // covered, hidden or misplaced therefore does not get the click, as it would if the event went
    // to the widget directly.
    void Click(QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(m_frame->windowHandle(), button, modifiers, InFrame(widget, local));
    }
    void Click(QWidget* widget) { Click(widget, widget->rect().center()); }
    // Goes through the window like Click, so Qt produces the enter and leave events for the
    // widgets the pointer passes between.
    void HoverOver(QWidget* widget, QPoint local)
    {
        QTest::mouseMove(m_frame->windowHandle(), InFrame(widget, local));
    }
    void HoverOver(QWidget* widget) { HoverOver(widget, widget->rect().center()); }
    // The database file and the table loaded from it, as at start-up.
    void Load(const std::vector<Entry>& entries);
    std::string WorkbookPath() const { return m_session->folder.cabinet + kWorkbookName; }
    // The shell recorded instead of the desktop, answering `result`.
    void RecordShell(int result)
    {
        // The recorder holds this object and asks for the current screen when it is called, so
        // cleanup takes it out before the frame goes away.
        SetShellForTesting([this, result](const std::string& path, ShellVerb verb) {
            m_shellCalls.push_back(
                {path, verb, Screen()->Banner()->text(), Screen()->Banner()->isVisible()});
            return result;
        });
    }
    // One element for each request since the test began, in call order; empty means the shell was
    // not asked.
    std::vector<ShellCall> m_shellCalls;
    // The names of the rows the list shows, top to bottom.
    QStringList ShownNames() const;
    // The middle of the cell of a list place and column, and of a column's title.
    QPoint CellPoint(int place, int col) const;
    // Both points are in viewport coordinates, the cell's in the view's viewport and the title's
    // in the header's, so Click needs that viewport as its widget.
    QPoint HeaderPoint(int col) const;
};

// Fixes the date at 15 September 2024, on which the start-up tests rely when they expect the year
// 2024, and brings up the list as screen 3. If a check fails here, Qt Test skips the test function
// and still calls cleanup.
void ListScreenTest::init()
{
    QVERIFY(StartFrame(Ymd {std::chrono::year(2024), std::chrono::month(9), std::chrono::day(15)}));
    m_frame->ShowScreen(3);
    // Qt's checker of the model's answers and signals, through every test.
    m_modelTester = std::make_unique<QAbstractItemModelTester>(
        Screen()->TableView()->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void ListScreenTest::cleanup()
{
    // Runs after failed tests too. The order matters: the shell recorder reads the screen and the
    // model tester refers to its model, so both are dropped before StopFrame ends the frame.
    SetShellForTesting({});
    m_shellCalls.clear();
    m_modelTester.reset();
    StopFrame();
}

// Fills the session's table, writes it to the database file and loads it back, so the tests see
// rows that have been through the file. The checks inside return from this helper alone; the
// calling test goes on, though it is marked as failed.
void ListScreenTest::Load(const std::vector<Entry>& entries)
{
    Grid& table = m_session->anniversaries.table;
    // Row 0 is kept for the titles, hence the extra row: eight entries make nine rows, and entry 0
    // goes to row 1.
    table.Reset(int(entries.size()) + 1, kDbColCount);
    for (int r = 1; r <= int(entries.size()); ++r) {
        const Entry& e = entries[std::size_t(r - 1)];
        table.SetText(r, kDbColDate, e.date);
        table.SetText(r, kDbColName, e.name);
        table.SetText(r, kDbColLabel, e.label);
        table.SetText(r, kDbColElapsed, e.elapsed);
        table.SetText(r, kDbColIconNumber, "0");
    }
    QVERIFY(WriteAnniversaryTable(DbFilePath(m_session->folder), &m_session->anniversaries).ok());
    QVERIFY(LoadAnniversaryDb(DbFilePath(m_session->folder), &m_session->anniversaries).ok());
    // The program loads while another screen is shown; this one is shown now.
    Screen()->ShowOccasions();
    // Lets queued show and layout events run, since tests measure and click right after this call.
    QCoreApplication::processEvents();
}

// Asks the view's model, which leaves hidden rows out, so the result is what the user sees and its
// size is the number of shown rows. Rows().Size() counts the hidden ones as well. ViewCol turns
// the database column into the model's column.
QStringList ListScreenTest::ShownNames() const
{
    const ListModel* model = Screen()->TableView()->Model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, ListModel::ViewCol(kDbColName)).data().toString();
    return names;
}

// Turns the place into a shown index before asking for the rectangle, as model rows count shown
// rows only. The row has to be shown and scrolled into view for a click there to hit it.
QPoint ListScreenTest::CellPoint(int place, int col) const
{
    ListView* view = Screen()->TableView();
    return view
        ->visualRect(view->Model()->index(Rows().ShownIndexOf(place), ListModel::ViewCol(col)))
        .center();
}

// Uses the section's position in the viewport, which allows for horizontal scrolling, and aims at
// the middle to stay clear of the edges where a drag would resize the column.
QPoint ListScreenTest::HeaderPoint(int col) const
{
    ListView* view = Screen()->TableView();
    QHeaderView* header = view->horizontalHeader();
    const int section = ListModel::ViewCol(col);
    return {header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
        header->height() / 2};
}

// Positions and sizes are given in twips and turned into pixels by PxRect. An invalid QColor means
// that the base colour is not checked for that row.
void ListScreenTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect"); // in the parent
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("base"); // a text box's colour when valid

    const QColor box(192, 192, 255);
    // Starts 30 twips above the top of the screen, so its pixel top is -2.
    QTest::newRow("background") << "Background" << PxRect(0, -30, 13935, 8655) << "" << 9.0 << false
                                << QColor();
    QTest::newRow("year box") << "YearBox" << PxRect(120, 150, 1695, 375) << "" << 9.75 << false
                              << box;
    QTest::newRow("年度検索") << "YearSearchButton" << PxRect(1850, 150, 1455, 375) << "年度検索"
                              << 9.0 << false << QColor();
    QTest::newRow("再表示") << "ResetButton" << PxRect(3660, 140, 915, 435) << "再表示" << 9.75
                            << false << QColor();
    QTest::newRow("keyword box") << "KeywordBox" << PxRect(4680, 150, 2250, 390) << "" << 9.0
                                 << false << box;
    QTest::newRow("plate") << "SearchPlate" << PxRect(6960, 150, 3255, 375) << "" << 9.0 << false
                           << QColor();
    QTest::newRow("エクセル出力") << "ExportButton" << PxRect(10440, 150, 1455, 375)
                                  << "エクセル出力" << 9.0 << false << QColor();
    // The banner is hidden at this stage, yet its place, font and colour can be checked all the
    // same.
    QTest::newRow("banner") << "Banner" << PxRect(780, 2760, 8835, 465) << "" << 15.75 << true
                            << QColor(0, 192, 192);
}

void ListScreenTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QColor, base);
    // Looked up as a plain QWidget, because the rows mix labels, buttons and text boxes; the casts
    // below pick out the kinds whose text is compared.
    QWidget* widget = Control(name);
    // Where it stands on the screen, whichever strip holds it.
    QCOMPARE(QRect(widget->mapTo(Screen(), QPoint(0, 0)), widget->size()), rect);
    QCOMPARE(widget->font().family(), QStringLiteral("Meiryo UI"));
    QCOMPARE(widget->font().pointSizeF(), points);
    QCOMPARE(widget->font().bold(), bold);
    if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QPushButton*>(widget))
        QCOMPARE(button->text(), text);
    // Rows without a colour are left out here, since comparing with an invalid colour would fail.
    if (base.isValid())
        QCOMPARE(widget->palette().color(QPalette::Base), base);
    if (name == "Background")
        QCOMPARE(widget->palette().color(QPalette::Window), QColor(190, 217, 148));
    if (name == "Banner")
        QVERIFY(widget->isHidden());

    // "絞込検索" and "全検索" side by side on the plate.
    QWidget* plate = Control("SearchPlate");
    QWidget* narrow = Control("NarrowButton");
    QWidget* full = Control("FullSearchButton");
    // geometry() is relative to a widget's parent, so these comparisons need the plate and the two
    // fields on it to have the same parent.
    QVERIFY(plate->geometry().contains(narrow->geometry()));
    QVERIFY(plate->geometry().contains(full->geometry()));
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width, so
    // adding 1 gives the first pixel after it. Equality means neither a gap nor an overlap.
    QCOMPARE(narrow->geometry().right() + 1, full->geometry().left());
    // Both fields are labels that act on clicks, not push buttons, so their text is read through
    // QLabel.
    QCOMPARE(qobject_cast<QLabel*>(narrow)->text(), QStringLiteral("絞込検索"));
    QCOMPARE(qobject_cast<QLabel*>(full)->text(), QStringLiteral("全検索"));
}

void ListScreenTest::tableHiddenUntilLoaded()
{
    ListView* view = Screen()->TableView();
    QCOMPARE(view->objectName(), QStringLiteral("AnniversaryList"));
    QCOMPARE(view->pos(), QPoint(Px(240), Px(720)));
    // The width again comes from the two edges: Px(9945) is 663 and Px(240) is 16, which makes
    // 647.
    QCOMPARE(view->width(), Px(240 + 9705) - Px(240));
    QVERIFY(view->isHidden());
    Load(kEntries);
    QVERIFY(view->isVisible());
    QCOMPARE(view->Model()->rowCount(), int(kEntries.size()));
    // Row numbers in the vertical header start at 1, while the model's rows start at 0.
    QCOMPARE(view->Model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(),
        QStringLiteral("1"));
    QCOMPARE(view->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
        QStringLiteral("年月日"));
    QCOMPARE(ShownNames().front(), QStringLiteral("山田太郎"));
}

// A year search rewrites its box in a tidied form, and boxAfter holds that form. A keyword stays
// as it was typed.
void ListScreenTest::searches_data()
{
    QTest::addColumn<QString>("box"); // YearBox or KeywordBox
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enter"); // Enter in the box, else a click on its button
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("2020") << "YearBox"
                          << "2020" << true << "2020"
                          << "2020年で絞込検索中です。" << QStringList {"山田花子", "佐藤一郎"};
    // The two years are put in ascending order before the search, and box and banner both show
    // them that way.
    QTest::newRow("reversed range")
        << "YearBox"
        << "2022-2015" << false << "2015-2022"
        << "2015年～2022年で絞込検索中です。"
        << QStringList {"ガス点検", "ABC商事", "山田花子", "佐藤一郎", "鈴木"};
    // Both ends are pulled into 2011 to 2035, so 1990 becomes 2011 and 2050 becomes 2035, and all
    // eight entries match.
    QTest::newRow("clamped range") << "YearBox"
                                   << "1990-2050" << true << "2011-2035"
                                   << "2011年～2035年で絞込検索中です。"
                                   << QStringList {"山田太郎", "ガス点検", "ABC商事", "山田花子",
                                          "佐藤一郎", "鈴木", "田中", "山田太郎"};
    // Full-width digits and the full-width hyphen are turned into ASCII before the range is read.
    QTest::newRow("full width range")
        << "YearBox"
        << "２０１５－２０２２" << false << "2015-2022"
        << "2015年～2022年で絞込検索中です。"
        << QStringList {"ガス点検", "ABC商事", "山田花子", "佐藤一郎", "鈴木"};
    // A missing end year does not leave the range open towards 2035. It ends up as the lower
    // limit, so "2015-" is searched as 2011 to 2015.
    QTest::newRow("no end year") << "YearBox"
                                 << "2015-" << true << "2011-2015"
                                 << "2011年～2015年で絞込検索中です。"
                                 << QStringList {"山田太郎", "ガス点検"};
    // Letters are changed to upper case and searched as a year that no row has. The list becomes
    // empty and no message box appears.
    QTest::newRow("letters") << "YearBox"
                             << "abc" << false << "ABC"
                             << "ABC年で絞込検索中です。" << QStringList {};
    // A half-width keyword finds the full-width name, so width is ignored in the comparison; the
    // next row shows the same for letter case.
    QTest::newRow("ｶﾞｽ") << "KeywordBox"
                         << "ｶﾞｽ" << true << "ｶﾞｽ"
                         << "検索中です。" << QStringList {"ガス点検"};
    QTest::newRow("abc") << "KeywordBox"
                         << "abc" << false << "abc"
                         << "検索中です。" << QStringList {"ABC商事"};
    // The word stands in the label column, so a keyword is looked for beyond the name.
    QTest::newRow("三回忌") << "KeywordBox"
                            << "三回忌" << true << "三回忌"
                            << "検索中です。" << QStringList {"山田花子"};
    // The keyword is the reading of the last entry's label, which is written in kanji. Width is
    // evened out but readings are not looked up, so nothing is found.
    QTest::newRow("half-width katakana") << "KeywordBox"
                                         << "ｶﾝﾚｷ" << false << "ｶﾝﾚｷ"
                                         << "検索中です。" << QStringList {};
    // A very long keyword has to stay in the box uncut and find nothing.
    QTest::newRow("2,000 characters")
        << "KeywordBox" << QString(2000, QChar('x')) << true << QString(2000, QChar('x'))
        << "検索中です。" << QStringList {};
}

void ListScreenTest::searches()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, enter);
    QFETCH(QString, boxAfter);
    QFETCH(QString, banner);
    QFETCH(QStringList, shown);
    Load(kEntries);
    auto* edit = Control<QLineEdit>(box);
    edit->setText(text);
    if (enter) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        // The button paired with the keyword box is the narrowing one; full search is tested in
        // narrowingAfterNarrowing.
        Click(Control(box == "YearBox" ? "YearSearchButton" : "NarrowButton"));
    }
    QCOMPARE(edit->text(), boxAfter);
    QCOMPARE(ShownNames(), shown);
    // Hiding the banner leaves its text in place, which is how a message shown during the search
    // can still be read after it.
    QCOMPARE(Screen()->Banner()->text(), banner);
    QVERIFY(Screen()->Banner()->isHidden());
    QVERIFY(Screen()->TableView()->isVisible());
    // A search that finds nothing raises no box either, as the rows with an empty result show.
    QVERIFY(m_boxes->Requests().empty());
    // Nothing was removed: the rows are hidden.
    QCOMPARE(Rows().Size(), int(kEntries.size()));
}

void ListScreenTest::emptyBoxes()
{
    Load(kEntries);
    auto* year = Control<QLineEdit>("YearBox");
    year->clear();
    // The answer is queued before the click because the box is asked and answered while the click
    // is being handled.
    m_boxes->Answer(kAnswerOk);
    Click(Control("YearSearchButton"));
    BoxRequest request = m_boxes->Single();
    QCOMPARE(ToQString(request.text), kEmptyYearMessage);
    QCOMPARE(request.buttons, BoxButtons::Ok);
    QCOMPARE(request.title, std::string(kApplicationTitle));
    QCOMPARE(ShownNames().size(), qsizetype(kEntries.size()));

    // Spaces alone are blank as well, not year 0 hiding everything.
    m_boxes->Clear();
    // One full-width and one ordinary space, so both kinds have to count as blank.
    year->setText(QStringLiteral("　 "));
    m_boxes->Answer(kAnswerOk);
    QTest::keyClick(year, Qt::Key_Return);
    QCOMPARE(ToQString(m_boxes->Single().text), kEmptyYearMessage);
    QCOMPARE(ShownNames().size(), qsizetype(kEntries.size()));

    // After "全検索" with an empty keyword every row is back.
    year->setText(QStringLiteral("2020"));
    QTest::keyClick(year, Qt::Key_Return);
    QCOMPARE(ShownNames().size(), 2);
    m_boxes->Clear();
    m_boxes->Answer(kAnswerOk);
    Click(Control("FullSearchButton"));
    QCOMPARE(ToQString(m_boxes->Single().text), kEmptyKeywordMessage);
    // Full search drops the year filter before it complains about the empty keyword, so the count
    // goes from 2 back to 8. Narrowing with an empty keyword, further down, complains and leaves
    // the 2 rows alone.
    QCOMPARE(ShownNames().size(), qsizetype(kEntries.size()));

    year->setText(QStringLiteral("2020"));
    QTest::keyClick(year, Qt::Key_Return);
    m_boxes->Clear();
    m_boxes->Answer(kAnswerOk);
    Click(Control("NarrowButton"));
    QCOMPARE(ToQString(m_boxes->Single().text), kEmptyKeywordMessage);
    QCOMPARE(ShownNames().size(), 2);
}

// Narrowing works on the rows still shown, full search on all of them. The same keyword is used
// with both buttons in turn to tell the two apart.
void ListScreenTest::narrowingAfterNarrowing()
{
    Load(kEntries);
    auto* year = Control<QLineEdit>("YearBox");
    auto* keyword = Control<QLineEdit>("KeywordBox");
    year->setText(QStringLiteral("2014-2020"));
    Click(Control("YearSearchButton"));
    QCOMPARE(
        ShownNames(), QStringList({"山田太郎", "ガス点検", "ABC商事", "山田花子", "佐藤一郎"}));
    keyword->setText(QStringLiteral("山田"));
    Click(Control("NarrowButton"));
    QCOMPARE(ShownNames(), QStringList({"山田太郎", "山田花子"}));
    keyword->setText(QStringLiteral("ＡＢＣ"));
    Click(Control("NarrowButton"));
    // The entry this keyword matches was already hidden by the previous narrowing, so nothing is
    // left to find.
    QCOMPARE(ShownNames(), QStringList());

    // "全検索" starts again from every row: the same keyword finds it now.
    Click(Control("FullSearchButton"));
    QCOMPARE(ShownNames(), QStringList({"ABC商事"}));
    // The full-width letters match the ASCII name but are left in the box as typed, unlike the
    // text of a year search.
    QCOMPARE(keyword->text(), QStringLiteral("ＡＢＣ"));

    keyword->setText(QStringLiteral("山田"));
    Click(Control("FullSearchButton"));
    QCOMPARE(ShownNames(), QStringList({"山田太郎", "山田花子", "山田太郎"}));
    year->setText(QStringLiteral("2035"));
    // Key_Enter is the key on the number pad; other tests press Key_Return, and both have to start
    // the search.
    QTest::keyClick(year, Qt::Key_Enter);
    QCOMPARE(ShownNames(), QStringList({"山田太郎"}));
    // The first and last entries have the same name, so the label shows which one was found.
    // Shown() gives places, which is what RowText takes.
    QCOMPARE(RowText(Rows().Shown().front(), kDbColLabel), "還暦");

    Click(Screen()->ResetButton());
    QCOMPARE(ShownNames().size(), qsizetype(kEntries.size()));
}

void ListScreenTest::searchShowsTheFirstRowFound()
{
    // 40 rows of 2020 above 160 of 2030: more than a screenful of each.
    std::vector<Entry> entries;
    for (int i = 0; i < 200; ++i) {
        const int year = i < 40 ? 2020 : 2030;
        char date[16];
        // The days run from 1 to 28 and the months from 1 to 6, so each date exists in any year: i
        // = 159 gives 2030/06/20. The text is 10 characters long and fits the buffer with its end
        // mark.
        std::snprintf(date, sizeof date, "%d/%02d/%02d", year, 1 + i % 160 / 28, 1 + i % 28);
        entries.push_back({date, "人" + std::to_string(i), i < 40 ? "誕生日" : "命日", "1"});
    }
    // Months and days are padded with zeros, so comparing the texts puts the dates in order.
    std::sort(entries.begin(), entries.end(),
        [](const Entry& a, const Entry& b) { return a.date < b.date; });
    Load(entries);
    ListView* view = Screen()->TableView();
    QScrollBar* bar = view->verticalScrollBar();
    for (const char* box : {"YearBox", "KeywordBox"}) {
        Click(Screen()->ResetButton());
        // Starting from the bottom makes the later check for 0 meaningful, since the search itself
        // has to move the list up.
        bar->setValue(bar->maximum());
        QVERIFY(bar->value() > 100);
        auto* edit = Control<QLineEdit>(QString::fromLatin1(box));
        edit->setText(QString::fromLatin1(box) == "YearBox" ? QStringLiteral("2020")
                                                            : QStringLiteral("誕生日"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(ShownNames().size(), 40);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(view->rowAt(0), 0);
        // The 40 rows found still need scrolling. Without that the bar would be at 0 simply
        // because it has no range.
        QVERIFY(bar->maximum() > 0);
    }
    // "再表示" is no search: the row at the top stays there.
    bar->setValue(20);
    // One step of the bar is one row, so value 20 puts row 20 at the top. The 40 rows shown here
    // are also the first 40 of the full list, so the same row keeps index 20 when the other 160
    // come back.
    const QString top = ShownNames()[20];
    Click(Screen()->ResetButton());
    QCOMPARE(ShownNames().size(), 200);
    QCOMPARE(bar->value(), 20);
    QCOMPARE(ShownNames()[view->rowAt(0)], top);
}

void ListScreenTest::escapeEmptiesTheBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("year") << "YearBox";
    QTest::newRow("keyword") << "KeywordBox";
}

// Escape has to clear the box without starting a search. A search for 2020 would leave two rows
// and a search with the empty box would raise a message, so the row count and the box requests
// together rule out both.
void ListScreenTest::escapeEmptiesTheBox()
{
    QFETCH(QString, box);
    Load(kEntries);
    auto* edit = Control<QLineEdit>(box);
    edit->setText(QStringLiteral("2020"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), QString());
    // Nothing was searched.
    QCOMPARE(ShownNames().size(), qsizetype(kEntries.size()));
    QVERIFY(m_boxes->Requests().empty());
}

void ListScreenTest::resetOnThreeEntries()
{
    Load({kEntries[0], kEntries[1], kEntries[2]});
    QCOMPARE(ShownNames(), QStringList({"山田太郎", "ガス点検", "ABC商事"}));
    Control<QLineEdit>("YearBox")->setText(QStringLiteral("2015"));
    Click(Control("YearSearchButton"));
    QCOMPARE(ShownNames(), QStringList({"ガス点検"}));
    Click(Screen()->ResetButton());
    // Reset fills a short list up with empty rows: three entries become five rows. The eight
    // entries of the other tests stay eight after a reset.
    QCOMPARE(ShownNames(), QStringList({"山田太郎", "ガス点検", "ABC商事", "", ""}));
    QCOMPARE(Rows().Size(), 5);
    // The empty rows stand in no year.
    Control<QLineEdit>("YearBox")->setText(QStringLiteral("2011-2035"));
    Click(Control("YearSearchButton"));
    // Even the widest possible range leaves the two empty rows out, because their date holds no
    // year.
    QCOMPARE(ShownNames(), QStringList({"山田太郎", "ガス点検", "ABC商事"}));
}

void ListScreenTest::headerSort()
{
    Load(kEntries);
    ListView* view = Screen()->TableView();
    // The header's viewport is the widget that receives the mouse, and HeaderPoint gives its
    // points in the same coordinates.
    QWidget* header = view->horizontalHeader()->viewport();
    Control<QLineEdit>("YearBox")->setText(QStringLiteral("2014-2022"));
    Click(Control("YearSearchButton"));
    // The entries of 2030 and 2035 are hidden by the search; they are needed below to show that a
    // sort does not bring hidden rows back.
    const QStringList narrowed
        = {"山田太郎", "ガス点検", "ABC商事", "山田花子", "佐藤一郎", "鈴木"};
    QCOMPARE(ShownNames(), narrowed);
    QCOMPARE(Screen()->Direction(), SortDirection::None);

    Click(header, HeaderPoint(kDbColName));
    QCOMPARE(Screen()->Direction(), SortDirection::Ascending);
    // The arrow for the direction appears in the title of column 0, whichever column was sorted.
    QCOMPARE(Rows().HeaderText(0), "▲");
    QCOMPARE(Rows().CurrentCol(), int(kDbColName));
    QStringList ascending = narrowed;
    // Compares the names as UTF-8 bytes, which is the order expected of the list. It is not a
    // dictionary order for Japanese: Latin letters come first, then kana, then kanji.
    std::sort(ascending.begin(), ascending.end(),
        [](const QString& a, const QString& b) { return a.toStdString() < b.toStdString(); });
    QCOMPARE(ShownNames(), ascending);
    QVERIFY(view->isVisible());

    // The second click, on another column, turns the same direction.
    Click(header, HeaderPoint(kDbColElapsed));
    QCOMPARE(Screen()->Direction(), SortDirection::Descending);
    QCOMPARE(Rows().HeaderText(0), "▼");
    // The elapsed years are 40, 10, 5, 3, 2 and 0, so the sort goes by value. As text, 5 would
    // come before 40 and 10 would come near the end.
    QCOMPARE(ShownNames(),
        QStringList({"山田太郎", "ABC商事", "鈴木", "佐藤一郎", "山田花子", "ガス点検"}));
    // The hidden rows moved with the sort and stayed hidden.
    QCOMPARE(Rows().Size(), int(kEntries.size()));
    QCOMPARE(RowText(0, kDbColElapsed), "60");
    // The entry of 2035 has the largest value, 60, and so moves to place 0. It is still hidden
    // there, which is why the first name shown is that of the row with 40.
    QVERIFY(Rows().Hidden(0));

    Click(header, HeaderPoint(kDbColName));
    QCOMPARE(Screen()->Direction(), SortDirection::Ascending);
    Click(header, HeaderPoint(kDbColName));
    QCOMPARE(Screen()->Direction(), SortDirection::Descending);
    // The six shown names all differ, so descending order is exactly the ascending order reversed.
    std::reverse(ascending.begin(), ascending.end());
    QCOMPARE(ShownNames(), ascending);
    // Grabbing the viewport paints it, so the drawing code runs on the sorted rows and not just
    // the model.
    QCOMPARE(view->viewport()->grab().isNull(), false);

    // The corner is a header too: the sequence numbers sort by value.
    Click(header, HeaderPoint(kDbColDate));
    // The fifth click turns the direction back to ascending. Dates in ascending order are the
    // order the entries were loaded in, so the list is as it was before the first sort.
    QCOMPARE(ShownNames(), narrowed);
}

// A press in the list puts the text of the current cell into the keyword box, ready for a search.
// The test uses the copied text at once with the narrowing button.
void ListScreenTest::pressCopiesTheCurrentCell()
{
    Load(kEntries);
    ListView* view = Screen()->TableView();
    auto* keyword = Control<QLineEdit>("KeywordBox");
    Click(view->viewport(), CellPoint(7, kDbColName));
    QCOMPARE(keyword->text(), QStringLiteral("山田太郎"));
    Click(Control("NarrowButton"));
    // Place 7 is the last entry, whose name the first entry has too, so both are found.
    QCOMPARE(ShownNames(), QStringList({"山田太郎", "山田太郎"}));

    // Brings the hidden rows back, as CellPoint needs rows that are shown.
    Click(Screen()->ResetButton());
    Click(view->viewport(), CellPoint(4, kDbColLabel));
    QCOMPARE(keyword->text(), QStringLiteral("七五三 3歳 男"));
    Click(view->viewport(), CellPoint(3, kDbColDate));
    QCOMPARE(keyword->text(), QStringLiteral("2020/01/05"));
    Click(Control("NarrowButton"));
    // A whole date works as a keyword as well, so the date column is searched along with name and
    // label.
    QCOMPARE(ShownNames(), QStringList({"山田花子"}));
    QVERIFY(Screen()->TableView()->hasFocus());

    // A header press copies the current cell as well, before it sorts.
    keyword->clear();
    Click(view->horizontalHeader()->viewport(), HeaderPoint(kDbColLabel));
    // The title pressed belongs to the label column, but the current cell is still the date cell
    // of place 3, and its text is what is copied.
    QCOMPARE(keyword->text(), QStringLiteral("2020/01/05"));
}

// Sorting needs a plain left click on a title. A right click and a left click with Shift are
// tried, and neither may change the direction, the arrow or the order.
void ListScreenTest::otherPressesDoNotSort()
{
    Load(kEntries);
    ListView* view = Screen()->TableView();
    auto* keyword = Control<QLineEdit>("KeywordBox");
    Click(view->viewport(), CellPoint(1, kDbColName));
    QCOMPARE(keyword->text(), QStringLiteral("ガス点検"));

    // The right button copies the current cell, which it does not move.
    Click(view->viewport(), CellPoint(2, kDbColName), Qt::RightButton);
    // The press was on the row at place 2, but the text is still that of place 1, the current
    // cell.
    QCOMPARE(keyword->text(), QStringLiteral("ガス点検"));
    Click(view->horizontalHeader()->viewport(), HeaderPoint(kDbColName), Qt::RightButton);
    Click(view->horizontalHeader()->viewport(), HeaderPoint(kDbColName), Qt::LeftButton,
        Qt::ShiftModifier);
    QCOMPARE(Screen()->Direction(), SortDirection::None);
    QCOMPARE(Rows().HeaderText(0), "");
    QCOMPARE(ShownNames().front(), QStringLiteral("山田太郎"));
    QCOMPARE(ShownNames().back(), QStringLiteral("山田太郎"));
    // The first and last names are the same, so the two checks above would also hold for a
    // reversed list; the second row settles the order.
    QCOMPARE(ShownNames()[1], QStringLiteral("ガス点検"));
}

void ListScreenTest::wholeNewListAfterSaveOrDelete()
{
    Load(kEntries);
    Control<QLineEdit>("YearBox")->setText(QStringLiteral("2030"));
    Click(Control("YearSearchButton"));
    // Leaves a filter in force with one row shown, so that a list refreshed without dropping the
    // filter would be noticed.
    QCOMPARE(ShownNames(), QStringList({"田中"}));

    // A save: the master regenerated into the table.
    MasterData& master = m_session->master;
    SetUpMasterTable(&master.table);
    // The title row and one registration.
    master.table.SetRows(2);
    master.table.SetText(1, kMasterColCategory, "誕生日");
    master.table.SetText(1, kMasterColName, "新井");
    master.table.SetText(1, kMasterColDate, "2000/01/01");
    master.table.SetText(1, kMasterColFrequency, "自動計算");
    master.table.SetText(1, kMasterColIconNumber, "1");
    // Generates the occasions from the master, writes them to the database file and puts them into
    // the session's table, replacing the eight entries.
    QVERIFY(
        WriteAnniversaryDb(DbFilePath(m_session->folder), master, &m_session->anniversaries).ok());
    // Saved from the registration screen; the list is shown again.
    m_frame->ShowScreen(2);
    // Leaving for screen 2 and coming back makes the list take up the new table.
    m_frame->ShowScreen(3);
    QCoreApplication::processEvents();
    const QStringList generated = ShownNames();
    // The shown count equals the number of occasions, so the 2030 filter is gone. That all names
    // are the new one shows that no old row was left over.
    QCOMPARE(generated.size(), m_session->anniversaries.occasions.Size());
    QVERIFY(generated.size() > 100);
    QVERIFY(generated.count(QStringLiteral("新井")) == generated.size());
    QVERIFY(Screen()->TableView()->isVisible());

    // A row delete reloads the database.
    Control<QLineEdit>("YearBox")->setText(QStringLiteral("2020"));
    Click(Control("YearSearchButton"));
    const qsizetype of2020 = ShownNames().size();
    // Makes sure the year search really hid something; otherwise the full count at the end would
    // prove nothing.
    QVERIFY(of2020 > 0 && of2020 < generated.size());
    QVERIFY(LoadAnniversaryDb(DbFilePath(m_session->folder), &m_session->anniversaries).ok());
    m_frame->ShowScreen(2);
    m_frame->ShowScreen(3);
    QCoreApplication::processEvents();
    QCOMPARE(ShownNames().size(), generated.size());
}

// Tries the usual ways of opening a cell editor in a Qt view, a double click, typing and F2, on a
// freshly generated table and again on one loaded from the file.
void ListScreenTest::noTypingInTheList()
{
    Load(kEntries);
    MasterData& master = m_session->master;
    SetUpMasterTable(&master.table);
    master.table.SetRows(2);
    master.table.SetText(1, kMasterColCategory, "誕生日");
    master.table.SetText(1, kMasterColName, "新井");
    master.table.SetText(1, kMasterColDate, "2000/01/01");
    master.table.SetText(1, kMasterColFrequency, "自動計算");
    QVERIFY(
        WriteAnniversaryDb(DbFilePath(m_session->folder), master, &m_session->anniversaries).ok());
    Screen()->ShowOccasions();
    QCoreApplication::processEvents();
    // After a generation as after a load.
    ListView* view = Screen()->TableView();
    for (bool regenerated : {true, false}) {
        if (!regenerated) {
            QVERIFY(
                LoadAnniversaryDb(DbFilePath(m_session->folder), &m_session->anniversaries).ok());
            Screen()->ShowOccasions();
            QCoreApplication::processEvents();
        }
        const std::string before = RowText(1, kDbColName);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, CellPoint(1, kDbColName));
        QTest::keyClicks(view, QStringLiteral("xyz"));
        QTest::keyClick(view, Qt::Key_F2);
        // An editor would be a line edit among the view's children. One that exists but is not
        // visible is accepted.
        for (const QLineEdit* editor : view->findChildren<QLineEdit*>())
            QVERIFY(!editor->isVisible());
        QCOMPARE(RowText(1, kDbColName), before);
    }
}

// Describes what the hint and the bold captions look like after the pointer has gone over four
// buttons and then reached the target.
void ListScreenTest::hover_data()
{
    QTest::addColumn<QString>("target"); // a control's centre, or a point on the screen
    QTest::addColumn<QPoint>("at"); // twips in ListScreen when target is empty
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("bold"); // 年度検索, 再表示, 絞込検索, 全検索, エクセル出力

    // Before each row 年度検索, 再表示, エクセル出力 and 絞込検索 are hovered:
    // 11101, with the hint of 絞込検索.
    const QPoint none;
    // The digits follow the order named at the column above, 1 for bold. A button stays bold after
    // the pointer leaves it, so the three buttons hovered earlier are still bold when the next
    // target is reached.
    QTest::newRow("年度検索") << "YearSearchButton" << none << kYearSearchHint << "11101";
    QTest::newRow("year box") << "YearBox" << none << kYearBoxHint << "11101";
    QTest::newRow("再表示") << "ResetButton" << none << kResetHint << "11101";
    QTest::newRow("keyword box") << "KeywordBox" << none << kKeywordBoxHint << "11101";
    QTest::newRow("絞込検索") << "NarrowButton" << none << kNarrowHint << "11101";
    // The two fields on the plate exclude each other: hovering this one turns 絞込検索 back to normal,
    // so 11101 becomes 11011.
    QTest::newRow("全検索") << "FullSearchButton" << none << kFullSearchHint << "11011";
    QTest::newRow("エクセル出力") << "ExportButton" << none << kExportHint << "11101";
    QTest::newRow("list") << "AnniversaryList" << none << ""
                          << "11101";
    // A point to the right of the export button, which ends at 11895 twips. The background resets
    // all five captions but leaves the last hint standing.
    QTest::newRow("background strip") << "" << QPoint(12500, 300) << kNarrowHint << "00000";
    // Just past the right edge of the background, which is at 13935 twips. There the screen itself
    // does the opposite: the hint is emptied and the captions stay bold.
    QTest::newRow("the screen") << "" << QPoint(13970, 3000) << ""
                                << "11101";
}

void ListScreenTest::hover()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(QString, hint);
    QFETCH(QString, bold);
    Load(kEntries);
    // Away first: a move to where the pointer already is reaches nothing.
    HoverOver(Screen(), QPoint(Px(13970), Px(8000)));
    // 絞込検索 comes last so that its hint is the one in place before the target is reached. Changing
    // the order changes the expected values in the data.
    const char* order[] = {"YearSearchButton", "ResetButton", "ExportButton", "NarrowButton"};
    for (const char* name : order)
        HoverOver(Control(QString::fromLatin1(name)));
    if (target.isEmpty())
        HoverOver(Screen(), QPoint(Px(at.x()), Px(at.y())));
    else
        HoverOver(Control(target));
    // The hint is shown by the frame, not by the list screen.
    QCOMPARE(m_frame->Hint(), hint);
    QString shown;
    for (const char* name :
        {"YearSearchButton", "ResetButton", "NarrowButton", "FullSearchButton", "ExportButton"})
        shown += Control(QString::fromLatin1(name))->font().bold() ? '1' : '0';
    QCOMPARE(shown, bold);
}

void ListScreenTest::resizeKeepsTheBottomMargin()
{
    Load(kEntries);
    ListView* view = Screen()->TableView();
    m_frame->resize(m_frame->width(), 900);
    QCoreApplication::processEvents();
    // The table starts 720 twips down and leaves 700 below it, 48 and 47 pixels, so it is 95
    // pixels lower than the screen.
    QCOMPARE(view->height(), Screen()->height() - Px(720) - Px(700));
    QCOMPARE(view->y(), Px(720));
    const int tall = view->height();
    m_frame->resize(m_frame->width(), 600);
    QCoreApplication::processEvents();
    QCOMPARE(view->height(), Screen()->height() - Px(720) - Px(700));
    QVERIFY(view->height() < tall);

    // Too low for any table: the last height stays.
    const int last = view->height();
    // At 5 pixels less than the two margins the table's height would come out as -5. The screen is
    // resized directly here, without going through the frame.
    Screen()->resize(Screen()->width(), Px(720) + Px(700) - 5);
    QCOMPARE(view->height(), last);
}

void ListScreenTest::startUpPutsThisYearIntoTheBox()
{
    // A first start: the sample registration, its database, then the load.
    m_frame.reset();
    // The folder is copied before the session that holds it is replaced. The frame was built on
    // that session, so it has to be destroyed first, which the line above does.
    const DataFolder folder = m_session->folder;
    m_session = std::make_unique<Session>();
    m_session->folder = folder;
    m_frame = std::make_unique<MainFrame>(*m_session, [] {});
    // Start-up asks one message box, and its answer has to be waiting before RunStartUp is called.
    m_boxes->Answer(kAnswerOk);
    const StartUpOutcome outcome = RunStartUp(*m_frame, *m_session);
    QVERIFY(!outcome.endProcess);
    QCOMPARE(Screen()->YearBox()->text(), QStringLiteral("2024"));
    // The list fills its table when it is first needed.
    QVERIFY(m_session->anniversaries.occasions.Size() > 0);
    Control<QLineEdit>("KeywordBox")->setText(QStringLiteral("誕生日"));
    // Called directly because the list has not been shown since start-up. It has to fill its table
    // by itself and then find the sample birthdays.
    Screen()->RunKeywordNarrowing();
    QVERIFY(ShownNames().size() > 0);
    // Another test runs the start-up again in this same process and needs the lock to be free.
    ReleaseInstanceLockForTesting();
}

void ListScreenTest::exportWritesTheShownRows_data()
{
    QTest::addColumn<QString>("years"); // typed into the year box; empty: every row
    QTest::addColumn<int>("shell");
    QTest::addColumn<QString>("banner");

    const QString opened = QStringLiteral("エクセルデータを起動しました。");
    const QString failed = QStringLiteral("エクセルデータの起動に失敗しました。");
    QTest::newRow("three shown rows, opened") << "2018-2020" << kShellStarted << opened;
    QTest::newRow("every row, opened") << "" << kShellStarted << opened;
    QTest::newRow("no rows shown") << "2012" << kShellStarted << opened;
    QTest::newRow("no application") << "2018-2020" << kShellNoAssociation << failed;
    // The shell follows the ShellExecute convention, in which values above 32 mean success, so 32
    // is the highest value that still has to count as a failure.
    QTest::newRow("result 32 is a failure") << "2018-2020" << 32 << failed;
}

void ListScreenTest::exportWritesTheShownRows()
{
    QFETCH(QString, years);
    QFETCH(int, shell);
    QFETCH(QString, banner);
    Load(kEntries);
    QVERIFY(WriteFileAtomic(WorkbookPath(), "the previous export").ok());
    std::vector<Entry> shown = kEntries;
    if (!years.isEmpty()) {
        Screen()->YearBox()->setText(years);
        Screen()->RunYearSearch();
        shown.clear();
        const QStringList names = ShownNames();
        for (const Entry& e : kEntries) {
            // A name alone cannot tell apart two entries that share it, so the 2018-2020 case also
            // asks for a date before 2021. Dates written this way can be compared as text.
            if (names.contains(ToQString(e.name)) && (years != "2018-2020" || e.date < "2021"))
                shown.push_back(e);
        }
    }
    if (years == "2018-2020")
        QCOMPARE(int(shown.size()), 3);
    if (years == "2012")
        QVERIFY(shown.empty());
    const QStringList before = ShownNames();
    RecordShell(shell);
    // Two answers, one for the question before the export and one for the question whether to open
    // the result.
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerYes);

    Click(Screen()->ExportButton());

    const auto& requests = m_boxes->Requests();
    QCOMPARE(int(requests.size()), 2);
    QCOMPARE(requests[0].text, kExportQuestion);
    QCOMPARE(requests[0].icon, BoxIcon::Question);
    QCOMPARE(requests[0].buttons, BoxButtons::YesNo);
    QCOMPARE(requests[1].text, kOpenQuestion);
    QCOMPARE(requests[1].icon, BoxIcon::Question);
    QCOMPARE(requests[1].buttons, BoxButtons::YesNo);
    // The workbook holds the shown rows alone. With the year 2012 it still has its title row.
    QCOMPARE(ReadBack(WorkbookPath()), Listing(shown));

    QCOMPARE(int(m_shellCalls.size()), 1);
    QCOMPARE(m_shellCalls[0].path, WorkbookPath());
    QCOMPARE(m_shellCalls[0].verb, ShellVerb::Open);
    QCOMPARE(m_shellCalls[0].bannerText,
        QStringLiteral("エクセルデータを起動しています。しばらくお待ちください。"));
    QVERIFY(m_shellCalls[0].bannerShown);
    // The text now tells of success or failure, though the banner is hidden again.
    QCOMPARE(Screen()->Banner()->text(), banner);
    QVERIFY(!Screen()->Banner()->isVisible());
    // One pause is logged per export, with the value 3, whether or not the shell could open the
    // workbook.
    QCOMPARE(PauseLog(), std::vector<double> {3});
    // The list keeps its hidden rows.
    QCOMPARE(ShownNames(), before);
}

void ListScreenTest::exportNoAtTheFirstQuestion()
{
    Load(kEntries);
    const std::string previous = "the previous export";
    QVERIFY(WriteFileAtomic(WorkbookPath(), previous).ok());
    RecordShell(kShellStarted);
    m_boxes->Answer(kAnswerNo);

    Click(Screen()->ExportButton());

    // Single() stands for exactly one box here: after No the second question is not asked.
    QCOMPARE(m_boxes->Single().text, kExportQuestion);
    std::string bytes;
    QVERIFY(ReadWholeFile(WorkbookPath(), &bytes).ok());
    // The old content has to be the same byte for byte, so the file was not touched before the
    // answer.
    QCOMPARE(bytes, previous);
    QVERIFY(m_shellCalls.empty());
    QVERIFY(!Screen()->Banner()->isVisible());
}

void ListScreenTest::exportNoAtTheSecondQuestion()
{
    Load(kEntries);
    QVERIFY(WriteFileAtomic(WorkbookPath(), "the previous export").ok());
    RecordShell(kShellStarted);
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerNo);

    Click(Screen()->ExportButton());

    QCOMPARE(int(m_boxes->Requests().size()), 2);
    QCOMPARE(m_boxes->Requests()[1].text, kOpenQuestion);
    // The new workbook stays.
    QCOMPARE(ReadBack(WorkbookPath()), Listing(kEntries));
    QVERIFY(m_shellCalls.empty());
    QVERIFY(!Screen()->Banner()->isVisible());
    // The pause belongs to opening the workbook, so answering No leaves the log empty.
    QVERIFY(PauseLog().empty());

    // A second export asks again and replaces the file.
    Screen()->YearBox()->setText(QStringLiteral("2035"));
    // Narrows the list to the last entry, so the second workbook differs from the first in its
    // rows and an unreplaced file would be noticed.
    Screen()->RunYearSearch();
    m_boxes->Clear();
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerNo);
    Click(Screen()->ExportButton());
    QCOMPARE(int(m_boxes->Requests().size()), 2);
    QCOMPARE(ReadBack(WorkbookPath()), Listing({kEntries.back()}));
}

// Leaves out the write that the other export tests begin with. The export then stops after the
// first question with a message, and does not create the file.
void ListScreenTest::exportWithoutTheFile()
{
    Load(kEntries);
    RecordShell(kShellStarted);
    m_boxes->Answer(kAnswerYes);
    // The second box is the refusal with its one button, not the question about opening, so it is
    // answered with Ok.
    m_boxes->Answer(kAnswerOk);

    Click(Screen()->ExportButton());

    QCOMPARE(int(m_boxes->Requests().size()), 2);
    const BoxRequest& missing = m_boxes->Requests()[1];
    QCOMPARE(missing.text, WorkbookPath() + " にアクセス出来ません。　処理を中止します。");
    QCOMPARE(missing.icon, BoxIcon::None);
    QCOMPARE(missing.buttons, BoxButtons::Ok);
    QVERIFY(!std::filesystem::exists(WorkbookPath()));
    QVERIFY(m_shellCalls.empty());
}

void ListScreenTest::exportFailedSave()
{
    Load(kEntries);
    const std::string previous = "the previous export";
    QVERIFY(WriteFileAtomic(WorkbookPath(), previous).ok());
    RecordShell(kShellStarted);
    // As a folder that cannot be written: the device fails half way.
    FailWriteForTesting(100, EIO);
    // The write failure is set up after the previous export has been written; set earlier, it
    // would hit that preparing write instead of the export's own.
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);

    Click(Screen()->ExportButton());

    QCOMPARE(int(m_boxes->Requests().size()), 2);
    const BoxRequest& error = m_boxes->Requests()[1];
    QCOMPARE(error.title, std::string(kErrorBoxTitle));
    // Looks for parts of the message, as the rest of its text is not fixed here. On a failure the
    // whole message is printed.
    QVERIFY2(error.text.find("エクセル起動 : 4955   ") != std::string::npos, error.text.c_str());
    QVERIFY2(error.text.find("エラー番号： 57") != std::string::npos, error.text.c_str());
    QCOMPARE(error.buttons, BoxButtons::Ok);
    std::string bytes;
    QVERIFY(ReadWholeFile(WorkbookPath(), &bytes).ok());
    // A write that breaks off must leave the earlier workbook complete, not cut short or empty.
    QCOMPARE(bytes, previous);
    QVERIFY(m_shellCalls.empty());
}

// Runs a first start in an otherwise new session and goes straight on to an export, to show that
// the start has already put the workbook in place that the export requires.
void ListScreenTest::firstStartThenExport()
{
    m_frame.reset();
    const DataFolder folder = m_session->folder;
    m_session = std::make_unique<Session>();
    m_session->folder = folder;
    m_frame = std::make_unique<MainFrame>(*m_session, [] {});
    m_boxes->Answer(kAnswerOk);
    const StartUpOutcome outcome = RunStartUp(*m_frame, *m_session);
    QVERIFY(!outcome.endProcess);
    ReleaseInstanceLockForTesting();
    // The workbook made at start-up has its title row and no entries.
    QCOMPARE(ReadBack(WorkbookPath()), Listing({}));

    // The first export finds its file.
    m_boxes->Clear();
    Screen()->YearBox()->setText(QStringLiteral("2024"));
    Screen()->RunYearSearch();
    m_boxes->Clear();
    // Installed although the second answer is No, so that no test run can reach the real desktop.
    RecordShell(kShellStarted);
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerNo);
    // Called directly and not by a click, as the list screen is not brought to the front after
    // start-up here.
    Screen()->RunExport();
    QCOMPARE(int(m_boxes->Requests().size()), 2);
    const std::string listing = ReadBack(WorkbookPath());
    // rfind with position 0 can match at the very start alone, which makes it a test for the
    // prefix. The row count after it depends on the sample data and is left open.
    QVERIFY(listing.rfind("sheet\t記念日出力\t", 0) == 0);
    QVERIFY(listing.find("2024/") != std::string::npos);
    // The year search for 2024 limits the export too, so the neighbouring year must not appear in
    // it.
    QVERIFY(listing.find("2023/") == std::string::npos);
}

// The test class is declared in this source file, so the code moc generates for Q_OBJECT is
// included after it. Without that include the program would not link.
QTEST_MAIN(ListScreenTest)
#include "list_screen_qtest.moc"
