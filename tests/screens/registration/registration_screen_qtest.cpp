/*
 * Drives the registration screen inside a running main frame with mouse, key and move events, then
 * checks the table, the panels, the message boxes and the files on disk. A typical test loads a
 * small master file into the session's table, acts on the table view, a panel or a button, and
 * reads the results back. Boxes are answered from the queue in m_boxes or by a responder set for
 * the test, and either must be in place before the action that raises the box. The session's
 * table, its unsavedEdits flag and the pause log are shared by the screen and the checks, so the
 * order of loading, clearing, acting and comparing matters.
 */
#include "screens/registration/registration_screen.h"

#include "app/main_frame.h"
#include "calc/table_columns.h"
#include "core/atomic_writer_testing.h"
#include "core/clock.h"
#include "core/clock_testing.h"
#include "core/dates.h"
#include "core/data_folder.h"
#include "core/state_folder.h"
#include "export/ics_export.h"
#include "screens/list/list_screen.h"
#include "screens/registration/category_panel.h"
#include "screens/registration/date_panel.h"
#include "screens/registration/frequency_panel.h"
#include "screens/registration/icon_palette.h"
#include "screens/registration/input_panel.h"
#include "screens/registration/name_panel.h"
#include "store/anniversary_db.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "store/registration_key_file.h"
#include "store/record_file.h"
#include "support/box_recorder.h"
#include "support/frame_fixture.h"
#include "ui/boxes.h"
#include "ui/grid_view.h"
#include "ui/pause.h"
#include "ui/session.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace memoran;
using memoran::test::BoxRecorder;

namespace {

// Turns a layout length in twips into pixels at 15 twips each, rounded to the nearest: a remainder
// of 8 or more goes up. Px(2000) is 2007 / 15 = 133 and Px(2800) is 2807 / 15 = 187. Expected
// positions need the same rounding as the screen, or they miss by a pixel.
int Px(int twips)
{
    return (twips + 7) / 15;
}

// The cell backgrounds the tests look for. White is a cell at rest and cyan marks the selected
// row.
constexpr Color kWhiteCell = Rgb(255, 255, 255);
constexpr Color kCyanCell = Rgb(0, 255, 255);
// The red a refused save paints is not the pure red (255, 0, 0) that a refused typed date gets, so
// the tests can tell the two apart.
constexpr Color kSaveRedCell = Rgb(240, 0, 0);

// One registration as the tests write it, in UTF-8 text; RecordBytes encodes it into the file's
// form. A default-constructed one has an empty category, which MasterBytes turns into a gap.
struct Registration
{
    std::string category;
    std::string name;
    std::string date;
    std::string frequency;
    // Sixteen bits wide because the record holds the icon as a two-byte integer; 0 is the value of
    // a row without an icon.
    std::int16_t icon = 0;
};

// One record as the file holds it, laid out here on its own; `number` 0
// gives the 72 zero bytes of a gap.
std::string RecordBytes(const Registration& r, int number)
{
    // Starting from zero bytes means a gap needs no further work and shorter fields start from a
    // known filling.
    std::string bytes(kMasterRecordSize, '\0');
    if (number == 0)
        return bytes;
    // The text fields lie end to end: category at 0, name at 20, date at 40, frequency at 52. The
    // icon follows at 64 and the number at 66, which leaves bytes 70 and 71 for the line end and
    // makes 72 in all. A changed width shifts each offset after it.
    EncodeField(r.category, bytes.data(), 20);
    EncodeField(r.name, bytes.data() + 20, 20);
    EncodeField(r.date, bytes.data() + 40, 12);
    EncodeField(r.frequency, bytes.data() + 52, 12);
    PutInt16(bytes.data() + 64, r.icon);
    PutInt32(bytes.data() + 66, number);
    // A filled record closes with CR LF; a gap has returned above and keeps zeros here as well.
    bytes[70] = '\r';
    bytes[71] = '\n';
    return bytes;
}

// Records numbered by their places; an empty category is a gap.
std::string MasterBytes(const std::vector<Registration>& registrations)
{
    std::string bytes;
    for (std::size_t i = 0; i < registrations.size(); ++i) {
        const Registration& r = registrations[i];
        // The number is the place counted from 1, gaps included. For {kTaro, kHanako, kTrip, {},
        // fifth} the numbers are 1, 2, 3, 0 and 5, so a record after a gap does not move up.
        bytes += RecordBytes(r, r.category.empty() ? 0 : int(i + 1));
    }
    return bytes;
}

// Reads a whole file in binary mode, so that CR LF and zero bytes come through unchanged on each
// platform. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's content with exactly these bytes. The stream closes at the end of the
// function, so a load right after the call finds the data written.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Sample registrations shared by the tests. Their categories differ on purpose of the checks: the
// first two may use the automatic frequency 自動計算, while 旅行 may not and uses 単独. The icon numbers
// 1, 2 and 8 differ too, so a mixed-up row shows.
const Registration kTaro {"誕生日", "山田太郎", "1950/05/05", "自動計算", 1};
const Registration kHanako {"結婚", "山田花子", "1975/10/10", "自動計算", 2};
const Registration kTrip {"旅行", "北海道旅行", "2019/08/01", "単独", 8};

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after every one and
// once more for every data row. A slot named with _data supplies the rows for the slot of the same
// name without it. The frame, session and box recorder come from FrameFixture.
class RegistrationScreenTest : public QObject, protected memoran::test::FrameFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pressOutsideDataCellsIgnored_data();
    void pressOutsideDataCellsIgnored();
    void pressOpensPanelRightOfColumn_data();
    void pressOpensPanelRightOfColumn();
    void pressBelowCapOpensPanelAtCap();
    void typedDateChecked_data();
    void typedDateChecked();
    void typedNameCutToField();
    void categoryConfirm_data();
    void categoryConfirm();
    void categoryDoubleClickManualEntry();
    void datePanel_data();
    void datePanel();
    void datePanelYearsReachThisYear();
    void frequencyPanelChoices_data();
    void frequencyPanelChoices();
    void frequencyConfirmWithoutItem();
    void namePanelListsEachNameOnce();
    void panelMovesAndClosesByTitle();
    void saveRefused_data();
    void saveRefused();
    void saveStopsAtTypedBadDate();
    void saveAnsweredNo();
    void saveWritesFilesAndKeepsGaps();
    void saveWithNoRegistration();
    void saveFailingDeviceLosesNothing();
    void deleteRecordThreeOfTen();
    void bannerIsTheTealNotice();
    void editsKeepTheCalendarUids();
    void deleteBlankRowDoesNothing();
    void deleteAnsweredNoKeepsRowCyan();
    void deleteRefusesUnstorableText();
    void deleteAfterRebuildWaitsForAPick_data();
    void deleteAfterRebuildWaitsForAPick();
    void deleteShowsRowBeforeAsking();
    void deleteRefusesUnstorableBesideMissingCells();
    void paletteIconOntoSelectedRow();
    void hintTogglesHelpText();
    void jumpToBlankRows();
    void markerClickForgetsEdits();
    void pressKeepsScrollPosition();
    void backgroundClickHidesPanels();
    void resizeFitsTable();
    void saveDatabaseFailureDropsStaleDatabase();
    void deleteWriteFailureKeepsFile();
    void paletteScrollsToRowBelowView();
    void hints_data();
    void hints();

private:
    RegistrationScreen* Screen() const { return m_frame->Registration(); }
    // The grid holds the texts, colours and cursor; View() is the widget that shows it. Setting a
    // text here goes round the checks that typing into the view performs, which several save and
    // delete tests rely on.
    Grid& Table() const { return m_session->master.table; }
    GridView* View() const { return Screen()->TableView(); }
    // The master file with these records, loaded as start-up loads it.
    void Load(const std::vector<Registration>& registrations);
    QRect CellRect(int row, int col) const;
    void PressCell(int row, int col);
    void TypeInto(int row, int col, const QString& text);
    void ClickConfirm(RegistrationScreen::Panel panel);
    void CheckRowSelected(int row);
};

// Starts a fresh frame with the clock set to 18 December 2026, so results that depend on the
// current year are fixed. The year list's last entry and the year box after a reload are both
// checked against that date.
void RegistrationScreenTest::init()
{
    QVERIFY(
        StartFrame(Ymd {std::chrono::year {2026}, std::chrono::month {12}, std::chrono::day {18}}));
    m_frame->ShowScreen(2);
    Screen()->PlaceIconPalette();
    // Pauses recorded while the frame and the screen came up would otherwise stand in front of
    // those the test causes, and the exact comparisons of the log would fail.
    ClearPauseLog();
}

// Stops the frame after each test, failed ones included, so no window or session state reaches the
// next one.
void RegistrationScreenTest::cleanup()
{
    StopFrame();
}

