#include "screens/registration/registration_screen.h"

#include "screens/registration/registration_look.h"

#include "calc/registration_rules.h"
#include "calc/table_columns.h"
#include "store/anniversary_db.h"
#include "store/backups.h"
#include "store/field_text.h"
#include "store/master_file.h"
#include "store/registration_key_file.h"
#include "store/unsaved_rows.h"
#include "ui/boxes.h"
#include "ui/pause.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/write_hold.h"
#include "core/number_format.h"

#include <QLineEdit>

#include <string>

namespace memoran {

namespace {

// Where a failure happened, for the error box.
const char kSaveLocation[] = "記念日保存 :  6301   ";
const char kDeleteLocation[] = "行削除 :  6401   ";

const char kDeleteStep[] = "選択行を削除して記念日DBの再構築をしています。";
constexpr int kDeleteSteps = 4;
constexpr double kClearSeconds = 0.05;

// In the row-number column of a row that a save has not written yet.
const char kUnsavedRowMark[] = "未保存";

} // namespace

bool RegistrationScreen::ConfirmMasterOnDisk(bool forDelete)
{
    const char* location = forDelete ? kDeleteLocation : kSaveLocation;
    bool changed = false;
    if (IoResult checked
        = CheckMasterOnDisk(MasterFilePath(m_session.folder), m_session.master, &changed);
        !checked.ok()) {
        ShowErrorBox(location, checked);
        return false;
    }
    if (!changed)
        return true;
    const int answer = ShowBox(
        SetMessageLines(m_session.messageLines,
            {"記念日マスタ.datは読み込んだ後に別のプログラムで変更されています。",
                "はい　　　　変更されたファイルを読み込み直します。",
                "　　　　　　保存していない入力は表の最後に「未保存」として加えます。",
                forDelete ? "いいえ　　　この画面の表で上書きして削除します。"
                          : "いいえ　　　この画面の表で上書き保存します。",
                forDelete ? "キャンセル　削除を中止します。" : "キャンセル　保存を中止します。"}),
        BoxIcon::Exclamation, BoxButtons::YesNoCancel);
    if (answer == kAnswerNo)
        return true;
    PaintDataCells(m_session.master.table, kCellWhite);
    if (answer == kAnswerYes)
        ReloadKeepingUnsavedRows(location);
    return false;
}

void RegistrationScreen::ReloadKeepingUnsavedRows(const char* location)
{
    MasterData& master = m_session.master;
    // Read and decoded aside first: a version that cannot be read must not
    // take the user's table with it.
    MasterFile file;
    IoResult opened = OpenMasterFile(MasterFilePath(m_session.folder), &file);
    MasterData trial;
    if (IoResult readable = FillMasterTable(file, opened, &trial); !readable.ok()) {
        ShowErrorBox(location, readable);
        return;
    }
    const std::vector<UnsavedRow> rows = UnsavedRows(master);
    FillMasterTable(file, std::move(opened), &master);
    TableReloaded();
    // The database follows the reloaded master, without the rows not saved yet.
    const IoResult written
        = WriteAnniversaryDb(DbFilePath(m_session.folder), master, &m_session.anniversaries);
    const std::vector<int> placed = AppendUnsavedRows(rows, &master);
    MarkUnsavedRows(placed);
    m_session.unsavedEdits = !placed.empty();
    emit databaseReloaded();
    emit saveDone();
    if (!written.ok()) {
        ShowErrorBox(location, written);
        return;
    }
    const char kReloaded[] = "変更された記念日マスタ.datを読み込み直しました。";
    const std::string text = placed.empty()
        ? SetMessageLines(m_session.messageLines, {kReloaded})
        : SetMessageLines(m_session.messageLines,
            {kReloaded, "表の最後の「未保存」の行を確かめて、もう一度保存してください。"});
    ShowBox(text, BoxIcon::Information, BoxButtons::Ok);
}

void RegistrationScreen::MarkUnsavedRows(const std::vector<int>& rows)
{
    Grid& table = m_session.master.table;
    for (int row : rows)
        table.SetText(row, kMasterColRow, kUnsavedRowMark);
}

IoResult RegistrationScreen::KeepMasterVersion(bool beforeDelete)
{
    return BackUpDataFile(MasterFilePath(m_session.folder), m_session.folder.backups,
        beforeDelete ? BackupReason::BeforeDelete : BackupReason::Daily, CurrentMoment());
}

void RegistrationScreen::HintBackupFailed(const IoResult& failure, const char* done)
{
    if (failure.ok())
        return;
    emit hintRequested(QString::fromUtf8("バックアップを作成できませんでした（"
        + failure.description + "）。" + done + "は完了しています。"));
}

void RegistrationScreen::ShowBanner(const char* text)
{
    m_banner->setText(QString::fromUtf8(text));
    m_banner->show();
    m_banner->raise();
    m_banner->repaint();
}

bool RegistrationScreen::RefuseUnstorable(const char* action)
{
    const SaveCheck check = CheckStorable(m_session.master.table, UnstorableCharacters);
    if (check.refusal != SaveRefusal::UnstorableText)
        return false;
    for (const auto& [row, col] : check.cells)
        PaintCell(m_session.master.table, row, col, kCellSaveRed);
    const std::string stop = std::string(action) + "を中止します。";
    ShowBox(SetMessageLines(m_session.messageLines,
                {"赤装飾の欄に記念日ファイルに保存できない文字があります。",
                    "「" + check.characters + "」", "別の文字に変更してください。", stop}),
        BoxIcon::Critical, BoxButtons::Ok);
    Pause(kFlashSeconds);
    PaintDataCells(m_session.master.table, kCellWhite);
    return true;
}

void RegistrationScreen::Save()
{
    Build();
    if (WriteHold::Held())
        return;
    const WriteHold hold;
    HideAllPanels();
    const std::string question = SetMessageLines(m_session.messageLines,
        {"現在表示されているデータの検査後保存して", "記念日DBを生成します。", "実行しますか?"});
    if (ShowBox(question, BoxIcon::Question, BoxButtons::YesNo) != kAnswerYes) {
        ShowBox(SetMessageLines(m_session.messageLines,
                    {"保存しない場合は今回入力したデータは", "破棄されます。"}),
            BoxIcon::Critical, BoxButtons::Ok);
        return;
    }

    Grid& table = m_session.master.table;
    PaintDataCells(m_session.master.table, kCellWhite);
    m_selected.row = 0;
    m_selected.col = 0;
    const SaveCheck check = CheckForSave(table, UnstorableCharacters);
    switch (check.refusal) {
    case SaveRefusal::None:
        break;
    case SaveRefusal::MissingCells:
    case SaveRefusal::AutomaticFrequency:
        for (const auto& [row, col] : check.cells)
            PaintCell(m_session.master.table, row, col, kCellSaveRed);
        if (check.refusal == SaveRefusal::MissingCells) {
            ShowBox(SetMessageLines(m_session.messageLines,
                        {"赤装飾の空欄にデータ入力をお願いします。　保存を中止します。"}),
                BoxIcon::None, BoxButtons::Ok);
        } else {
            ShowBox(SetMessageLines(m_session.messageLines,
                        {"誕生日、結婚、逝去以外は自動計算の設定が出来ません。",
                            "毎年　または　単独に設定してください。", "保存を中止します。"}),
                BoxIcon::Critical, BoxButtons::Ok);
        }
        Pause(kFlashSeconds);
        PaintDataCells(m_session.master.table, kCellWhite);
        return;
    case SaveRefusal::UnstorableText:
        RefuseUnstorable("保存");
        return;
    case SaveRefusal::InvalidDate: {
        for (const auto& [row, col] : check.cells)
            PaintCell(m_session.master.table, row, col, kCellSaveRed);
        const int row = check.cells.front().first;
        BringRowIntoView(row);
        ShowBox(SetMessageLines(m_session.messageLines,
                    {std::to_string(row) + "行目の日付が正しくありません。保存を中止します。"}),
            BoxIcon::Exclamation, BoxButtons::Ok);
        Pause(kFlashSeconds);
        PaintDataCells(m_session.master.table, kCellWhite);
        // The cursor on the date to mend, as a typed date is mended.
        table.SetCurrentCell(row, kMasterColDate);
        m_rowPicked = true;
        return;
    }
    }

    if (!ConfirmMasterOnDisk(false))
        return;
    const IoResult kept = KeepMasterVersion(false);
    // The atomic writer leaves the old file in place on failure, and the
    // table keeps what the user typed: nothing is lost, the edits stay marked.
    // Each row's registration key goes along, for the calendars' UIDs.
    const std::string stateFolder = m_session.folder.state;
    const std::vector<std::string> keys
        = KeysForSave(stateFolder, MasterFilePath(m_session.folder), m_session.master);
    if (IoResult saved = SaveMasterFile(MasterFilePath(m_session.folder), &m_session.master);
        !saved.ok()) {
        ShowErrorBox(kSaveLocation, saved);
        return;
    }
    ForgetUnsavedRows();
    // The master holds the edits now. A database that failed is deleted by
    // the writer, so the next start regenerates it from this master.
    const IoResult written = WriteAnniversaryDb(
        DbFilePath(m_session.folder), m_session.master, &m_session.anniversaries);
    RecordSavedKeys(stateFolder, m_session.master, keys);
    m_session.unsavedEdits = false;
    emit saveDone();
    if (!written.ok()) {
        ShowErrorBox(kSaveLocation, written);
        HintBackupFailed(kept, "保存");
        return;
    }
    ShowBox(SetMessageLines(
                m_session.messageLines, {"記念日を保存して記念日DBを新規に", "生成しました。"}),
        BoxIcon::Information, BoxButtons::Ok);
    m_session.unsavedEdits = false;
    HintBackupFailed(kept, "保存");
}

void RegistrationScreen::TableReloaded()
{
    m_rowPicked = false;
    m_selected.row = 0;
    m_selected.col = 0;
}

void RegistrationScreen::DeleteRow()
{
    Build();
    if (WriteHold::Held())
        return;
    const WriteHold hold;
    HideAllPanels();
    PaintDataCells(m_session.master.table, kCellWhite);
    Grid& table = m_session.master.table;
    // Without a row picked since the last load, the current row is only
    // where the load left the cursor, not a row the user chose.
    const int row = m_rowPicked ? table.Row() : -1;
    double record = 0;
    if (row < 1 || !ParseNumber(table.Text(row, kMasterColRecord), &record) || record < 1)
        return;
    table.SetBackColor(row, kMasterColCategory, row, kMasterColFrequency, kCellCyan);
    // The whole table is rewritten: a character the file cannot hold would
    // come back as "?".
    if (RefuseUnstorable("削除"))
        return;
    // The user sees the row that "はい" deletes.
    BringRowIntoView(row);
    const std::string question = SetMessageLines(
        m_session.messageLines, {"選択した行のデータを削除します。", "実行しますか?"});
    if (ShowBox(question, BoxIcon::Question, BoxButtons::YesNo) != kAnswerYes)
        return;
    if (!ConfirmMasterOnDisk(true))
        return;

    for (int col = kMasterColCategory; col <= kMasterColIcon; ++col) {
        PaintCell(m_session.master.table, row, col, kCellCyan);
        table.SetText(row, col, {});
        Pause(kClearSeconds);
        PaintCell(m_session.master.table, row, col, kCellWhite);
    }
    table.SetPicture(row, kMasterColIcon, 0);
    table.RemoveRow(row);
    m_selected.row = 0;
    m_selected.col = 0;

    auto step = [](int k) {
        return std::string(kDeleteStep) + std::to_string(k) + "/" + std::to_string(kDeleteSteps);
    };
    ShowBanner(step(1).c_str());
    ShowBanner(step(2).c_str());
    // The only copy of the deleted row, should the delete be a mistake.
    const IoResult kept = KeepMasterVersion(true);
    const std::string stateFolder = m_session.folder.state;
    const std::vector<std::string> keys
        = KeysForSave(stateFolder, MasterFilePath(m_session.folder), m_session.master);
    if (IoResult saved = SaveMasterFile(MasterFilePath(m_session.folder), &m_session.master);
        !saved.ok()) {
        m_banner->hide();
        // The file still holds the row; the table no longer does, so it
        // differs from the file until the next save.
        m_session.unsavedEdits = true;
        ShowErrorBox(kDeleteLocation, saved);
        return;
    }
    ShowBanner(step(3).c_str());
    const IoResult written = WriteAnniversaryDb(
        DbFilePath(m_session.folder), m_session.master, &m_session.anniversaries);
    RecordSavedKeys(stateFolder, m_session.master, keys);
    const IoResult reloaded = LoadMasterTable(MasterFilePath(m_session.folder), &m_session.master);
    TableReloaded();
    ShowBanner(step(4).c_str());
    // What was written stands in the session already; a failed write left no
    // file, and the read gives the empty table the next start would.
    const IoResult loaded = written.ok()
        ? IoResult::Success()
        : LoadAnniversaryDb(DbFilePath(m_session.folder), &m_session.anniversaries);
    m_banner->hide();
    emit databaseReloaded();
    emit saveDone();
    for (const IoResult* result : {&written, &reloaded, &loaded}) {
        if (!result->ok()) {
            ShowErrorBox(kDeleteLocation, *result);
            break;
        }
    }
    HintBackupFailed(kept, "削除");
}

} // namespace memoran
