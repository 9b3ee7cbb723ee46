/*
 * Lets the user put an earlier version of the master back and keeps the session in step with the
 * file. Opening the panel reads the versions into the grid and into m_shown together, so grid row
 * n stands for m_shown[n - 1]. A restore runs in a fixed order: question, file, session table,
 * database, signal, list. Pointer moves and clicks arrive through one event filter, which turns
 * them into hints for the owner or into the restore.
 */
#include "screens/tools/backup_panel.h"

#include "store/anniversary_db.h"
#include "store/master_file.h"
#include "core/messages.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "ui/pressable.h"
#include "ui/session.h"
#include "ui/twips.h"
#include "ui/write_hold.h"

#include <QLabel>
#include <QMouseEvent>

#include <string>

namespace memoran {

namespace {

const char kPanelCaption[] = "バックアップ";
const QColor kPanelColour(177, 206, 222);
const QColor kButtonColour(255, 255, 255);

// As wide as the prompt's one line of 28 characters at the panel's type.
constexpr QRect kPanelRect = TwipsRect(0, 0, 5535, 4215);
constexpr QRect kPromptRect = TwipsRect(240, 300, 5100, 255);
constexpr QRect kListRect = TwipsRect(240, 630, 5100, 2835);
// Ends at 3720 + 1620 = 5340, the right edge of the prompt and the list too (240 + 5100).
constexpr QRect kRestoreButtonRect = TwipsRect(3720, 3600, 1620, 390);

const char kPrompt[] = "残してある記念日マスタの版です。戻す版を選んでください。";
const char kRestoreCaption[] = "この版に戻す";
const char kListHint[] = "日次は その日最初の保存の前、削除前は 行削除の前、"
                         "復元前は 版を戻す前の記念日マスタです。";
const char kRestoreHint[] = "選んだ版の記念日マスタに戻して記念日DBを生成します。"
                            "今の記念日マスタはバックアップに残ります。";
const char kLocation[] = "バックアップ復元 :  9501   ";

} // namespace

BackupPanel::BackupPanel(Session& session, QWidget* parent)
    : QGroupBox(QString::fromUtf8(kPanelCaption), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("BackupPanel"));
    setGeometry(kPanelRect);
    SetPanelLook(this, kPanelColour);
    setMouseTracking(true);
    installEventFilter(this);

    auto* prompt = new QLabel(QString::fromUtf8(kPrompt), this);
    prompt->setObjectName(QStringLiteral("BackupPrompt"));
    prompt->setGeometry(kPromptRect);

    m_listView = new GridView(&m_list, this);
    m_listView->setObjectName(QStringLiteral("BackupList"));
    m_listView->setAccessibleName(QStringLiteral("記念日マスタの版の一覧"));
    m_listView->setGeometry(kListRect);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->SetScrollBars(true);
    m_listView->SetSelectionHighlight(true);
    // A version is a row: the whole of it is what is chosen.
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setMouseTracking(true);
    // A scroll area's mouse events go to its viewport, so the filter sits there and eventFilter
    // compares with viewport(), not with the view.
    m_listView->viewport()->installEventFilter(this);

    m_restoreButton = new QLabel(QString::fromUtf8(kRestoreCaption), this);
    m_restoreButton->setObjectName(QStringLiteral("RestoreButton"));
    m_restoreButton->setGeometry(kRestoreButtonRect);
    m_restoreButton->setAlignment(Qt::AlignCenter);
    m_restoreButton->setFrameShape(QFrame::Box);
    MarkPressable(m_restoreButton, m_restoreButton->text());
    FillBackground(m_restoreButton, kButtonColour);
    m_restoreButton->setMouseTracking(true);
    m_restoreButton->installEventFilter(this);
    hide();
}

// Members are destroyed before the QWidget base deletes its children, so left to the base the view
// would outlive m_list, whose address it was given.
BackupPanel::~BackupPanel()
{
    // The view lets go of the grid before the grid goes.
    delete m_listView;
}

void BackupPanel::Open()
{
    FillBackupList(m_session.folder.backups, &m_shown, &m_list);
    // The newest version is the one a mistake is mended with, most of the time.
    if (!m_shown.empty())
        m_list.SetCurrentCell(1, 0);
    raise();
    show();
}