// Replaces the master file and loads it into the session. The loaded table has a header row 0, a
// row for each record and five blank rows: two records give 1 + 2 + 5 = 8 rows, with row 3 the
// first blank one.
void RegistrationScreenTest::Load(const std::vector<Registration>& registrations)
{
    WriteBytes(MasterFilePath(m_session->folder), MasterBytes(registrations));
    QVERIFY(LoadMasterTable(MasterFilePath(m_session->folder), &m_session->master).ok());
    // The choices offered in the panels come from the loaded table, so they are filled after it;
    // namePanelListsEachNameOnce reads its names from here.
    QVERIFY(Screen()->FillChoiceLists().ok());
    // Tests check whether an action marks the table as edited, so the flag has to start out false.
    m_session->unsavedEdits = false;
}

// Gives the cell's place in the coordinates of the view's viewport. Grid rows and columns count
// the header cells and the model's do not match them, hence the conversion through ViewRow and
// ViewCol.
QRect RegistrationScreenTest::CellRect(int row, int col) const
{
    GridModel* model = View()->Model();
    return View()->visualRect(model->index(model->ViewRow(row), model->ViewCol(col)));
}

// Clicks the middle of a cell. The event goes to the viewport because CellRect answers in its
// coordinates, and the cell must be scrolled into view, or the point lies outside the widget.
void RegistrationScreenTest::PressCell(int row, int col)
{
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, CellRect(row, col).center());
}

// Types into a cell as a user does: F2 opens the editor, the text replaces the old content and
// Return commits it. A failed check in here leaves only this helper, and the calling test goes on
// to its own comparisons.
void RegistrationScreenTest::TypeInto(int row, int col, const QString& text)
{
    GridModel* model = View()->Model();
    const QModelIndex index = model->index(model->ViewRow(row), model->ViewCol(col));
    // F2 edits the current cell, so the cursor has to be placed before the key is sent.
    Table().SetCurrentCell(row, col);
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(View()->indexWidget(index));
    QVERIFY(editor);
    // With everything selected, insert() replaces the old text instead of adding to it.
    editor->selectAll();
    editor->insert(text); // keyClicks knows ASCII keys only
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits and closes through a queued call.
    QTRY_VERIFY(View()->indexWidget(index) == nullptr);
}

void RegistrationScreenTest::ClickConfirm(RegistrationScreen::Panel panel)
{
    QTest::mouseClick(Screen()->PanelOf(panel)->ConfirmButton(), Qt::LeftButton);
}

// Checks every data cell's background: the given row is cyan except for its icon cell, and the
// rest is white. Row 0 is the header and never matches, so passing 0 checks that no row is
// selected.
void RegistrationScreenTest::CheckRowSelected(int row)
{
    for (int r = 1; r < Table().Rows(); ++r) {
        for (int c = 1; c < kMasterColCount; ++c) {
            const Color expected = r == row && c != kMasterColIcon ? kCyanCell : kWhiteCell;
            QCOMPARE(Table().Style(r, c).back, expected);
        }
    }
}

void RegistrationScreenTest::pressOutsideDataCellsIgnored_data()
{
    QTest::addColumn<bool>("header");
    // The two cases click the two headers of the view, which are separate widgets with viewports
    // of their own.
    QTest::newRow("header cell") << true;
    QTest::newRow("row-number cell") << false;
}

void RegistrationScreenTest::pressOutsideDataCellsIgnored()
{
    QFETCH(bool, header);
    Load({kTaro, kHanako});
    // Opens a panel and selects row 1 first, so that there is a state the header click could
    // wrongly change.
    PressCell(1, kMasterColCategory);
    QVERIFY(Screen()->PanelOf(RegistrationScreen::Panel::Category)->isVisible());

    if (header) {
        QHeaderView* h = View()->horizontalHeader();
        // Five pixels past the section's start lands inside the header cell of the name column; a
        // press taken as a cell press would open the name panel.
        const int x = h->sectionViewportPosition(View()->Model()->ViewCol(kMasterColName)) + 5;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    } else {
        QHeaderView* v = View()->verticalHeader();
        // Row 2 is aimed at because row 1 is already selected: a press that counted would move the
        // selection and show.
        const int y = v->sectionViewportPosition(View()->Model()->ViewRow(2)) + 5;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(5, y));
    }
    QCOMPARE(Screen()->SelectedRow(), 1);
    QCOMPARE(Screen()->SelectedCol(), int(kMasterColCategory));
    QVERIFY(Screen()->PanelOf(RegistrationScreen::Panel::Category)->isVisible());
    QVERIFY(!Screen()->PanelOf(RegistrationScreen::Panel::Name)->isVisible());
    CheckRowSelected(1);
}

void RegistrationScreenTest::pressOpensPanelRightOfColumn_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("right"); // twips: widths of the columns up to the pressed one
    // A panel stands at the table's left edge of 700 twips plus these widths. For the category
    // that is 700 + 600 + 1500 = 2800 twips, pixel 187; for the name 4500 twips, pixel 300.
    QTest::newRow("category") << 1 << 600 + 1500;
    QTest::newRow("name") << 2 << 600 + 1500 + 1700;
    QTest::newRow("date") << 3 << 600 + 1500 + 1700 + 1700;
    QTest::newRow("frequency") << 4 << 600 + 1500 + 1700 + 1700 + 1500;
    // The icon column opens no panel, so its width is not used: the loop over panels 1 to 4 never
    // reaches column 5.
    QTest::newRow("icon") << 5 << 0;
}

void RegistrationScreenTest::pressOpensPanelRightOfColumn()
{
    QFETCH(int, col);
    QFETCH(int, right);
    Load({kTaro, kHanako});
    // The palette's help is shown: a press on the icon column brings the palette back.
    Screen()->ToggleHelpText();
    QVERIFY(Screen()->HelpText()->isVisible());
    PressCell(1, col);
    CheckRowSelected(1);
    QCOMPARE(Screen()->SelectedRow(), 1);
    QCOMPARE(Screen()->SelectedCol(), col);
    // The panels' values 1 to 4 equal the numbers of their columns, so one loop checks that the
    // pressed column's panel is open and the other three are closed.
    for (int k = 1; k <= 4; ++k) {
        InputPanel* panel = Screen()->PanelOf(RegistrationScreen::Panel(k));
        QCOMPARE(panel->isVisible(), k == col);
        if (k != col)
            continue;
        // The press point is known in viewport coordinates, while the cap is compared in the
        // view's own, which include the header above the viewport.
        const QPoint pressed = View()->viewport()->mapTo(View(), CellRect(1, col).center());
        QCOMPARE(panel->x(), Px(700 + right));
        // A panel opens at the height of the press but no lower than 2000 twips, pixel 133.
        QCOMPARE(panel->y(), std::min(pressed.y(), Px(2000)));
    }
    QCOMPARE(Screen()->Palette()->isVisible(), col == kMasterColIcon);
    QCOMPARE(Screen()->HelpText()->isVisible(), col != kMasterColIcon);
}

void RegistrationScreenTest::pressBelowCapOpensPanelAtCap()
{
    Load({kTaro, kHanako, kTrip});
    const QPoint pressed = View()->viewport()->mapTo(View(), CellRect(3, 2).center());
    // Makes sure row 3 lies under the cap. If the rows were lower in height, the press itself
    // would decide the position and the cap would go untested.
    QVERIFY(pressed.y() > Px(2000));
    PressCell(3, kMasterColName);
    CheckRowSelected(3);
    QCOMPARE(Screen()->PanelOf(RegistrationScreen::Panel::Name)->y(), Px(2000));
}

void RegistrationScreenTest::typedDateChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("refused");
    // Typing normalises the text before judging it: full-width digits and slashes become
    // half-width and letters turn to capitals, even in a text that is then refused. A valid short
    // form such as 2020/5/1 is kept without added zeros.
    QTest::newRow("full-width") << "２０２０／０５／０１"
                                << "2020/05/01" << false;
    QTest::newRow("short form") << "2020/5/1"
                                << "2020/5/1" << false;
    QTest::newRow("letters") << "abc"
                             << "ABC" << true;
    QTest::newRow("no such day") << "2019/02/30"
                                 << "2019/02/30" << true;
}

