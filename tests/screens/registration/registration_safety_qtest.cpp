// The registration screen's writes against what can go wrong around them: a
// master changed by another program, a second request in the middle of one,
// the versions kept in the backup folder, the unsaved rows kept for a crash.
#include "screens/registration/registration_screen.h"

#include "app/main_frame.h"
#include "calc/table_columns.h"
#include "core/clock.h"
#include "core/file_identity.h"
#include "core/data_folder.h"
#include "core/state_folder.h"
#include "store/anniversary_db.h"
#include "store/backups.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "store/unsaved_rows.h"
#include "support/box_recorder.h"
#include "support/file_bytes.h"
#include "support/frame_fixture.h"
#include "ui/boxes.h"
#include "ui/grid_model.h"
#include "ui/grid_view.h"
#include "ui/write_hold.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

using namespace memoran;
using memoran::test::ReadFileBytes;

namespace {

// The texts stand in the order category, name, date, frequency and icon number.
const MasterRowTexts kTaro {"誕生日", "山田太郎", "1950/05/05", "自動計算", "1"};
const MasterRowTexts kHanako {"結婚", "山田花子", "1975/10/10", "自動計算", "2"};
const MasterRowTexts kTrip {"旅行", "北海道旅行", "2019/08/01", "単独", "8"};
const MasterRowTexts kIchiro {"誕生日", "田中一郎", "1960/01/15", "自動計算", "3"};
// Differs from kHanako in the name alone, so it plays an edit of a registration already on file,
// where kTrip plays a new one.
const MasterRowTexts kHanakoRenamed {"結婚", "山田華子", "1975/10/10", "自動計算", "2"};

// Compared with a box's text up to its first carriage return, so the lines that follow in the box
// are left open.
const char kChangedLine[] = "記念日マスタ.datは読み込んだ後に別のプログラムで変更されています。";
const char kOffer[] = "前回保存されなかった入力があります。復元しますか?";
// Looked for in the frame's hint, not in a box.
const char kBackupFailed[] = "バックアップを作成できませんでした";

// The master as another program leaves it: these rows as records 1, 2 ...
void WriteMasterOf(const DataFolder& folder, const std::vector<MasterRowTexts>& rows)
{
    // A MasterData of its own, so the session is not told of the write and still holds the version
    // it loaded. That difference is what the next save or delete has to notice.
    MasterData other;
    SetUpMasterTable(&other.table);
    // Registrations start at row 1, so rows[0] goes to row 1.
    for (std::size_t i = 0; i < rows.size(); ++i)
        SetRowTexts(&other.table, int(i + 1), rows[i]);
    QVERIFY(SaveMasterFile(MasterFilePath(folder), &other).ok());
}

// The files hold CP932, so the UTF-8 text is encoded first; its own bytes would not be found for
// Japanese text.
bool Contains(const std::string& bytes, const std::string& utf8)
{
    return bytes.find(EncodeCp932(utf8)) != std::string::npos;
}

std::vector<Backup> MasterBackups(const DataFolder& folder)
{
    return ListBackups(folder.backups, kMasterFileName);
}

bool UnsavedRowsFileExists(const DataFolder& folder)
{
    return std::filesystem::exists(UnsavedRowsFilePath(folder.state));
}

} // namespace

// Every test begins with Load, so the table and the master file agree before anything goes wrong.
// Boxes take their answers in the order queued, and the number of boxes shown often serves as
// proof that no further question was asked.
class RegistrationSafetyTest : public QObject, public test::FrameFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void masterChangedBeforeSave_data();
    void masterChangedBeforeSave();
    void masterChangedBeforeDelete();
    void inputHeldWhileASaveAsks();
    void inputHeldWhileADeletePauses();
    void saveKeepsTheDaysVersion();
    void deleteKeepsTheVersionBefore();
    void backupFolderUnwritableSaveStillDone();
    void unsavedRowsKeptOnceSteady();
    void unsavedRowsKeptDuringSteadyTyping();
    void unsavedRowsGoWhenNothingIsUnsaved();
    void unsavedRowsOffered_data();
    void unsavedRowsOffered();
    void unsavedRowsAlreadySavedNotOffered();
    void exitForgetsUnsavedRows();

private:
    RegistrationScreen* Screen() const { return m_frame->Registration(); }
    Grid& Table() const { return m_session->master.table; }
    // The master of these rows, loaded as start-up loads it.
    void Load(const std::vector<MasterRowTexts>& rows);
    void PressCell(int row, int col);
    void AnswerSave();
    // A row typed and left alone for two ticks: its file is written.
    void TypeAndKeep(int row, const MasterRowTexts& texts);
};

