/*
 * Tests the backup panel of the tools screen inside a running main frame, with real master files
 * and versions on disk. A test first writes the versions it needs, each by way of the master file
 * itself, then opens the panel with a click and works its list or its restore. Boxes are answered
 * from a queue, so the answers go in before the click that raises them. Results are read from
 * three sides: the panel's grid, the bytes on disk and the session's table in memory.
 */
#include "screens/tools/backup_panel.h"

#include "app/main_frame.h"
#include "calc/table_columns.h"
#include "core/data_folder.h"
#include "core/state_folder.h"
#include "screens/registration/name_panel.h"
#include "screens/registration/registration_screen.h"
#include "screens/tools/tools_screen.h"
#include "store/anniversary_db.h"
#include "store/backups.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "store/unsaved_rows.h"
#include "support/box_recorder.h"
#include "support/file_bytes.h"
#include "support/frame_fixture.h"
#include "ui/boxes.h"
#include "ui/grid_view.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

using namespace memoran;
using memoran::test::ReadFileBytes;

namespace {

// The last text differs from row to row, and so do the names, which lets a test tell by one name
// which rows a file or table holds.
const MasterRowTexts kTaro {"誕生日", "山田太郎", "1950/05/05", "自動計算", "1"};
const MasterRowTexts kHanako {"結婚", "山田花子", "1975/10/10", "自動計算", "2"};
const MasterRowTexts kIchiro {"誕生日", "田中一郎", "1960/01/15", "自動計算", "3"};

// A moment on the hour in December 2026: At(16, 9) is listed as 2026/12/16 09:00:00.
BackupMoment At(int day, int hour)
{
    return {MakeDate(2026, 12, day), hour, 0, 0};
}

// Replaces the folder's master file with these rows. It returns void because QVERIFY leaves the
// function with a plain return when it fails.
void WriteMasterOf(const DataFolder& folder, const std::vector<MasterRowTexts>& rows)
{
    MasterData master;
    SetUpMasterTable(&master.table);
    // Table rows are counted from 1 here, so rows[0] goes to row 1.
    for (std::size_t i = 0; i < rows.size(); ++i)
        SetRowTexts(&master.table, int(i + 1), rows[i]);
    QVERIFY(SaveMasterFile(MasterFilePath(folder), &master).ok());
}

// The master of these rows kept as a version made at `moment`.
void KeepVersionOf(const DataFolder& folder, const std::vector<MasterRowTexts>& rows,
    BackupReason reason, BackupMoment moment)
{
    // The version is a copy of the file on disk, so the rows must be saved there first. The master
    // file still holds them afterwards; a test that wants another current master writes it after
    // this call.
    WriteMasterOf(folder, rows);
    QVERIFY(BackUpDataFile(MasterFilePath(folder), folder.backups, reason, moment).ok());
}

// The text is turned into CP932 before the search because the bytes compared are those of a file
// in that encoding, not UTF-8.
bool Contains(const std::string& bytes, const std::string& utf8)
{
    return bytes.find(EncodeCp932(utf8)) != std::string::npos;
}

} // namespace

// QObject stands first among the bases because moc requires it there. Qt Test runs init() and
// cleanup() around every test, and once per row for a test with a _data slot.
class BackupPanelTest : public QObject, public test::FrameFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsTheMastersVersionsNewestFirst();
    void promptWholeAndTheChosenRowShownWhole();
    void restoreAfterTheQuestion_data();
    void restoreAfterTheQuestion();
    void restoreStopsWhenTheCurrentMasterCannotBeKept();

private:
    ToolsScreen* Tools() const { return m_frame->Tools(); }
    BackupPanel* Panel() const { return Tools()->Backups(); }
    void OpenPanel();
};

void BackupPanelTest::init()
{
    // The frame's today is the 18th; the moments given to At() lie on that day or shortly before
    // it.
    QVERIFY(
        StartFrame(Ymd {std::chrono::year {2026}, std::chrono::month {12}, std::chrono::day {18}}));
    m_frame->ShowScreen(4);
}

void BackupPanelTest::cleanup()
{
    StopFrame();
}

void BackupPanelTest::OpenPanel()
{
    // The tests make their versions before this call, so that they are there to be listed when the
    // panel opens.
    QTest::mouseClick(Tools()->BackupButton(), Qt::LeftButton);
    QVERIFY(Panel()->isVisible());
}