void RegistrationScreenTest::typedDateChecked()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, refused);
    Load({kTaro});
    // Black is neither the white nor the red compared below, so a responder that never ran cannot
    // pass for a red cell.
    Color during = 0;
    std::vector<BoxRequest> seen;
    if (refused) {
        // The cell is red while the box is up.
        SetBoxResponder([&](const BoxRequest& request) {
            during = Table().Style(2, kMasterColDate).back;
            seen.push_back(request);
            return kAnswerOk;
        });
    }
    // The spy must exist before the typing starts, since it counts only signals sent after its
    // construction.
    QSignalSpy finished(View(), &GridView::typingFinished);
    // Row 2 is the first blank row below the one loaded record.
    TypeInto(2, kMasterColDate, typed);
    // The responder refers to local variables, so it is taken away before they go out of scope.
    SetBoxResponder({});
    QCOMPARE(finished.count(), 1);
    QCOMPARE(QString::fromStdString(std::string(Table().Text(2, kMasterColDate))), kept);
    // A refused date counts as an edit as well, because its text stays in the cell; it is the save
    // that stops at it later.
    QVERIFY(m_session->unsavedEdits);
    QCOMPARE(Screen()->SelectedRow(), 2);
    QCOMPARE(seen.size(), refused ? 1u : 0u);
    if (refused) {
        QCOMPARE(seen[0].text, std::string("入力した日付データが不適切です。\r  \r"));
        QCOMPARE(seen[0].icon, BoxIcon::None);
        QCOMPARE(seen[0].buttons, BoxButtons::Ok);
        QCOMPARE(during, Rgb(255, 0, 0));
        // The red lasts only as long as the box and the pause of 0.2 s; afterwards the cell is
        // white again.
        QCOMPARE(Table().Style(2, kMasterColDate).back, kWhiteCell);
        QCOMPARE(PauseLog(), std::vector<double> {0.2});
    }
    // Holds in both cases: a box answered by the responder does not reach the recorder, and an
    // accepted date raises none.
    QVERIFY(m_boxes->Requests().empty());
}

void RegistrationScreenTest::typedNameCutToField()
{
    Load({kTaro});
    // Twelve characters are typed and ten are kept, because the name field has 20 bytes and each
    // of these kanji takes two in code page 932.
    TypeInto(1, kMasterColName, QStringLiteral("一二三四五六七八九十百千"));
    QCOMPARE(Table().Text(1, kMasterColName), std::string_view("一二三四五六七八九十"));
    // Typing a category sets neither the frequency nor the icon.
    TypeInto(2, kMasterColCategory, QStringLiteral("誕生日"));
    QCOMPARE(Table().Text(2, kMasterColFrequency), std::string_view());
    QCOMPARE(Table().Text(2, kMasterColIconNumber), std::string_view());
}

void RegistrationScreenTest::categoryConfirm_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("closed");
    // The loaded row has 命日, 毎年 and icon 5. 誕生日 and 旅行 bring a frequency and an icon of their own
    // and close the panel. 趣味 brings neither, so 毎年 and 5 remain from the row and the panel stays
    // open.
    QTest::newRow("birthday") << "誕生日"
                              << "誕生日"
                              << "自動計算"
                              << "1" << true;
    QTest::newRow("travel") << "旅行"
                            << "旅行"
                            << "毎年"
                            << "8" << true;
    QTest::newRow("hobby") << "趣味"
                           << "趣味"
                           << "毎年"
                           << "5" << false;
    // Spaces alone count as no input: the old category stays and so does the panel.
    QTest::newRow("blank") << "  "
                           << "命日"
                           << "毎年"
                           << "5" << false;
}

void RegistrationScreenTest::categoryConfirm()
{
    QFETCH(QString, typed);
    QFETCH(QString, category);
    QFETCH(QString, frequency);
    QFETCH(QString, icon);
    QFETCH(bool, closed);
    Load({{"命日", "祖父", "1990/01/01", "毎年", 5}});
    PressCell(1, kMasterColCategory);
    Screen()->Category()->Box()->setText(typed);
    ClickConfirm(RegistrationScreen::Panel::Category);
    QCOMPARE(QString::fromStdString(std::string(Table().Text(1, kMasterColCategory))), category);
    QCOMPARE(QString::fromStdString(std::string(Table().Text(1, kMasterColFrequency))), frequency);
    QCOMPARE(QString::fromStdString(std::string(Table().Text(1, kMasterColIconNumber))), icon);
    // The icon is held twice, as a number in its text cell and as the picture shown, and a confirm
    // has to change both together.
    QCOMPARE(Table().Style(1, kMasterColIcon).picture, icon.toInt());
    QCOMPARE(Screen()->PanelOf(RegistrationScreen::Panel::Category)->isVisible(), !closed);
    // Expected for each data row, the blank one included, although its texts do not change.
    QVERIFY(m_session->unsavedEdits);
    // Only a category that was really written is checked for cyan; the blank case keeps 命日 and
    // skips this.
    if (category == typed)
        QCOMPARE(Table().Style(1, kMasterColCategory).back, kCyanCell);
}

void RegistrationScreenTest::categoryDoubleClickManualEntry()
{
    Load({kTaro});
    PressCell(1, kMasterColCategory);
    QListWidget* list = Screen()->Category()->List();
    Screen()->Category()->DoubleClick(list->item(1));
    QCOMPARE(Table().Text(1, kMasterColCategory), std::string_view("結婚"));
    // No frequency, no icon from a double click.
    QCOMPARE(Table().Text(1, kMasterColIconNumber), std::string_view("1"));
    // Item 3 is the entry 手入力 for typing by hand, so a double click on it empties the cell and the
    // box instead of writing its own text.
    Screen()->Category()->DoubleClick(list->item(3));
    QCOMPARE(Table().Text(1, kMasterColCategory), std::string_view());
    QCOMPARE(Screen()->Category()->Box()->text(), QString());

    // A click on "手入力" blinks its prompt three times in red, then leaves the
    // box empty and black.
    ClearPauseLog();
    QString prompt;
    QColor during;
    // Pick() returns only after the blinking, so the prompt has to be read from inside it. The
    // zero timer is queued beforehand and fires when Pick() lets events run during its pauses,
    // while the prompt is still up in red.
    QTimer::singleShot(0, Screen(), [&] {
        prompt = Screen()->Category()->Box()->text();
        during = Screen()->Category()->Box()->palette().color(QPalette::Text);
    });
    Screen()->Category()->Pick(list->item(3));
    // Three blinks with two pauses each make six entries.
    QCOMPARE(PauseLog().size(), 6u);
    QCOMPARE(prompt, QStringLiteral("手入力してください"));
    QCOMPARE(during, QColor(255, 0, 0));
    QCOMPARE(Screen()->Category()->Box()->text(), QString());
    QCOMPARE(Screen()->Category()->Box()->palette().color(QPalette::Text), QColor(0, 0, 0));
}

void RegistrationScreenTest::datePanel_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("flashed"); // 0 year, 1 month, 2 day, -1 none
    QTest::addColumn<QString>("written");
    // The year must lie in 1900 to 2200, the month in 1 to 12 and the day in 1 to 31, and the rows
    // stand on and just beyond these limits. An empty last column goes with a refusal, where the
    // old date stays.
    QTest::newRow("year 1899") << "1899"
                               << "1"
                               << "1" << 0 << "";
    QTest::newRow("month 13") << "2019"
                              << "13"
                              << "1" << 1 << "";
    QTest::newRow("day 32") << "2019"
                            << "1"
                            << "32" << 2 << "";
    // Each part is checked alone, so day 31 passes with February and the date runs on: February
    // 2019 has 28 days, which makes the 31st the 3rd of March.
    QTest::newRow("31 February") << "2019"
                                 << "2"
                                 << "31" << -1 << "2019/03/03";
    QTest::newRow("year 1900") << "1900"
                               << "1"
                               << "1" << -1 << "1900/01/01";
    QTest::newRow("year 2200") << "2200"
                               << "12"
                               << "31" << -1 << "2200/12/31";
    QTest::newRow("full-width digits") << "２０１９"
                                       << "５"
                                       << "１" << -1 << "2019/05/01";
    QTest::newRow("full-width month 13") << "２０１９"
                                         << "１３"
                                         << "１" << 1 << "";
}

void RegistrationScreenTest::datePanel()
{
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(int, flashed);
    QFETCH(QString, written);
    Load({kTaro});
    PressCell(1, kMasterColDate);
    Screen()->Dates()->Box(0)->setText(year);
    Screen()->Dates()->Box(1)->setText(month);
    Screen()->Dates()->Box(2)->setText(day);
    ClickConfirm(RegistrationScreen::Panel::Date);
    // Only the sign of flashed is used: -1 means the date is accepted, and any box number means it
    // is refused, with the old date kept, the panel open and no edit noted.
    const bool ok = flashed < 0;
    QCOMPARE(QString::fromStdString(std::string(Table().Text(1, kMasterColDate))),
        ok ? written : QStringLiteral("1950/05/05"));
    QCOMPARE(Screen()->PanelOf(RegistrationScreen::Panel::Date)->isVisible(), !ok);
    QCOMPARE(m_session->unsavedEdits, ok);
    // An accepted date pauses twice for 0.2 s, a refused one once, so the log also tells which way
    // the confirm went.
    const std::vector<double> pauses
        = ok ? std::vector<double> {0.2, 0.2} : std::vector<double> {0.2};
    QCOMPARE(PauseLog(), pauses);
    // A box coloured for a refusal must be white again by the time the confirm returns.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Screen()->Dates()->Box(i)->palette().color(QPalette::Base), QColor(Qt::white));
    // The boxes show what was read.
    if (year.startsWith(QChar(0xFF12)))
        QCOMPARE(Screen()->Dates()->Box(0)->text(), QStringLiteral("2019"));
}