void RegistrationSafetyTest::init()
{
    QVERIFY(
        StartFrame(Ymd {std::chrono::year {2026}, std::chrono::month {12}, std::chrono::day {18}}));
    // The tests click real cells and buttons, so the registration screen has to be the one on
    // show.
    m_frame->ShowScreen(2);
}

void RegistrationSafetyTest::cleanup()
{
    StopFrame();
}

void RegistrationSafetyTest::Load(const std::vector<MasterRowTexts>& rows)
{
    WriteMasterOf(m_session->folder, rows);
    // Read back from the file instead of being set in the table, so the session also gets the
    // record numbers and the file version that a save compares.
    QVERIFY(LoadMasterTable(MasterFilePath(m_session->folder), &m_session->master).ok());
    QVERIFY(Screen()->FillChoiceLists().ok());
    m_session->unsavedEdits = false;
}

// Picks the row that a following DeleteRow works on. Table positions are turned into view
// positions first, and the click goes to the viewport because visualRect gives its coordinates
// there. The panels are then hidden so that none is left open over the table.
void RegistrationSafetyTest::PressCell(int row, int col)
{
    GridView* view = Screen()->TableView();
    GridModel* model = view->Model();
    const QRect cell = view->visualRect(model->index(model->ViewRow(row), model->ViewCol(col)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    Screen()->HideAllPanels();
}

// "はい" to the save's question, OK to its closing box.
void RegistrationSafetyTest::AnswerSave()
{
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
}

void RegistrationSafetyTest::TypeAndKeep(int row, const MasterRowTexts& texts)
{
    SetRowTexts(&Table(), row, texts);
    // Set by hand, because SetRowTexts writes straight to the table and passes none of the editors
    // a user would type in.
    m_session->unsavedEdits = true;
    // The first call finds rows it has not seen before and waits; the second finds them unchanged
    // and writes the file.
    Screen()->KeepUnsavedRows();
    Screen()->KeepUnsavedRows();
    QVERIFY(UnsavedRowsFileExists(m_session->folder));
}

void RegistrationSafetyTest::masterChangedBeforeSave_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("はい: reload, unsaved rows below") << kAnswerYes;
    QTest::newRow("いいえ: save over it") << kAnswerNo;
    QTest::newRow("キャンセル: nothing written") << kAnswerCancel;
}

// Record 2 is in conflict: renamed here, while the file now has kIchiro in its place. Row 3 is new
// here only. Each answer must leave a state in which the file, the table and the unsaved flag fit
// together.
void RegistrationSafetyTest::masterChangedBeforeSave()
{
    QFETCH(int, answer);
    Load({kTaro, kHanako});
    SetRowTexts(&Table(), 2, kHanakoRenamed);
    SetRowTexts(&Table(), 3, kTrip);
    m_session->unsavedEdits = true;
    // A second installation sharing the folder saves its own version.
    WriteMasterOf(m_session->folder, {kTaro, kIchiro});
    // Kept as bytes, so that the answers which must not write the master can be checked against
    // the exact file.
    const std::string other = ReadFileBytes(MasterFilePath(m_session->folder));

    // The first answer is for the save's own question and the second for the one about the changed
    // file. The closing box comes only when the save goes on, so cancelling queues no third
    // answer.
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(answer);
    if (answer != kAnswerCancel)
        m_boxes->Answer(kAnswerOk);
    Screen()->Save();

    // Box 0 is the save's question, so the one about the change is at index 1.
    const BoxRequest asked = m_boxes->Requests().at(1);
    QCOMPARE(asked.text.substr(0, asked.text.find('\r')), std::string(kChangedLine));
    QCOMPARE(asked.icon, BoxIcon::Exclamation);
    QCOMPARE(asked.buttons, BoxButtons::YesNoCancel);
    const std::string master = ReadFileBytes(MasterFilePath(m_session->folder));
    if (answer == kAnswerYes) {
        // The reload only reads the master. Its rows take 1 and 2, and the two unsaved rows go
        // below them as 3 and 4; kTaro was not edited and so is not added a second time.
        QCOMPARE(master, other);
        QCOMPARE(RowTexts(Table(), 1), kTaro);
        QCOMPARE(RowTexts(Table(), 2), kIchiro);
        QCOMPARE(RowTexts(Table(), 3), kHanakoRenamed);
        QCOMPARE(RowTexts(Table(), 4), kTrip);
        // The renamed row was record 2, a number that now belongs to kIchiro. It has to lose it,
        // or it would still point at the other program's registration.
        for (int r : {3, 4}) {
            QCOMPARE(Table().Text(r, kMasterColRow), std::string_view("未保存"));
            QCOMPARE(Table().Text(r, kMasterColRecord), std::string_view());
        }
        QCOMPARE(Table().Rows(), 1 + 4 + 5);
        QVERIFY(m_session->unsavedEdits);
        // The database is the reloaded master's, without the unsaved rows.
        const std::string db = ReadFileBytes(DbFilePath(m_session->folder));
        QVERIFY(Contains(db, "田中一郎"));
        QVERIFY(!Contains(db, "北海道旅行"));
        // Saved again, all four are written, without a question.
        AnswerSave();
        Screen()->Save();
        QCOMPARE(m_session->master.count, 4);
        QCOMPARE(Table().Text(3, kMasterColRow), std::string_view("3"));
        QVERIFY(Contains(ReadFileBytes(MasterFilePath(m_session->folder)), "田中一郎"));
        // Three boxes from the first save and two from the second. A sixth would mean that the
        // reload had not taken over the file's new version and the save asked about the change
        // again.
        QCOMPARE(m_boxes->Requests().size(), std::size_t(5));
    } else if (answer == kAnswerNo) {
        // Saving over the file drops what the other program added: the three rows of this table
        // are all that remains.
        QVERIFY(!Contains(master, "田中一郎"));
        QVERIFY(Contains(master, "山田華子"));
        QVERIFY(Contains(master, "北海道旅行"));
        QCOMPARE(m_session->master.count, 3);
        QVERIFY(!m_session->unsavedEdits);
    } else {
        // After cancelling, the edit stays in place with its record number, and there is no
        // closing box, hence two requests.
        QCOMPARE(master, other);
        QCOMPARE(RowTexts(Table(), 2), kHanakoRenamed);
        QCOMPARE(Table().Text(2, kMasterColRecord), std::string_view("2"));
        QVERIFY(m_session->unsavedEdits);
        QCOMPARE(m_boxes->Requests().size(), std::size_t(2));
    }
}

void RegistrationSafetyTest::masterChangedBeforeDelete()
{
    Load({kTaro, kHanako, kTrip});
    WriteMasterOf(m_session->folder, {kTaro, kIchiro});
    const std::string other = ReadFileBytes(MasterFilePath(m_session->folder));
    PressCell(2, kMasterColName);
    m_boxes->Answer(kAnswerYes);
    // The delete is confirmed first and then cancelled at the question about the changed file, so
    // neither the file nor the table may lose a row.
    m_boxes->Answer(kAnswerCancel);
    Screen()->DeleteRow();
    QCOMPARE(m_boxes->Requests().size(), std::size_t(2));
    QCOMPARE(m_boxes->Requests()[1].buttons, BoxButtons::YesNoCancel);
    QCOMPARE(ReadFileBytes(MasterFilePath(m_session->folder)), other);
    QCOMPARE(RowTexts(Table(), 2), kHanako);
    // A version is kept for a delete that goes ahead, not for one that was called off.
    QVERIFY(MasterBackups(m_session->folder).empty());
}

// While the closing box of a save is up, the user presses 保存 again, 行削除,
// a bar button and the close box.
void RegistrationSafetyTest::inputHeldWhileASaveAsks()
{
    Load({kTaro, kHanako});
    // A row is picked beforehand, so that the delete requests below have something to work on and
    // are stopped by the hold alone.
    PressCell(2, kMasterColName);
    SetRowTexts(&Table(), 3, kTrip);
    m_session->unsavedEdits = true;
    bool pressed = false;
    // Starts as true, so the check further down fails unless close was really called and refused.
    bool closedMeanwhile = true;
    m_boxes->Answer(kAnswerYes);
    // The function runs while this box is up, in the middle of Save. A failed check in it leaves
    // only the lambda, and pressed then stays false.
    m_boxes->Answer(kAnswerOk, [&] {
        QVERIFY(WriteHold::Held());
        QTest::mouseClick(Screen()->SaveButton(), Qt::LeftButton);
        QTest::mouseClick(Screen()->DeleteButton(), Qt::LeftButton);
        QTest::mouseClick(m_frame->BarCaption(4), Qt::LeftButton);
        // Called as a handler would call them: refused, not queued.
        Screen()->Save();
        Screen()->DeleteRow();
        // close returns false when the window turns the request down.
        closedMeanwhile = m_frame->close();
        pressed = true;
    });
    Screen()->Save();
    QVERIFY(pressed);
    // No second question, no delete, no screen change, no close halfway.
    QCOMPARE(m_boxes->Requests().size(), std::size_t(2));
    QCOMPARE(m_session->master.count, 3);
    // The cast gives both sides the same type, which QCOMPARE needs.
    QCOMPARE(m_frame->CurrentScreen(), static_cast<QWidget*>(Screen()));
    QVERIFY(!closedMeanwhile);
    // Still visible because the event loop has not run since Save returned. The last check of this
    // test lets it run until the delayed close has been done.
    QVERIFY(m_frame->isVisible());
    QVERIFY(!WriteHold::Held());
    // The close asked for is done once the save is over.
    QTRY_VERIFY(!m_frame->isVisible());
}

// 行削除 clears the row cell by cell with short pauses that let events in.
void RegistrationSafetyTest::inputHeldWhileADeletePauses()
{
    Load({kTaro, kHanako, kTrip});
    PressCell(2, kMasterColName);
    bool pressed = false;
    // The test does not go back to the event loop by itself, so this timer fires at the first
    // pause inside DeleteRow. The check for the hold in it confirms that moment.
    QTimer::singleShot(0, this, [&] {
        QVERIFY(WriteHold::Held());
        QTest::mouseClick(Screen()->SaveButton(), Qt::LeftButton);
        QTest::mouseClick(Screen()->DeleteButton(), Qt::LeftButton);
        pressed = true;
    });
    // One answer is enough: a delete asks its question and shows no closing box.
    m_boxes->Answer(kAnswerYes);
    Screen()->DeleteRow();
    QVERIFY(pressed);
    QCOMPARE(m_boxes->Requests().size(), std::size_t(1));
    QCOMPARE(m_session->master.count, 2);
    // The row below moves up, so kTrip goes from row 3 to row 2 and no gap is left.
    QCOMPARE(RowTexts(Table(), 2), kTrip);
    // Input reaches the screen again.
    SetRowTexts(&Table(), 3, kHanako);
    m_session->unsavedEdits = true;
    AnswerSave();
    // Pressed with the mouse and not called directly, to show that clicks get through to the
    // button again.
    QTest::mouseClick(Screen()->SaveButton(), Qt::LeftButton);
    QCOMPARE(m_session->master.count, 3);
}

void RegistrationSafetyTest::saveKeepsTheDaysVersion()
{
    Load({kTaro});
    // Read before the save, because the version kept must be the file as it was and not the one
    // being written.
    const std::string before = ReadFileBytes(MasterFilePath(m_session->folder));
    SetRowTexts(&Table(), 2, kTrip);
    m_session->unsavedEdits = true;
    AnswerSave();
    Screen()->Save();
    std::vector<Backup> kept = MasterBackups(m_session->folder);
    QCOMPARE(kept.size(), std::size_t(1));
    QCOMPARE(kept[0].reason, BackupReason::Daily);
    QCOMPARE(kept[0].moment.date, Today());
    // The file name is appended directly, so the folder path has to end in a separator.
    QCOMPARE(ReadFileBytes(m_session->folder.backups + kept[0].fileName), before);
    // The day has its version: a second save keeps no other.
    SetRowTexts(&Table(), 3, kHanako);
    AnswerSave();
    Screen()->Save();
    QCOMPARE(MasterBackups(m_session->folder).size(), std::size_t(1));
    QCOMPARE(m_frame->Hint().contains(QString::fromUtf8(kBackupFailed)), false);
}

void RegistrationSafetyTest::deleteKeepsTheVersionBefore()
{
    Load({kTaro, kHanako, kTrip});
    const std::string before = ReadFileBytes(MasterFilePath(m_session->folder));
    PressCell(2, kMasterColName);
    m_boxes->Answer(kAnswerYes);
    Screen()->DeleteRow();
    QCOMPARE(m_session->master.count, 2);
    const std::vector<Backup> kept = MasterBackups(m_session->folder);
    QCOMPARE(kept.size(), std::size_t(1));
    // The reason sets it apart from a day's version, and the single entry shows that the delete
    // does not keep one of those as well.
    QCOMPARE(kept[0].reason, BackupReason::BeforeDelete);
    // The deleted registration can be had back from it.
    QCOMPARE(ReadFileBytes(m_session->folder.backups + kept[0].fileName), before);
}

void RegistrationSafetyTest::backupFolderUnwritableSaveStillDone()
{
    Load({kTaro});
    // A file where the folder should be: refused for root as well.
    test::WriteFileBytes(m_session->folder.program + kBackupFolderName, "in the way");
    SetRowTexts(&Table(), 2, kTrip);
    m_session->unsavedEdits = true;
    AnswerSave();
    Screen()->Save();
    // The last box is still the normal closing one: a failed backup neither stops the save nor
    // brings up a box in its place. The user learns of it from the hint.
    QVERIFY(m_boxes->Requests().back().text.starts_with("記念日を保存"));
    QCOMPARE(m_session->master.count, 2);
    QVERIFY(!m_session->unsavedEdits);
    QVERIFY2(
        m_frame->Hint().contains(QString::fromUtf8(kBackupFailed)), qPrintable(m_frame->Hint()));
    // The file in the way must survive, so the save may not remove it to make room for the folder.
    QCOMPARE(
        ReadFileBytes(m_session->folder.program + kBackupFolderName), std::string("in the way"));
}

void RegistrationSafetyTest::unsavedRowsKeptOnceSteady()
{
    Load({kTaro});
    SetRowTexts(&Table(), 2, kTrip);
    m_session->unsavedEdits = true;
    Screen()->KeepUnsavedRows();
    // Still being typed, as far as one tick can tell.
    QVERIFY(!UnsavedRowsFileExists(m_session->folder));
    Screen()->KeepUnsavedRows();
    QVERIFY(UnsavedRowsFileExists(m_session->folder));
    UnsavedSnapshot kept;
    bool found = false;
    QVERIFY(ReadUnsavedRows(m_session->folder.state, &kept, &found).ok());
    // Only the typed row is kept; kTaro in row 1 equals the master and is left out.
    QCOMPARE(kept.rows, (std::vector<UnsavedRow> {{2, 0, kTrip}}));
    // The version of the master the rows were typed over goes with them. Whether it is still the
    // same decides later if they return to their places or go below.
    QVERIFY(SameVersion(kept.master, m_session->master.onDisk));
    // Kept under the state folder, never among the data.
    QVERIFY(!m_session->folder.state.starts_with(m_session->folder.cabinet));

    AnswerSave();
    // A finished save leaves nothing to bring back, so it removes the file too.
    Screen()->Save();
    QVERIFY(!UnsavedRowsFileExists(m_session->folder));
}

// The text differs at every tick, so the wait for unchanged rows would never end. The file must be
// written regardless after a few ticks, or a user who keeps typing would have nothing kept.
void RegistrationSafetyTest::unsavedRowsKeptDuringSteadyTyping()
{
    Load({kTaro});
    m_session->unsavedEdits = true;
    const char* names[] = {"北", "北海", "北海道", "北海道旅"};
    for (const char* name : names) {
        // Checked before each tick, so the file must be missing after 0, 1, 2 and 3 calls. The
        // fourth call writes it, with the text of that moment, "北海道旅".
        QVERIFY(!UnsavedRowsFileExists(m_session->folder));
        // The other fields are still empty: a row only half filled in is kept as well.
        SetRowTexts(&Table(), 2, {"旅行", name, "", "", ""});
        Screen()->KeepUnsavedRows();
    }
    UnsavedSnapshot kept;
    bool found = false;
    QVERIFY(ReadUnsavedRows(m_session->folder.state, &kept, &found).ok());
    QVERIFY(found);
    QCOMPARE(kept.rows.at(0).texts.name, std::string("北海道旅"));
}

void RegistrationSafetyTest::unsavedRowsGoWhenNothingIsUnsaved()
{
    Load({kTaro});
    TypeAndKeep(2, kTrip);
    // The marker's click forgets the edits.
    QTest::mouseClick(Screen()->UnsavedMarker(), Qt::LeftButton);
    QVERIFY(!m_session->unsavedEdits);
    // One tick is enough here, as the wait for unchanged rows applies to writing the file and not
    // to removing it.
    Screen()->KeepUnsavedRows();
    QVERIFY(!UnsavedRowsFileExists(m_session->folder));
}

void RegistrationSafetyTest::unsavedRowsOffered_data()
{
    QTest::addColumn<bool>("sameMaster");
    QTest::addColumn<int>("answer");
    QTest::newRow("same master, taken: back in place") << true << kAnswerYes;
    QTest::newRow("master changed since, taken: below its rows") << false << kAnswerYes;
    QTest::newRow("refused: the file goes") << true << kAnswerNo;
}

void RegistrationSafetyTest::unsavedRowsOffered()
{
    QFETCH(bool, sameMaster);
    QFETCH(int, answer);
    Load({kTaro, kHanako});
    // What a process killed after typing left behind.
    SetRowTexts(&Table(), 2, kHanakoRenamed);
    // Row 3 is left blank between the two edits, so that the checks can tell rows put back in
    // their places from rows added one after another. The file written here holds both edits.
    TypeAndKeep(4, kTrip);
    if (!sameMaster)
        WriteMasterOf(m_session->folder, {kTaro, kHanako, kIchiro});
    // Loading the master again drops the edits from the table, as a new start would, and leaves
    // only the file of unsaved rows to bring them back.
    QVERIFY(LoadMasterTable(MasterFilePath(m_session->folder), &m_session->master).ok());
    m_session->unsavedEdits = false;

    m_boxes->Answer(answer);
    const bool restored = Screen()->OfferUnsavedRows();
    const BoxRequest offer = m_boxes->Single();
    // One line, as every box ends its lines.
    QCOMPARE(offer.text.substr(0, offer.text.find('\r')), std::string(kOffer));
    QCOMPARE(offer.icon, BoxIcon::Question);
    QCOMPARE(offer.buttons, BoxButtons::YesNo);
    // The return value says whether rows were put back, and the unsaved flag must follow it.
    QCOMPARE(restored, answer == kAnswerYes);
    QCOMPARE(m_session->unsavedEdits, answer == kAnswerYes);
    if (answer == kAnswerNo) {
        QVERIFY(!UnsavedRowsFileExists(m_session->folder));
        QCOMPARE(RowTexts(Table(), 2), kHanako);
        return;
    }
    // The rows are still unsaved after being put back, so their file stays for the case of another
    // crash.
    QVERIFY(UnsavedRowsFileExists(m_session->folder));
    QCOMPARE(RowTexts(Table(), 1), kTaro);
    if (sameMaster) {
        QCOMPARE(RowTexts(Table(), 2), kHanakoRenamed);
        // The blank row is kept too, because with an unchanged master each row returns to the
        // number it was typed in.
        QCOMPARE(RowTexts(Table(), 3), MasterRowTexts {});
        QCOMPARE(RowTexts(Table(), 4), kTrip);
    } else {
        QCOMPARE(RowTexts(Table(), 2), kHanako);
        QCOMPARE(RowTexts(Table(), 3), kIchiro);
        // The master now fills rows 1 to 3, so the unsaved rows follow as 4 and 5 and the gap
        // between them is gone. Row 2 keeps the file's kHanako, not the edited name.
        QCOMPARE(RowTexts(Table(), 4), kHanakoRenamed);
        QCOMPARE(RowTexts(Table(), 5), kTrip);
    }
    // Holds in both cases: row 4 is kTrip back in its place, or the renamed row below the three
    // from the file.
    QCOMPARE(Table().Text(4, kMasterColRow), std::string_view("未保存"));
}

// Killed after the save's master went out but before the file was removed.
void RegistrationSafetyTest::unsavedRowsAlreadySavedNotOffered()
{
    Load({kTaro});
    TypeAndKeep(2, kTrip);
    // The master now holds the same row that was kept. Its version differs from the one stored
    // with the rows, so only a comparison of the texts can show that nothing is missing.
    WriteMasterOf(m_session->folder, {kTaro, kTrip});
    QVERIFY(LoadMasterTable(MasterFilePath(m_session->folder), &m_session->master).ok());
    m_session->unsavedEdits = false;
    QVERIFY(!Screen()->OfferUnsavedRows());
    QVERIFY(m_boxes->Requests().empty());
    QVERIFY(!UnsavedRowsFileExists(m_session->folder));
    // Row 0, two registrations and five rows below them: kTrip has not been added a second time.
    QCOMPARE(Table().Rows(), 1 + 2 + 5);
}

void RegistrationSafetyTest::exitForgetsUnsavedRows()
{
    Load({kTaro});
    TypeAndKeep(2, kTrip);
    // "はい": leave without saving.
    m_boxes->Answer(kAnswerYes);
    // Leaving without saving is a decision to drop the rows, so they must not be offered at the
    // next start as they are after a crash.
    m_frame->ExitApplication();
    QVERIFY(!UnsavedRowsFileExists(m_session->folder));
}

QTEST_MAIN(RegistrationSafetyTest)
#include "registration_safety_qtest.moc"