void BackupPanel::RestoreChosen()
{
    // The hold lasts to the end of the method, the question box included; a call that finds one in
    // force returns without a message.
    if (WriteHold::Held())
        return;
    const WriteHold hold;
    const int row = m_list.Row();
    // Rows count from 1: with three versions 1 to 3 pass, and row 3 is m_shown[2]. An empty list
    // refuses any row.
    if (row < 1 || row > int(m_shown.size())) {
        ShowBox(SetMessageLines(m_session.messageLines, {"戻す版を一覧から選んでください。"}),
            BoxIcon::Exclamation, BoxButtons::Ok);
        return;
    }
    const Backup backup = m_shown[std::size_t(row - 1)];
    const std::string chosen = std::string(m_list.Text(row, 0)) + "（"
        + std::string(m_list.Text(row, 1)) + "、" + std::string(m_list.Text(row, 2)) + "件）";
    // The reload below replaces m_session.master, so pending edits would be lost; the question
    // says so when there are some.
    const std::string question = m_session.unsavedEdits
        ? SetMessageLines(m_session.messageLines,
            {"記念日マスタを " + chosen + " の版に戻して", "記念日DBを生成します。",
                "今の記念日マスタはバックアップに残します。",
                "登録画面の保存していない入力は破棄されます。", "実行しますか?"})
        : SetMessageLines(m_session.messageLines,
            {"記念日マスタを " + chosen + " の版に戻して", "記念日DBを生成します。",
                "今の記念日マスタはバックアップに残します。", "実行しますか?"});
    if (ShowBox(question, BoxIcon::Question, BoxButtons::YesNo) != kAnswerYes)
        return;

    // A failed restore returns before the session is touched: the table in memory and the
    // unsavedEdits mark stay as they were.
    if (IoResult restored = RestoreMasterBackup(
            MasterFilePath(m_session.folder), m_session.folder.backups, backup, CurrentMoment());
        !restored.ok()) {
        ShowErrorBox(kLocation, restored);
        return;
    }
    const IoResult loaded = LoadMasterTable(MasterFilePath(m_session.folder), &m_session.master);
    // A version that cannot be read leaves the table empty and unsaveable,
    // as at a start over it; the database is then kept as it is.
    const IoResult written = loaded.ok() ? WriteAnniversaryDb(DbFilePath(m_session.folder),
                                 m_session.master, &m_session.anniversaries)
                                         : IoResult::Success();
    // Cleared even when the load failed, since the edits went with the old table either way.
    m_session.unsavedEdits = false;
    // Emitted before the result boxes, so the listeners have the new table by the time a box waits
    // for an answer.
    emit masterRestored();
    FillBackupList(m_session.folder.backups, &m_shown, &m_list);
    // A failed load sets written to Success, so one error at most is shown, and the closing
    // message needs both steps to have succeeded.
    for (const IoResult* result : {&loaded, &written}) {
        if (!result->ok()) {
            ShowErrorBox(kLocation, *result);
            return;
        }
    }
    ShowBox(SetMessageLines(
                m_session.messageLines, {"記念日マスタを戻して記念日DBを新規に", "生成しました。"}),
        BoxIcon::Information, BoxButtons::Ok);
}

bool BackupPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        const char* hint = nullptr;
        if (watched == this)
            emit hoverReset();
        else if (watched == m_listView->viewport())
            hint = kListHint;
        else if (watched == m_restoreButton)
            hint = kRestoreHint;
        if (hint != nullptr) {
            emit hintRequested(QString::fromUtf8(hint));
            if (watched == m_restoreButton)
                SetBold(m_restoreButton, true);
            // With the left button up, a move on the button stops here, while one on the list goes
            // on to the view. With it held, the move goes on to the click tracking below.
            if (!(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
                event->accept();
                return watched == m_restoreButton;
            }
        }
    }
    if (watched == m_restoreButton) {
        bool clicked = false;
        if (m_clicks.Handle(m_restoreButton, event, &clicked)) {
            if (clicked)
                RestoreChosen();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace memoran