void RegistrationScreenTest::datePanelYearsReachThisYear()
{
    Load({kTaro});
    QListWidget* years = Screen()->Dates()->List(0);
    // The list offers 1901 up to the year of the test clock, 126 entries, although the box itself
    // accepts typed years from 1900 to 2200.
    QCOMPARE(years->item(0)->text(), QStringLiteral("1901"));
    QCOMPARE(years->item(years->count() - 1)->text(), QStringLiteral("2026"));
    QCOMPARE(years->count(), 2026 - 1901 + 1);
    QCOMPARE(Screen()->Dates()->List(2)->count(), 31);
    // The panel has to be open before the click, since the item's place is taken from the list as
    // it is laid out on screen.
    PressCell(1, kMasterColDate);
    QTest::mouseClick(
        years->viewport(), Qt::LeftButton, {}, years->visualItemRect(years->item(5)).center());
    // The list starts at 1901, so item 5 is 1906.
    QCOMPARE(Screen()->Dates()->Box(0)->text(), QStringLiteral("1906"));
}

void RegistrationScreenTest::frequencyPanelChoices_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("choices");
    // 自動計算 is offered only where the category allows it. For 旅行 the list leaves it out, in line
    // with the save, which refuses that pair.
    QTest::newRow("birthday") << "誕生日" << QStringList {"自動計算", "毎年", "単独"};
    QTest::newRow("travel") << "旅行" << QStringList {"毎年", "単独"};
}

void RegistrationScreenTest::frequencyPanelChoices()
{
    QFETCH(QString, category);
    QFETCH(QStringList, choices);
    // The frequency is loaded empty, so the text found after the double click can only come from
    // the list.
    Load({{category.toStdString(), "誰か", "2000/01/01", "", 0}});
    PressCell(1, kMasterColFrequency);
    QStringList shown;
    for (int i = 0; i < Screen()->Frequency()->List()->count(); ++i)
        shown << Screen()->Frequency()->List()->item(i)->text();
    QCOMPARE(shown, choices);
    // Every choice stands whole in the list, and the list in its panel: none
    // cut in half behind a scroll bar.
    QListWidget* list = Screen()->Frequency()->List();
    // Lets pending layout work finish; until then the scroll bar and the item rectangles may still
    // be those of the earlier choices.
    QCoreApplication::processEvents();
    QVERIFY(!list->verticalScrollBar()->isVisible());
    for (int i = 0; i < list->count(); ++i)
        QVERIFY2(list->viewport()->rect().contains(list->visualItemRect(list->item(i))),
            qPrintable(list->item(i)->text()));
    QVERIFY(Screen()->Frequency()->rect().contains(list->geometry()));
    Screen()->Frequency()->DoubleClick(Screen()->Frequency()->List()->item(0));
    QCOMPARE(
        QString::fromStdString(std::string(Table().Text(1, kMasterColFrequency))), choices.front());
    // A double click writes the choice and leaves the panel open; it is the confirm button that
    // closes it.
    QVERIFY(Screen()->PanelOf(RegistrationScreen::Panel::Frequency)->isVisible());
}

void RegistrationScreenTest::frequencyConfirmWithoutItem()
{
    Load({kTaro});
    PressCell(1, kMasterColFrequency);
    // With nothing selected the confirm writes an empty text over the 自動計算 of kTaro and closes the
    // panel, rather than keeping the old value.
    Screen()->Frequency()->List()->clearSelection();
    ClickConfirm(RegistrationScreen::Panel::Frequency);
    QCOMPARE(Table().Text(1, kMasterColFrequency), std::string_view());
    QVERIFY(!Screen()->PanelOf(RegistrationScreen::Panel::Frequency)->isVisible());
}

void RegistrationScreenTest::namePanelListsEachNameOnce()
{
    // The name 山田太郎 stands in rows 1 and 2, so four records must give three list entries.
    Load({kTaro, {"結婚", "山田太郎", "1975/10/10", "自動計算", 2}, kTrip, kHanako});
    QListWidget* names = Screen()->Names()->List();
    QStringList shown;
    for (int i = 0; i < names->count(); ++i)
        shown << names->item(i)->text();
    QStringList expected {"山田太郎", "北海道旅行", "山田花子"};
    // The list is expected in the order of QStringList's sort, which compares code units: 北海道旅行
    // (U+5317) comes before the names starting with 山 (U+5C71). The first item is therefore 北海道旅行,
    // which differs from what row 2 holds.
    expected.sort();
    QCOMPARE(shown, expected);
    PressCell(2, kMasterColName);
    Screen()->Names()->DoubleClick(names->item(0));
    QCOMPARE(
        QString::fromStdString(std::string(Table().Text(2, kMasterColName))), expected.front());
    Screen()->Names()->Box()->setText(QStringLiteral("新しい名前"));
    ClickConfirm(RegistrationScreen::Panel::Name);
    // The confirm takes the text of the box, so a name that is not in the list can be entered.
    QCOMPARE(Table().Text(2, kMasterColName), std::string_view("新しい名前"));
    QVERIFY(!Screen()->PanelOf(RegistrationScreen::Panel::Name)->isVisible());
}

void RegistrationScreenTest::panelMovesAndClosesByTitle()
{
    Load({kTaro});
    PressCell(1, kMasterColName);
    InputPanel* panel = Screen()->PanelOf(RegistrationScreen::Panel::Name);
    const QPoint before = panel->pos();
    // A point on the panel itself, away from the title, because a click on the title closes the
    // panel.
    const QPoint grasp(30, 100);
    QTest::mousePress(panel, Qt::LeftButton, {}, grasp);
    // Built by hand so that the move carries the left button as held down, which makes it a drag.
    // The global point is taken before the panel moves; the offset (40, 25) is what the panel must
    // travel.
    QMouseEvent move(QEvent::MouseMove, QPointF(grasp + QPoint(40, 25)),
        QPointF(panel->mapToGlobal(grasp + QPoint(40, 25))), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, grasp + QPoint(40, 25));
    QCOMPARE(panel->pos(), before + QPoint(40, 25));
    QVERIFY(panel->isVisible());
    QTest::mouseClick(panel->Title(), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

void RegistrationScreenTest::saveRefused_data()
{
    // Each row fills row 2 of the table with one flaw and names the cell that turns red, a part of
    // the message and the box's icon, passed as an int and cast back for the comparison.
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<int>("redCol");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::newRow("name missing")
        << "誕生日"
        << ""
        << "2020/05/01"
        << "自動計算" << int(kMasterColName)
        << "赤装飾の空欄にデータ入力をお願いします。　保存を中止します。\r  \r"
        << int(BoxIcon::None);
    // Every cell is filled here; it is the pair of 旅行 and 自動計算 that is refused, and the red falls
    // on the frequency.
    QTest::newRow("automatic on travel")
        << "旅行"
        << "京都"
        << "2020/05/01"
        << "自動計算" << int(kMasterColFrequency)
        << "誕生日、結婚、逝去以外は自動計算の設定が出来ません。\r  \r"
           "毎年　または　単独に設定してください。\r  \r保存を中止します。\r  \r"
        << int(BoxIcon::Critical);
    // The message names just the characters code page 932 cannot hold: 𠮷 and 😀 are listed, 田
    // between them is not.
    QTest::newRow("unstorable name")
        << "誕生日"
        << "𠮷田😀"
        << "2020/05/01"
        << "自動計算" << int(kMasterColName) << "「𠮷😀」" << int(BoxIcon::Critical);
    // Dates the typing check refused stay in the cell; the save stops at them.
    const QString badDate
        = QStringLiteral("2行目の日付が正しくありません。保存を中止します。\r  \r");
    QTest::newRow("hyphenated date")
        << "誕生日"
        << "山田一郎"
        << "2020-05-01"
        << "自動計算" << int(kMasterColDate) << badDate << int(BoxIcon::Exclamation);
    QTest::newRow("date in kanji")
        << "旅行"
        << "京都"
        << "2020年5月1日"
        << "単独" << int(kMasterColDate) << badDate << int(BoxIcon::Exclamation);
    QTest::newRow("digits only") << "結婚"
                                 << "山田次郎"
                                 << "20200501"
                                 << "自動計算" << int(kMasterColDate) << badDate
                                 << int(BoxIcon::Exclamation);
    // 2019 is no leap year. The save refuses such a date, while the date panel would carry it over
    // into March.
    QTest::newRow("no such day") << "旅行"
                                 << "京都"
                                 << "2019/02/29"
                                 << "毎年" << int(kMasterColDate) << badDate
                                 << int(BoxIcon::Exclamation);
}

void RegistrationScreenTest::saveRefused()
{
    QFETCH(QString, category);
    QFETCH(QString, name);
    QFETCH(QString, date);
    QFETCH(QString, frequency);
    QFETCH(int, redCol);
    QFETCH(QString, message);
    QFETCH(int, icon);
    Load({kTaro});
    // A recognisable content that is no real database, so that any write to the file, however
    // small, shows up in the comparison.
    WriteBytes(DbFilePath(m_session->folder), "old database");
    const std::string master = ReadBytes(MasterFilePath(m_session->folder));
    // Row 2 is the first blank row. The cells are set directly, which lets a bad date in without
    // the box that typing would raise.
    Table().SetText(2, kMasterColCategory, category.toStdString());
    Table().SetText(2, kMasterColName, name.toStdString());
    Table().SetText(2, kMasterColDate, date.toStdString());
    Table().SetText(2, kMasterColFrequency, frequency.toStdString());
    m_session->unsavedEdits = true;

    std::vector<BoxRequest> boxes;
    Color during = 0;
    // The first box is the question before the save, answered with yes; the second is the refusal.
    // The colour is read while that second box is up, because the cell is white again afterwards.
    SetBoxResponder([&](const BoxRequest& request) {
        boxes.push_back(request);
        if (boxes.size() == 1)
            return kAnswerYes;
        during = Table().Style(2, redCol).back;
        return kAnswerOk;
    });
    QTest::mouseClick(Screen()->SaveButton(), Qt::LeftButton);
    SetBoxResponder({});

    QCOMPARE(boxes.size(), 2u);
    QCOMPARE(boxes[0].text,
        std::string("現在表示されているデータの検査後保存して\r  \r記念日DBを生成します。\r  \r"
                    "実行しますか?\r  \r"));
    QCOMPARE(boxes[0].icon, BoxIcon::Question);
    QCOMPARE(boxes[0].buttons, BoxButtons::YesNo);
    QVERIFY2(boxes[1].text.find(message.toStdString()) != std::string::npos, boxes[1].text.c_str());
    QCOMPARE(int(boxes[1].icon), icon);
    QCOMPARE(during, kSaveRedCell);
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
    // Nothing written, the table as typed, all white, still unsaved.
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), master);
    QCOMPARE(ReadBytes(DbFilePath(m_session->folder)), std::string("old database"));
    QCOMPARE(QString::fromStdString(std::string(Table().Text(2, kMasterColName))), name);
    QCOMPARE(QString::fromStdString(std::string(Table().Text(2, kMasterColFrequency))), frequency);
    // Row 0 as argument: neither the red nor a selection may remain.
    CheckRowSelected(0);
    QVERIFY(m_session->unsavedEdits);
    // A date to mend gets the cursor.
    if (redCol == kMasterColDate) {
        QCOMPARE(Table().Row(), 2);
        QCOMPARE(Table().Col(), int(kMasterColDate));
    }
}