void BackupPanelTest::listsTheMastersVersionsNewestFirst()
{
    // Made in the order 16th, 18th, 17th, so a list in order of making would fail. The row counts
    // 1, 3 and 2 differ as well, which ties each count to its own version.
    KeepVersionOf(m_session->folder, {kTaro}, BackupReason::Daily, At(16, 9));
    KeepVersionOf(
        m_session->folder, {kTaro, kHanako, kIchiro}, BackupReason::BeforeDelete, At(18, 10));
    KeepVersionOf(m_session->folder, {kTaro, kHanako}, BackupReason::BeforeRestore, At(17, 20));
    // The settings' versions are not the master's.
    test::WriteFileBytes(SettingsFilePath(m_session->folder), "\"a\",\"ON\"\r\n");
    // At 11:00 on the 18th this is the newest version of all, so it would stand in the first row
    // if the list took in other files.
    QVERIFY(BackUpDataFile(SettingsFilePath(m_session->folder), m_session->folder.backups,
        BackupReason::Daily, At(18, 11))
                .ok());
    OpenPanel();
    const Grid& list = Panel()->ListGrid();
    const std::vector<std::vector<std::string>> expected = {
        {"日時", "種類", "登録件数"},
        {"2026/12/18 10:00:00", "削除前", "3"},
        {"2026/12/17 20:00:00", "復元前", "2"},
        {"2026/12/16 09:00:00", "日次", "1"},
    };
    // Row 0 holds the headings, so three versions make four rows. Comparing the count first also
    // keeps the loop below within expected.
    QCOMPARE(list.Rows(), int(expected.size()));
    for (int r = 0; r < list.Rows(); ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(std::string(list.Text(r, c)), expected[std::size_t(r)][std::size_t(c)]);
    // The newest is chosen at first.
    QCOMPARE(list.Row(), 1);
}

// What the user sees: the prompt's whole line, and every cell of the chosen
// version in the highlight (the newest at first, then the one clicked).
void BackupPanelTest::promptWholeAndTheChosenRowShownWhole()
{
    KeepVersionOf(m_session->folder, {kTaro}, BackupReason::Daily, At(16, 9));
    KeepVersionOf(m_session->folder, {kTaro, kHanako}, BackupReason::BeforeDelete, At(18, 10));
    OpenPanel();
    auto* prompt = Panel()->findChild<QLabel*>(QStringLiteral("BackupPrompt"));
    QVERIFY(prompt != nullptr);
    QVERIFY(prompt->text().endsWith(QStringLiteral("選んでください。")));
    // Compares the width the text needs with the width the label has, since text() returns the
    // whole prompt even when its end is not drawn.
    QVERIFY2(
        prompt->fontMetrics().horizontalAdvance(prompt->text()) <= prompt->contentsRect().width(),
        "the prompt is cut at its right end");
    QVERIFY(prompt->geometry().right() < Panel()->contentsRect().right());

    GridView* view = Panel()->ListView();
    const QColor highlight = view->palette().color(QPalette::Highlight);
    // Tells for each column of a view row whether its cell is painted in the highlight colour. It
    // grabs a new image on every call, so a call after a click sees the new state.
    const auto shownRow = [&](int viewRow) {
        const QImage image = view->viewport()->grab().toImage();
        std::vector<bool> chosen;
        for (int col = 0; col < view->model()->columnCount(); ++col) {
            const QRect cell = view->visualRect(view->model()->index(viewRow, col));
            // The cell's corner, clear of its text and its grid line.
            chosen.push_back(image.pixelColor(cell.topLeft() + QPoint(2, 2)) == highlight);
        }
        return chosen;
    };
    const std::vector<bool> all(3, true), none(3, false);
    // The view leaves out the heading row: view row 0 is the grid's row 1, and the click on view
    // row 1 below makes Row() 2.
    QCOMPARE(shownRow(0), all);
    QCOMPARE(shownRow(1), none);
    // The click lands in the last column, yet the whole row must light up.
    const QRect older = view->visualRect(view->model()->index(1, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, older.center());
    QCOMPARE(Panel()->ListGrid().Row(), 2);
    QCOMPARE(shownRow(0), none);
    QCOMPARE(shownRow(1), all);
}

void BackupPanelTest::restoreAfterTheQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("はい") << kAnswerYes << false;
    QTest::newRow("はい, with unsaved typing") << kAnswerYes << true;
    // Only a yes goes on to restore, so the unsaved typing is varied for that answer alone.
    QTest::newRow("いいえ") << kAnswerNo << false;
}

void BackupPanelTest::restoreAfterTheQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, unsaved);
    // A delete that was a mistake: 田中一郎 is only in the version before it.
    // Made the day before, so that the restore's own version, taken at
    // today's wall-clock time, sorts after it at any hour of the run.
    KeepVersionOf(m_session->folder, {kTaro, kIchiro}, BackupReason::BeforeDelete, At(17, 9));
    // KeepVersionOf left the kept rows in the master file, so these are the very bytes a restore
    // must bring back.
    const std::string version = ReadFileBytes(MasterFilePath(m_session->folder));
    WriteMasterOf(m_session->folder, {kTaro, kHanako});
    const std::string current = ReadFileBytes(MasterFilePath(m_session->folder));
    // Brings the session's table in line with the file, so that the change seen in it later comes
    // from the restore.
    QVERIFY(LoadMasterTable(MasterFilePath(m_session->folder), &m_session->master).ok());
    if (unsaved) {
        // Typed into the table only, as a third row; the file still has two.
        SetRowTexts(&m_session->master.table, 3, kIchiro);
        m_session->unsavedEdits = true;
        m_frame->Registration()->KeepUnsavedRows();
        m_frame->Registration()->KeepUnsavedRows();
        // The file's absence is checked after the restore, which proves something only if it was
        // there before.
        QVERIFY(std::filesystem::exists(UnsavedRowsFilePath(m_session->folder.state)));
    }
    QSignalSpy restored(Tools(), &ToolsScreen::masterRestored);
    OpenPanel();

    m_boxes->Answer(answer);
    // A yes leads to a second box, the closing message, which needs its own answer. After a no the
    // question is the only one.
    if (answer == kAnswerYes)
        m_boxes->Answer(kAnswerOk);
    QTest::mouseClick(Panel()->RestoreButton(), Qt::LeftButton);
    const BoxRequest question = m_boxes->Requests().at(0);
    // The date comes from At(17, 9), 削除前 from BeforeDelete, and 2件 counts the version's rows, 山田太郎
    // and 田中一郎.
    QVERIFY(question.text.starts_with(
        "記念日マスタを 2026/12/17 09:00:00（削除前、2件） の版に戻して"));
    // The question speaks of discarding just when there is unsaved typing to lose.
    QCOMPARE(question.text.find("破棄") != std::string::npos, unsaved);
    QCOMPARE(question.buttons, BoxButtons::YesNo);
    if (answer == kAnswerNo) {
        QCOMPARE(ReadFileBytes(MasterFilePath(m_session->folder)), current);
        QCOMPARE(restored.count(), 0);
        // Still the one version made above: a refused restore must not keep a copy of the current
        // master either.
        QCOMPARE(Panel()->Shown().size(), std::size_t(1));
        return;
    }
    QCOMPARE(ReadFileBytes(MasterFilePath(m_session->folder)), version);
    // 田中一郎 is back as the version's second row, and a count of 2 shows that the typed third row is
    // gone from memory.
    QCOMPARE(RowTexts(m_session->master.table, 2), kIchiro);
    QCOMPARE(m_session->master.count, 2);
    QVERIFY(!m_session->unsavedEdits);
    QCOMPARE(restored.count(), 1);
    QVERIFY(!std::filesystem::exists(UnsavedRowsFilePath(m_session->folder.state)));
    const std::string db = ReadFileBytes(DbFilePath(m_session->folder));
    QVERIFY(Contains(db, "田中一郎"));
    // Finding 田中一郎 alone would also pass if the restored rows were merely added to the old ones;
    // 山田花子 must have left the database too.
    QVERIFY(!Contains(db, "山田花子"));
    // The master it replaced is a version of its own, listed first.
    const std::vector<Backup> kept = ListBackups(m_session->folder.backups, kMasterFileName);
    QCOMPARE(kept.size(), std::size_t(2));
    // ListBackups puts the newest last, the other way round from the panel, where it stands in row
    // 1.
    QCOMPARE(kept.back().reason, BackupReason::BeforeRestore);
    QCOMPARE(ReadFileBytes(m_session->folder.backups + kept.back().fileName), current);
    QCOMPARE(std::string(Panel()->ListGrid().Text(1, 1)), std::string("復元前"));
    QVERIFY(m_boxes->Requests().back().text.starts_with("記念日マスタを戻して"));
    // The registration screen's name panel offers the restored names.
    QStringList names;
    const QListWidget* nameList = m_frame->Registration()->Names()->List();
    for (int i = 0; i < nameList->count(); ++i)
        names << nameList->item(i)->text();
    QCOMPARE(names, (QStringList {QStringLiteral("山田太郎"), QStringLiteral("田中一郎")}));
}

void BackupPanelTest::restoreStopsWhenTheCurrentMasterCannotBeKept()
{
    KeepVersionOf(m_session->folder, {kIchiro}, BackupReason::BeforeDelete, At(18, 9));
    WriteMasterOf(m_session->folder, {kTaro});
    const std::string current = ReadFileBytes(MasterFilePath(m_session->folder));
    // File and table both hold 山田太郎 now, so either of them changing would show a restore that went
    // on after the failure.
    QVERIFY(LoadMasterTable(MasterFilePath(m_session->folder), &m_session->master).ok());
    OpenPanel();
    // Set after the preparations, which write files themselves, so that the failure (ENOSPC, no
    // space left on the device) meets the restore.
    FailWriteForTesting(0, ENOSPC);
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    Panel()->RestoreChosen();
    QCOMPARE(m_boxes->Requests().back().title, std::string(kErrorBoxTitle));
    QCOMPARE(ReadFileBytes(MasterFilePath(m_session->folder)), current);
    QCOMPARE(RowTexts(m_session->master.table, 1), kTaro);
}

// Q_OBJECT stands in a .cpp file here, so moc's output has to be included at the end, after the
// class is complete.
QTEST_MAIN(BackupPanelTest)
#include "backup_panel_qtest.moc"