// As the user meets it: the date is typed (and refused), the row completed,
// and the save names the row far down the table, scrolled into view.
void RegistrationScreenTest::saveStopsAtTypedBadDate()
{
    // Thirty records put the first blank row at 31, well below what the view shows when scrolled
    // to the top.
    Load(std::vector<Registration>(30, kTaro));
    const std::string master = ReadBytes(MasterFilePath(m_session->folder));
    m_boxes->Answer(kAnswerOk);
    // The full-width hyphens become plain ones, giving 2020-05-01, which typing refuses but leaves
    // in the cell for the save to find.
    TypeInto(31, kMasterColDate, QStringLiteral("２０２０－０５－０１"));
    QCOMPARE(m_boxes->Single().text, std::string("入力した日付データが不適切です。\r  \r"));
    QCOMPARE(Table().Text(31, kMasterColDate), std::string_view("2020-05-01"));
    Table().SetText(31, kMasterColCategory, "誕生日");
    Table().SetText(31, kMasterColName, "山田三郎");
    Table().SetText(31, kMasterColFrequency, "自動計算");
    // Typing moved the cursor to row 31, so the view is set back to the top; otherwise the row
    // could be in view without the save having scrolled to it.
    Table().SetTopRow(1);
    m_boxes->Clear();

    bool inView = false;
    std::vector<BoxRequest> boxes;
    SetBoxResponder([&](const BoxRequest& request) {
        boxes.push_back(request);
        if (boxes.size() == 1)
            return kAnswerYes;
        // Read while the refusal is up, since the row has to be visible at the moment the message
        // names it.
        inView = Table().TopRow() <= 31 && 31 <= Table().BottomRow();
        return kAnswerOk;
    });
    Screen()->Save();
    SetBoxResponder({});
    QCOMPARE(boxes.size(), 2u);
    QCOMPARE(
        boxes[1].text, std::string("31行目の日付が正しくありません。保存を中止します。\r  \r"));
    QCOMPARE(boxes[1].icon, BoxIcon::Exclamation);
    QVERIFY(inView);
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), master);
    QCOMPARE(Table().Row(), 31);
    QCOMPARE(Table().Col(), int(kMasterColDate));
    QVERIFY(m_session->unsavedEdits);
}

void RegistrationScreenTest::saveAnsweredNo()
{
    Load({kTaro});
    const std::string master = ReadBytes(MasterFilePath(m_session->folder));
    Table().SetText(1, kMasterColName, "変更");
    m_session->unsavedEdits = true;
    // Answers are used in the order they are queued: no to the question, then OK to the notice
    // that follows it.
    m_boxes->Answer(kAnswerNo);
    m_boxes->Answer(kAnswerOk);
    Screen()->Save();
    QCOMPARE(m_boxes->Requests().size(), 2u);
    QCOMPARE(m_boxes->Requests()[1].text,
        std::string("保存しない場合は今回入力したデータは\r  \r破棄されます。\r  \r"));
    QCOMPARE(m_boxes->Requests()[1].icon, BoxIcon::Critical);
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), master);
    // The edit stays in the table and is still marked unsaved, so the user can save after all.
    QCOMPARE(Table().Text(1, kMasterColName), std::string_view("変更"));
    QVERIFY(m_session->unsavedEdits);
}

void RegistrationScreenTest::saveWritesFilesAndKeepsGaps()
{
    Load({kTaro, kHanako});
    // Rows 1 to 3 and 5 filled, row 4 blank: a gap.
    const Registration fifth {"誕生日", "鈴木一郎", "2000/02/29", "自動計算", 1};
    Table().SetText(3, kMasterColCategory, kTrip.category);
    Table().SetText(3, kMasterColName, kTrip.name);
    Table().SetText(3, kMasterColDate, kTrip.date);
    Table().SetText(3, kMasterColFrequency, kTrip.frequency);
    Table().SetText(3, kMasterColIconNumber, "8");
    Table().SetText(5, kMasterColCategory, fifth.category);
    Table().SetText(5, kMasterColName, fifth.name);
    Table().SetText(5, kMasterColDate, fifth.date);
    Table().SetText(5, kMasterColFrequency, fifth.frequency);
    Table().SetText(5, kMasterColIconNumber, "1");
    m_session->unsavedEdits = true;

    QSignalSpy saved(Screen(), &RegistrationScreen::saveDone);
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    Screen()->Save();
    QCOMPARE(m_boxes->Requests().back().text,
        std::string("記念日を保存して記念日DBを新規に\r  \r生成しました。\r  \r"));
    QCOMPARE(m_boxes->Requests().back().icon, BoxIcon::Information);

    // The gap is written as 72 zero bytes, which keeps the last record in fifth place with number
    // 5.
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)),
        MasterBytes({kTaro, kHanako, kTrip, {}, fifth}));
    // The header, five places including the gap, and five new blank rows: the save loads the table
    // again from the file.
    QCOMPARE(Table().Rows(), 1 + 5 + 5);
    QCOMPARE(Table().Text(4, kMasterColCategory), std::string_view());
    QCOMPARE(Table().Text(5, kMasterColRecord), std::string_view("5"));
    QCOMPARE(Table().Text(4, kMasterColRecord), std::string_view());
    QCOMPARE(saved.count(), 1);
    QVERIFY(!m_session->unsavedEdits);

    // The database holds every valid date of the table, in generation order;
    // the table is sorted by date.
    const std::string db = ReadBytes(DbFilePath(m_session->folder));
    QCOMPARE(db.size() % kDbRecordSize, 0u);
    QCOMPARE(std::int32_t(db.size() / kDbRecordSize), m_session->anniversaries.dbCount);
    // Each of the four registrations yields many dates, so a database with only the dates entered
    // would fall short of 120 records.
    QVERIFY(m_session->anniversaries.dbCount > 4 * 30);
    // A database record starts with the date in 12 bytes, followed by the name in 20. The file's
    // first record belongs to the first row of the master.
    QCOMPARE(db.substr(0, 12), EncodeField("1950/05/05", 12));
    QCOMPARE(db.substr(12, 20), EncodeField("山田太郎", 20));
    const Grid& list = m_session->anniversaries.table;
    // Row 0 is the header, so the first pair compared is rows 1 and 2. Comparing as text works
    // because the dates are written year first with leading zeros, which makes text order the
    // order of time.
    for (int r = 2; r < list.Rows(); ++r)
        QVERIFY(list.Text(r - 1, kDbColDate) <= list.Text(r, kDbColDate));
}

void RegistrationScreenTest::saveWithNoRegistration()
{
    Load({kTaro});
    // Clears the only record, which makes a save with nothing to store: no gap is written for it,
    // both files end up empty and the table is left with the header and five blank rows.
    for (int c = 1; c < kMasterColCount; ++c)
        Table().SetText(1, c, {});
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    Screen()->Save();
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), std::string());
    QCOMPARE(ReadBytes(DbFilePath(m_session->folder)), std::string());
    QCOMPARE(Table().Rows(), 1 + 5);
}

void RegistrationScreenTest::saveFailingDeviceLosesNothing()
{
    Load({kTaro});
    WriteBytes(DbFilePath(m_session->folder), "old database");
    const std::string master = ReadBytes(MasterFilePath(m_session->folder));
    Table().SetText(2, kMasterColCategory, kHanako.category);
    Table().SetText(2, kMasterColName, kHanako.name);
    Table().SetText(2, kMasterColDate, kHanako.date);
    Table().SetText(2, kMasterColFrequency, kHanako.frequency);
    m_session->unsavedEdits = true;
    // The day's version of the master is kept first; the master's write fails.
    FailWriteForTesting(30, EIO, 1);
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    Screen()->Save();
    QCOMPARE(m_boxes->Requests().back().title, std::string(kErrorBoxTitle));
    // The old master survives whole, and the typed row stays in the table marked unsaved, so the
    // user can try again.
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), master);
    QCOMPARE(ReadBytes(DbFilePath(m_session->folder)), std::string("old database"));
    QCOMPARE(Table().Text(2, kMasterColName), std::string_view("山田花子"));
    QVERIFY(m_session->unsavedEdits);
}

// A row keeps its registration's key through an edit and a delete above
// it, so the calendar's UIDs of its events stay; a new row gets its own.
void RegistrationScreenTest::editsKeepTheCalendarUids()
{
    Load({kTaro, kHanako, kTrip});
    struct Seen
    {
        std::string name;
        std::string uid;
    };
    // By the occasion (the summary after the name) and its date.
    const auto uids = [this] {
        MasterData master;
        LoadMasterTable(MasterFilePath(m_session->folder), &master);
        const std::string state = m_session->folder.state;
        const std::vector<CalendarObject> objects = ComposeOccasionObjects(master.table,
            KeysOfLoadedMaster(state, master.table, master.onDiskBytes),
            {MakeDate(1900, 1, 1), MakeDate(2100, 1, 1)}, 0);
        std::map<std::string, Seen> seen;
        for (const CalendarObject& o : objects) {
            // 8 is the length of "SUMMARY:" and 19 that of "DTSTART;VALUE=DATE:", so both
            // positions point at the value. The summary is split at its first space into the name
            // and the occasion, and the eight digits of the date join the key.
            const std::size_t summary = o.bytes.find("SUMMARY:") + 8;
            const std::string text = o.bytes.substr(summary, o.bytes.find('\r', summary) - summary);
            const std::size_t start = o.bytes.find("DTSTART;VALUE=DATE:") + 19;
            const std::size_t space = text.find(' ');
            seen[text.substr(space) + o.bytes.substr(start, 8)] = {text.substr(0, space), o.uid};
        }
        return seen;
    };
    const std::map<std::string, Seen> before = uids();
    // An empty map would let the loop below pass without comparing anything.
    QVERIFY(!before.empty());

    // Row 2 is renamed, and row 4 gets the same texts as row 1, which is deleted afterwards. Only
    // the keys can then tell the new row from the old one.
    Table().SetText(2, kMasterColName, "田中花子");
    Table().SetText(4, kMasterColCategory, "誕生日");
    Table().SetText(4, kMasterColName, "山田太郎");
    Table().SetText(4, kMasterColDate, "1950/05/05");
    Table().SetText(4, kMasterColFrequency, "自動計算");
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    Screen()->Save();
    // The press picks the row to delete; closing the panel it opened does not undo that.
    PressCell(1, kMasterColName);
    Screen()->HideAllPanels();
    m_boxes->Answer(kAnswerYes);
    QTest::mouseClick(Screen()->DeleteButton(), Qt::LeftButton);
    QCOMPARE(Table().Text(1, kMasterColName), std::string_view("田中花子"));

    // Taro was deleted and a new Taro added: the same texts, new UIDs.
    const std::map<std::string, Seen> after = uids();
    QCOMPARE(after.size(), before.size());
    int kept = 0;
    for (const auto& [title, was] : before) {
        // at() throws if an occasion has vanished, so each event from before must still exist,
        // whoever it now belongs to.
        const Seen& now = after.at(title);
        if (was.name == "山田太郎") {
            QCOMPARE(now.name, std::string("山田太郎"));
            QVERIFY2(now.uid != was.uid, title.c_str());
        } else {
            QCOMPARE(now.name, std::string(was.name == "山田花子" ? "田中花子" : "北海道旅行"));
            QCOMPARE(now.uid, was.uid);
            ++kept;
        }
    }
    // Makes sure that the comparison of unchanged UIDs took place for more than one event.
    QVERIFY(kept > 1);
}

void RegistrationScreenTest::deleteRecordThreeOfTen()
{
    std::vector<Registration> ten;
    // Gives 人1 to 人10 with the dates 2000/01/11 to 2000/01/20, all valid and all different, so
    // that each row can be told apart.
    for (int i = 1; i <= 10; ++i)
        ten.push_back({"誕生日", "人" + std::to_string(i), "2000/01/" + std::to_string(10 + i),
            "自動計算", std::int16_t(1)});
    Load(ten);
    QSignalSpy done(Screen(), &RegistrationScreen::saveDone);
    // A year range that differs from the current year, so the reload's change to the box can be
    // seen at the end.
    m_frame->List()->YearBox()->setText(QStringLiteral("1999-2001"));
    PressCell(3, kMasterColName);
    Screen()->HideAllPanels();
    m_boxes->Answer(kAnswerYes);
    ClearPauseLog();
    QTest::mouseClick(Screen()->DeleteButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->Single().text,
        std::string("選択した行のデータを削除します。\r  \r実行しますか?\r  \r"));
    // A delete leaves five pauses of 0.05 s in the log, which was cleared after the press so that
    // only the delete counts.
    QCOMPARE(PauseLog(), std::vector<double>(5, 0.05));

    std::vector<Registration> nine = ten;
    // Index 2 is record 3. MasterBytes numbers the rest afresh, so 人4 becomes record 3: a delete
    // closes up the file, where a blank row at saving keeps its gap.
    nine.erase(nine.begin() + 2);
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), MasterBytes(nine));
    QCOMPARE(Table().Rows(), 1 + 9 + 5);
    QCOMPARE(Table().Text(3, kMasterColName), std::string_view("人4"));
    QCOMPARE(Table().Text(9, kMasterColRecord), std::string_view("9"));
    QCOMPARE(Table().Style(3, kMasterColIcon).picture, 1);
    QVERIFY(!Screen()->Banner()->isVisible());
    QCOMPARE(done.count(), 1);
    // The list's table is the database file loaded again, without 人3.
    const Grid& list = m_session->anniversaries.table;
    QCOMPARE(list.Text(0, kDbColDate), std::string_view("年月日"));
    for (int r = 1; r < list.Rows(); ++r)
        QVERIFY(list.Text(r, kDbColName) != std::string_view("人3"));
    // A reload of the database puts this year into the list's year box.
    QCOMPARE(m_frame->List()->YearBox()->text(), QString::number(int(Today().year())));
}

void RegistrationScreenTest::bannerIsTheTealNotice()
{
    // The notice the delete's rebuild shows, in the look of every screen's.
    QLineEdit* banner = Screen()->Banner();
    // isHidden() asks whether the banner itself was hidden, whatever the state of its parents;
    // isVisible() would also be false under a hidden parent.
    QVERIFY(banner->isHidden());
    QCOMPARE(banner->geometry(), QRect(Px(360), Px(3000), Px(10095), Px(465)));
    QCOMPARE(banner->palette().color(QPalette::Base), QColor(0, 192, 192));
    QCOMPARE(banner->font().family(), QStringLiteral("Meiryo UI"));
    QCOMPARE(banner->font().pointSizeF(), 15.75);
    QVERIFY(banner->font().bold());
    QCOMPARE(banner->alignment(), Qt::AlignCenter);
    QVERIFY(banner->isReadOnly());
    QCOMPARE(banner->focusPolicy(), Qt::NoFocus);
}

void RegistrationScreenTest::deleteBlankRowDoesNothing()
{
    Load({kTaro});
    const std::string master = ReadBytes(MasterFilePath(m_session->folder));
    // With one record, rows 2 to 6 are blank. Picking one and deleting must raise no question and
    // write nothing.
    PressCell(3, kMasterColName);
    Screen()->DeleteRow();
    QVERIFY(m_boxes->Requests().empty());
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), master);
}

void RegistrationScreenTest::deleteAnsweredNoKeepsRowCyan()
{
    Load({kTaro, kHanako});
    const std::string master = ReadBytes(MasterFilePath(m_session->folder));
    PressCell(2, kMasterColName);
    m_boxes->Answer(kAnswerNo);
    Screen()->DeleteRow();
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), master);
    // Only the columns from category to frequency turn cyan; the icon cell stays white and is
    // checked apart. After a no, the row is still selected.
    for (int c = kMasterColCategory; c <= kMasterColFrequency; ++c)
        QCOMPARE(Table().Style(2, c).back, kCyanCell);
    QCOMPARE(Table().Style(2, kMasterColIcon).back, kWhiteCell);
    QCOMPARE(Table().Rows(), 1 + 2 + 5);
}

void RegistrationScreenTest::deleteAfterRebuildWaitsForAPick_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("picked");
    // The reload's fresh table of 200 rows pulls the cursor up to row 200.
    QTest::newRow("last of 250") << 250 << 250;
    // The cursor stays at 2, on the row that moved up into it.
    QTest::newRow("second of 30") << 30 << 2;
}

void RegistrationScreenTest::deleteAfterRebuildWaitsForAPick()
{
    QFETCH(int, count);
    QFETCH(int, picked);
    std::vector<Registration> all;
    for (int i = 1; i <= count; ++i)
        all.push_back({"旅行", "旅" + std::to_string(i), "2019/08/01", "単独", 8});
    Load(all);
    // Row 250 has to be brought into view for the press. The jump puts row 256 - 6 = 250 at the
    // top of the view.
    if (picked > 10)
        QTest::mouseClick(Screen()->JumpButton(), Qt::LeftButton);
    PressCell(picked, kMasterColIcon);
    Screen()->HideAllPanels();
    m_boxes->Answer(kAnswerYes);
    QTest::mouseClick(Screen()->DeleteButton(), Qt::LeftButton);
    // Rows count from 1 and the vector from 0, hence the one less.
    all.erase(all.begin() + (picked - 1));
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), MasterBytes(all));
    m_boxes->Clear();

    // The reload left a cursor somewhere; no row was picked since.
    QTest::mouseClick(Screen()->DeleteButton(), Qt::LeftButton);
    QVERIFY(m_boxes->Requests().empty());
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), MasterBytes(all));
    CheckRowSelected(0);

    // The cursor moved by the keys picks a row as a press does.
    Table().SetCurrentCell(4, kMasterColName);
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Down);
    QCOMPARE(Table().Row(), 5);
    m_boxes->Answer(kAnswerNo);
    Screen()->DeleteRow();
    QCOMPARE(m_boxes->Single().text,
        std::string("選択した行のデータを削除します。\r  \r実行しますか?\r  \r"));
    QCOMPARE(Table().Style(5, kMasterColName).back, kCyanCell);
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), MasterBytes(all));
}

// A row picked, then scrolled away from: the question comes with the row in
// view and cyan, so "はい" deletes what the user sees.
void RegistrationScreenTest::deleteShowsRowBeforeAsking()
{
    // With 36 rows the jump moves the view to row 30, far from the picked row 2.
    Load(std::vector<Registration>(30, kHanako));
    PressCell(2, kMasterColName);
    Screen()->HideAllPanels();
    QTest::mouseClick(Screen()->JumpButton(), Qt::LeftButton);
    QVERIFY(Table().TopRow() > 2);
    bool inView = false;
    Color colour = kWhiteCell;
    // Both facts are read while the question is up, because this is what the user decides by. The
    // answer no keeps the file as it is.
    SetBoxResponder([&](const BoxRequest&) {
        inView = Table().TopRow() <= 2 && 2 <= Table().BottomRow();
        colour = Table().Style(2, kMasterColCategory).back;
        return kAnswerNo;
    });
    QTest::mouseClick(Screen()->DeleteButton(), Qt::LeftButton);
    SetBoxResponder({});
    QVERIFY(inView);
    QCOMPARE(colour, kCyanCell);
}

void RegistrationScreenTest::deleteRefusesUnstorableBesideMissingCells()
{
    Load({kTaro, kHanako, kTrip});
    const std::string master = ReadBytes(MasterFilePath(m_session->folder));
    // A name missing elsewhere is no reason to write "?" for 𠮷.
    Table().SetText(1, kMasterColName, {});
    Table().SetText(3, kMasterColName, "𠮷野");
    PressCell(2, kMasterColName);
    m_boxes->Answer(kAnswerOk);
    Screen()->DeleteRow();
    QVERIFY(m_boxes->Single().text.find("「𠮷」") != std::string::npos);
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), master);
}

void RegistrationScreenTest::paletteIconOntoSelectedRow()
{
    Load({kTaro, kHanako});
    // No row selected: nothing changes.
    QTest::mouseDClick(Screen()->Palette()->Icon(7), Qt::LeftButton);
    QCOMPARE(Table().Text(2, kMasterColIconNumber), std::string_view("2"));
    QVERIFY(!m_session->unsavedEdits);

    PressCell(2, kMasterColIcon);
    QVERIFY(!Screen()->PanelOf(RegistrationScreen::Panel::Category)->isVisible());
    QTest::mouseDClick(Screen()->Palette()->Icon(7), Qt::LeftButton);
    QCOMPARE(Table().Text(2, kMasterColIconNumber), std::string_view("7"));
    QCOMPARE(Table().Style(2, kMasterColIcon).picture, 7);
    QCOMPARE(Table().Text(1, kMasterColIconNumber), std::string_view("1"));
    QVERIFY(m_session->unsavedEdits);
    // Laid out 5 rows of 4.
    QCOMPARE(Screen()->Palette()->Icon(7)->geometry(),
        QRect(Px(120 + 960 * 2), Px(240 + 1100), Px(120 + 960 * 2 + 645) - Px(120 + 960 * 2),
            Px(240 + 1100 + 645) - Px(240 + 1100)));
    // With 5 rows of 4, number 20 is the last icon.
    QVERIFY(!Screen()->Palette()->Icon(20)->pixmap().isNull());
}

void RegistrationScreenTest::hintTogglesHelpText()
{
    // The press alone toggles, not the full click: the help is checked before the button is
    // released. The release changes nothing, and the next press brings the palette back.
    QTest::mousePress(Screen()->HintButton(), Qt::LeftButton);
    QVERIFY(Screen()->HelpText()->isVisible());
    QVERIFY(!Screen()->Palette()->isVisible());
    QVERIFY(!Screen()->PaletteCaption()->isVisible());
    QCOMPARE(Screen()->HelpText()->geometry(), Screen()->Palette()->geometry());
    QVERIFY(Screen()->HelpText()->isReadOnly());
    const QString html = Screen()->HelpText()->toHtml();
    QVERIFY(html.contains(QStringLiteral("紙婚式から85年目のワイン婚式まで自動で計算します。")));
    QVERIFY(html.contains(QStringLiteral("#0000ff")));
    QTest::mouseRelease(Screen()->HintButton(), Qt::LeftButton);
    QTest::mousePress(Screen()->HintButton(), Qt::LeftButton);
    QVERIFY(!Screen()->HelpText()->isVisible());
    QVERIFY(Screen()->Palette()->isVisible());
    QVERIFY(Screen()->PaletteCaption()->isVisible());
}

void RegistrationScreenTest::jumpToBlankRows()
{
    Load({kTaro});
    QCOMPARE(Table().Rows(), 1 + 1 + 5);
    QTest::mouseClick(Screen()->JumpButton(), Qt::LeftButton);
    // The jump shows the last record with the five blank rows under it. One record gives 7 - 6 =
    // 1; eight give 14 - 6 = 8.
    QCOMPARE(Table().TopRow(), 1);
    std::vector<Registration> eight(8, kTaro);
    Load(eight);
    QTest::mouseClick(Screen()->JumpButton(), Qt::LeftButton);
    QCOMPARE(Table().TopRow(), Table().Rows() - 6);
}

void RegistrationScreenTest::markerClickForgetsEdits()
{
    m_session->unsavedEdits = true;
    // The test sets the flag directly, so the marker has to be told to follow it.
    Screen()->RefreshUnsavedMarker();
    QCOMPARE(Screen()->UnsavedMarker()->text(), QStringLiteral("*"));
    QTest::mouseClick(Screen()->UnsavedMarker(), Qt::LeftButton);
    // The click drops the flag and writes nothing; the texts in the table are no longer counted as
    // unsaved.
    QVERIFY(!m_session->unsavedEdits);
    QCOMPARE(Screen()->UnsavedMarker()->text(), QString());
}

void RegistrationScreenTest::hints_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("bold"); // the button that turns bold, if any
    // The first column is a Qt object name, by which the test finds the widget. An empty last
    // column means that none of the three buttons may be bold.
    QTest::newRow("save") << "SaveButton"
                          << "修正、新規追加したデータを保存します。"
                          << "SaveButton";
    QTest::newRow("delete") << "DeleteButton"
                            << "指定行を削除します。 複数行の選択はできません。"
                            << "DeleteButton";
    QTest::newRow("jump") << "JumpButton"
                          << "下段の空白行に移動します。空欄に新規データを登録してください。"
                             "登録、修正は保存ボタンで確定します。"
                          << "";
    QTest::newRow("hint button") << "HintButton"
                                 << "頻度の自動計算、毎年、単独に関する説明を表示します。"
                                    "もう一度クリックするとアイコン一覧に戻ります。"
                                 << "HintButton";
    QTest::newRow("icon") << "PaletteIcon3"
                          << "アイコンをダブルクリックすると現在選択されている行に転送されます。"
                          << "";
}

void RegistrationScreenTest::hints()
{
    QFETCH(QString, widget);
    QFETCH(QString, hint);
    QFETCH(QString, bold);
    auto* target = Screen()->findChild<QWidget*>(widget);
    QVERIFY(target);
    // A move with no button pressed stands for plain hovering. It is sent straight to the widget,
    // so the real mouse pointer plays no part.
    QMouseEvent move(QEvent::MouseMove, QPointF(target->rect().center()),
        QPointF(target->mapToGlobal(target->rect().center())), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(target, &move);
    QCOMPARE(m_frame->Hint(), hint);
    // All three are compared, so a button that stays bold after another takes over would be caught
    // too.
    for (QLabel* button :
        {Screen()->SaveButton(), Screen()->DeleteButton(), Screen()->HintButton()})
        QCOMPARE(button->font().bold(), button->objectName() == bold);

    // Over the table: by the row's category.
    Load({kTaro, kTrip});
    auto moveOver = [this](int row) {
        const QPoint at = CellRect(row, kMasterColName).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(at),
            QPointF(View()->viewport()->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(View()->viewport(), &move);
    };
    moveOver(1);
    QCOMPARE(
        m_frame->Hint(), QStringLiteral("誕生日に設定した場合　頻度に　自動計算が設定されます。"));
    // Each text button has its small picture beside the text.
    for (const char* name : {"DeletePicture", "SavePicture"}) {
        auto* picture = Screen()->findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(picture != nullptr, name);
        QVERIFY(!picture->pixmap().isNull());
        // Mouse events pass through the picture to what lies beneath, so hovering or clicking on
        // it acts on the button.
        QVERIFY(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // Moving onto the table must also end the bold type that a button had.
    QCOMPARE(Screen()->SaveButton()->font().bold(), false);
    QCOMPARE(Screen()->DeleteButton()->font().bold(), false);
    // Row 2 is 旅行, which has no hint here and clears the one before; row 3 is the first blank row.
    moveOver(2);
    QCOMPARE(m_frame->Hint(), QString());
    moveOver(3);
    QCOMPARE(m_frame->Hint(),
        QStringLiteral("空白行に新規追加が出来ます。保存すると空白行が５行追加されます。"));
}

void RegistrationScreenTest::pressKeepsScrollPosition()
{
    Load(std::vector<Registration>(30, kTaro));
    // Scrolled well down before the press, because selecting a row could make the view jump.
    Table().SetTopRow(20);
    QCOMPARE(Table().TopRow(), 20);
    PressCell(22, kMasterColName);
    CheckRowSelected(22);
    QCOMPARE(Table().TopRow(), 20);
    // The grid's own top row is not enough: this asks the view which row it really draws at the
    // top and converts it back to a grid row.
    QCOMPARE(View()->Model()->GridRow(View()->rowAt(0)), 20);
}

void RegistrationScreenTest::backgroundClickHidesPanels()
{
    Load({kTaro});
    PressCell(1, kMasterColDate);
    InputPanel* panel = Screen()->PanelOf(RegistrationScreen::Panel::Date);
    QVERIFY(panel->isVisible());
    // A click on the strip leaves it open; one on the screen's own background closes it.
    QTest::mouseClick(Screen()->Background(), Qt::LeftButton, {}, QPoint(5, 300));
    QVERIFY(panel->isVisible());
    // Makes the screen 50 pixels larger than the strip each way, which gives it bare background to
    // click on, here 5 pixels below the strip.
    Screen()->resize(Screen()->Background()->width() + 50, Screen()->Background()->height() + 50);
    QTest::mouseClick(
        Screen(), Qt::LeftButton, {}, QPoint(5, Screen()->Background()->height() + 5));
    QVERIFY(!panel->isVisible());
}

void RegistrationScreenTest::resizeFitsTable()
{
    Screen()->resize(Screen()->width(), 700);
    // The table takes the height left below 630 + 700 twips, which is 89 pixels: 700 - 89 = 611.
    // The second size, 84, would leave -5, so the old height stays.
    QCOMPARE(View()->height(), 700 - Px(630 + 700));
    const int before = View()->height();
    // A height that cannot be set is left alone.
    Screen()->resize(Screen()->width(), Px(630 + 700) - 5);
    QCOMPARE(View()->height(), before);
}

void RegistrationScreenTest::saveDatabaseFailureDropsStaleDatabase()
{
    Load({kTaro});
    WriteBytes(DbFilePath(m_session->folder), "old database");
    Table().SetText(1, kMasterColName, "山田次郎");
    m_session->unsavedEdits = true;
    QSignalSpy done(Screen(), &RegistrationScreen::saveDone);
    // The day's version and the master's write go through, the database's fails.
    FailWriteForTesting(100, ENOSPC, 2);
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    Screen()->Save();
    QCOMPARE(m_boxes->Requests().back().title, std::string(kErrorBoxTitle));
    Registration changed = kTaro;
    changed.name = "山田次郎";
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), MasterBytes({changed}));
    // The old database would no longer match the new master, so it is removed rather than left
    // behind.
    QVERIFY(!std::filesystem::exists(DbFilePath(m_session->folder)));
    // The master holds the edits; the next start regenerates the database.
    QVERIFY(!m_session->unsavedEdits);
    // The signal comes even though the database failed, because the master was saved.
    QCOMPARE(done.count(), 1);
}

void RegistrationScreenTest::deleteWriteFailureKeepsFile()
{
    Load({kTaro, kHanako, kTrip});
    const std::string master = ReadBytes(MasterFilePath(m_session->folder));
    PressCell(2, kMasterColName);
    // The version kept before the delete goes through; the master's write fails.
    FailWriteForTesting(10, EIO, 1);
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    Screen()->DeleteRow();
    QCOMPARE(m_boxes->Requests().back().title, std::string(kErrorBoxTitle));
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), master);
    // The table no longer matches the file: leaving asks first.
    QVERIFY(m_session->unsavedEdits);
    // Row 3 has moved up into row 2 on screen, while the file still holds all three records; the
    // unsaved flag marks that difference.
    QCOMPARE(Table().Text(2, kMasterColName), std::string_view("北海道旅行"));
    QVERIFY(!Screen()->Banner()->isVisible());
}

void RegistrationScreenTest::paletteScrollsToRowBelowView()
{
    Load(std::vector<Registration>(30, kTaro));
    QCOMPARE(Table().TopRow(), 1);
    // Row 15 must start out below the view, or no scrolling would be needed.
    QVERIFY(Table().BottomRow() < 15);
    // Row 15 selected as a press leaves it.
    Table().SetBackColor(15, 1, 15, kMasterColCount - 1, kCyanCell);
    QTest::mouseDClick(Screen()->Palette()->Icon(7), Qt::LeftButton);
    QCOMPARE(Table().Text(15, kMasterColIconNumber), std::string_view("7"));
    // The row is brought in with one row above it: 15 - 1 = 14.
    QCOMPARE(Table().TopRow(), 14);
}

void RegistrationScreenTest::deleteRefusesUnstorableText()
{
    Load({kTaro, kHanako});
    const std::string master = ReadBytes(MasterFilePath(m_session->folder));
    // The character stands in row 1 and the delete is for row 2, because the rewrite would store
    // both rows' file anew.
    Table().SetText(1, kMasterColName, "𠮷田");
    PressCell(2, kMasterColName);
    m_boxes->Answer(kAnswerOk);
    Screen()->DeleteRow();
    // Refused before the question: the rewrite would store "?" for 𠮷.
    const BoxRequest box = m_boxes->Single();
    QVERIFY(box.text.find("「𠮷」") != std::string::npos);
    QCOMPARE(box.icon, BoxIcon::Critical);
    QCOMPARE(ReadBytes(MasterFilePath(m_session->folder)), master);
    QCOMPARE(Table().Rows(), 1 + 2 + 5);
    // A refusal clears the selection, unlike a no to the question, after which the row stays cyan.
    CheckRowSelected(0);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(RegistrationScreenTest)
#include "registration_screen_qtest.moc"
