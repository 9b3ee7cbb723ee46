/*
 * Runs the settings and tools screen: a column of label buttons, the panel or list each one opens,
 * the display settings and the help link. Build makes the controls once, on first need, and the
 * entry points call it before they touch a control. Mouse events reach eventFilter, where moves
 * become hover looks and hints, and clicks pass through OnClick to RunButton. Actions that open
 * something call HideToolPanels first, which keeps one panel up at a time. The lists and the
 * transfer panel share one grid and its view, while choices live in the session and reach other
 * screens through signals.
 */
#include "screens/tools/tools_screen.h"

#include "screens/tools/backup_panel.h"
#include "screens/tools/calendar_file_export.h"
#include "screens/tools/calendar_sync_panel.h"
#include "screens/tools/photo_import.h"
#include "screens/tools/photo_panel.h"
#include "screens/tools/transfer_panel.h"

#include "calc/tool_lists.h"
#include "core/messages.h"
#include "store/anniversary_db.h"
#include "store/backups.h"
#include "store/master_file.h"
#include "store/settings_file.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "ui/mouse.h"
#include "ui/pause.h"
#include "ui/picture_store.h"
#include "ui/pressable.h"
#include "ui/qt_text.h"
#include "ui/display_options.h"
#include "ui/session.h"
#include "ui/settings_ini.h"
#include "ui/shell.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <string>
#include <vector>

namespace memoran {

namespace {

const QColor kBackgroundColour(177, 206, 222);
// The background starts 60 twips down, so anything placed on the screen itself adds kBackgroundTop
// to line up with children of the background.
constexpr QRect kBackgroundRect = TwipsRect(0, 60, 13935, 8655);
constexpr int kBackgroundTop = 60;

const QColor kButtonColour(255, 255, 255);
const QColor kBusyColour(0, 255, 255);
const QColor kLinkColour(165, 34, 50);
const QColor kLinkHoverColour(0, 0, 255);
const QColor kDisabledBoxColour(240, 240, 240);
const QColor kEnabledBoxColour(255, 255, 255);

// Describes one button of the column. Positions and sizes are twips within the background. The
// hint pointer is kept in m_hovers without copying the text, so it must point at something that
// lives as long as the screen, as these literals do.
struct ToolButton
{
    const char* caption;
    int left;
    int top;
    int width;
    int height;
    const char* hint;
    // Whether the caption turns bold under the pointer. A button with true here must also be
    // listed in ResetToolHover, or it would stay bold after the pointer has left.
    bool bold;
};

// Most tops in the column are 600 twips apart with a height of 495, for example 180 + 495 = 675
// and the next button at 780, which leaves a gap of 105 where the background gets the pointer and
// resets the hover look.
const ToolButton kLogicButton = {
    "計算ロジック一覧", 120, 180, 1675, 495, "記念日DBを生成する計算ロジックを表示します。", true};
const ToolButton kSexagenaryButton = {"誕生日干支一覧", 120, 780, 1675, 495,
    "誕生日を登録している方の十干と干支を表示します。", true};
const ToolButton kSettingsButton = {"表示設定", 120, 1380, 1675, 495,
    "起動時に表示するワンポイントメッセージと直近のイベント日程の表示／非表示および　"
    "日程の表示する期間を設定します。",
    true};
const ToolButton kPhotoButton = {"顔写真登録", 120, 1980, 1675, 495,
    "起動時のイベント日程に表示する氏名と顔写真のヒモ付けをします。　"
    "顔写真は50kB程度のサイズで別途ご用意ください。",
    true};
const ToolButton kImportButton = {"顔写真読込", 120, 2580, 1675, 495,
    "イベント日程に表示する顔写真をユーザーの場所からこのアプリの指定場所へコピーします。　"
    "顔写真は50kB程度のサイズでご用意ください。",
    true};
// The one button whose caption does not turn bold, which is why ResetToolHover leaves it out.
const ToolButton kUpcomingButton
    = {"直近イベント表示", 120, 3180, 1695, 495, "直近のイベント一覧を表示します。", false};
const ToolButton kExportButton = {"エクセル出力", 120, 3780, 1675, 495,
    "指定年月日の範囲で記念日、イベントをエクセルに転送します。"
    "連続した日付(血圧記録)とイベント日程のみ表示するイベント一覧が選択できます。",
    true};
const ToolButton kTransferFolderButton = {"転送先を開く", 480, 4380, 1335, 375,
    "転送したエクセルファイルの保存先をエクスプローラーで開きます。", true};
// Below "転送先を開く", in the column's free space, a little wider for its
// longer caption (bold under the pointer); its panel opens beside it.
const ToolButton kCalendarExportButton = {"カレンダー書き出し", 120, 4980, 1815, 495,
    "記念日をカレンダーアプリ用のファイル(.ics)に書き出します。"
    "スマートフォンや共有カレンダーに取り込めます。",
    true};
// The widest buttons end at 120 + 1815 = 1935 twips, so a panel starting at 2040 clears the
// column.
constexpr QPoint kCalendarExportPanelPos = TwipsPoint(2040, 4560);
const ToolButton kCalendarSyncButton = {"カレンダー同期", 120, 5580, 1815, 495,
    "記念日を家族の CalDAV サーバー (Nextcloud, Radicale など) のカレンダーに載せ、"
    "保存のたびに最新に保ちます。",
    true};
// High enough that its foot stays on the screen (503 px under the hint strip).
constexpr QPoint kCalendarSyncPanelPos = TwipsPoint(2040, 2580);
// At the column's foot, a row kept free above it.
const ToolButton kBackupButton = {"バックアップ", 120, 6180, 1675, 495,
    "保存や削除の前に残した記念日マスタの版を一覧し、選んだ版に戻します。", true};
constexpr QPoint kBackupPanelPos = TwipsPoint(2040, 2580);

constexpr QRect kHelpPictureRect = TwipsRect(7320, 1200, 2085, 720);
// Measured in the background like the picture's rectangle, not within the picture: the link is the
// picture's sibling and is created after it, which puts it on top.
constexpr QRect kHelpLinkRect = TwipsRect(7560, 1280, 1875, 465);
constexpr double kHelpPoints = 20.25;
const char kHelpCaption[] = "ヘルプ";
// Linux has no Acrobat to name: any PDF viewer reads the manual.
const char kHelpHint[] = "このアプリの取扱説明書を開きます。　PDF ビューアーが必要です。";

// The list area's numbers are relative to the background although the view is a child of the
// screen, so its top on the screen is 60 + 210 = 270 twips.
constexpr int kListLeft = 2040;
constexpr int kListTop = 210;
constexpr int kListWidth = 7800;
constexpr int kListHeight = 6375;
// Room kept below the list area when the screen is resized.
constexpr int kListBottomMargin = 700;
// Spare room beside the fitted texts of the logic list.
constexpr int kFitMargin = 50;
// Fixed widths for the first two columns of the logic list. ShowLogicList sets them after the fit
// so that they win over the fitted widths.
constexpr int kLogicNumberWidth = 1000;
constexpr int kLogicNameWidth = 1800;

// One line taller than the three settings of the file need, for the 六曜.
constexpr QRect kSettingsPanelRect = TwipsRect(2040, 480, 4935, 2475);
const char kSettingsPanelCaption[] = "設定表示";
// This and the rectangles down to the save button are relative to the settings panel: this text,
// at 240, 300 in a panel at 2040, 480, stands at 2280, 780 on the background.
constexpr QRect kCommentTextRect = TwipsRect(240, 300, 4200, 255);
constexpr QRect kHideCommentRect = TwipsRect(480, 570, 2000, 300);
constexpr QRect kUpcomingTextRect = TwipsRect(240, 930, 4200, 255);
constexpr QRect kHideUpcomingRect = TwipsRect(480, 1200, 2000, 300);
constexpr QRect kRangeBoxRect = TwipsRect(480, 1590, 615, 330);
constexpr QRect kRangeTextRect = TwipsRect(1170, 1620, 2000, 270);
constexpr QRect kShowRokuyoRect = TwipsRect(240, 2040, 3000, 300);
constexpr QRect kSaveButtonRect = TwipsRect(3960, 210, 855, 375);
const char kCommentText[] = "起動時にワンポイントコメントを表示します。";
const char kUpcomingText[] = "起動時に直近のイベント日程を表示します。";
const char kHideCaption[] = "表示しない";
const char kRangeText[] = "日前から表示する。";
const char kShowRokuyoCaption[] = "六曜を表示する";
const char kSaveCaption[] = "保存";
const char kSaveHint[] = "設定のデータを保存します。記念日カレンダーページで表示確認が出来ます。"
                         "表示しない　にチェックがあれば非表示になります。";

// How long the busy colour is held after the work is done, so that a quick save can still be
// noticed.
constexpr double kSaveBusySeconds = 0.5;
constexpr double kHelpBusySeconds = 0.2;

// These names go to ShowErrorBox to tell which action failed.
const char kSaveLocation[] = "設定保存";
const char kUpcomingLocation[] = "直近イベント表示";
const char kSexagenaryLocation[] = "誕生日干支一覧";

constexpr QRect kPhotoPanelRect = TwipsRect(2040, 120, 6375, 6375);

// The transfer's table stands higher than the other lists, its panel over it.
constexpr int kTransferTableTop = 120;
// The table runs from 60 + 120 = 180 to 180 + 6375 = 6555 twips on the screen. Its width is not
// fixed here, because it follows the layout chosen in the transfer panel.
constexpr int kTransferTableHeight = 6375;
// In screen coordinates, hence the added background top: the panel starts at 60 + 2500 = 2560
// twips and ends at 4015, within the height of the table it covers.
constexpr QRect kTransferPanelRect = TwipsRect(4000, kBackgroundTop + 2500, 3615, 1455);

// Appended directly to the session's manual folder, so that folder string has to end with a
// separator.
const char kManualFile[] = "【ユーザーマニュアル】Memoraku.pdf";

// Makes a button out of a plain label. It has no click signal of its own: a click works only once
// TrackHover has installed the event filter and eventFilter and RunButton know the label.
QLabel* MakeButton(const ToolButton& button, QWidget* parent, const QString& name)
{
    auto* label = new QLabel(QString::fromUtf8(button.caption), parent);
    label->setObjectName(name);
    label->setGeometry(TwipsRect(button.left, button.top, button.width, button.height));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    FillBackground(label, kButtonColour);
    MarkPressable(label, label->text());
    return label;
}

QLabel* MakeText(const char* text, const QRect& rect, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(rect);
    return label;
}

// Read before a button is painted in the busy colour, so that the colour it had can be put back
// afterwards.
QColor BackColour(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window);
}

} // namespace

// Makes just the background; the other control pointers stay null until Build. Code that may run
// earlier has to call Build or check m_built.
ToolsScreen::ToolsScreen(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_background(new QWidget(this))
{
    setObjectName(QStringLiteral("ToolsScreen"));
    setFont(MakeFont(kMeiryoUi, 9));
    // The screen takes the keyboard focus when it is entered.
    setFocusPolicy(Qt::StrongFocus);
    FillBackground(this, kBackgroundColour);
    m_background->setObjectName(QStringLiteral("Background"));
    m_background->setGeometry(kBackgroundRect);
    FillBackground(m_background, kBackgroundColour);
}

// show() and hide() both come through here. Hiding does not build, so a screen that is created and
// kept hidden costs no controls.
void ToolsScreen::setVisible(bool visible)
{
    // Before the screen shows: the controls show with it.
    if (visible)
        Build();
    QWidget::setVisible(visible);
}

void ToolsScreen::Build()
{
    if (m_built)
        return;
    // Set before the work, not after it: HideToolPanels below calls Build itself and would recurse
    // without end, and SetSettingBoxes would only note its request again instead of filling the
    // boxes.
    m_built = true;
    BuildButtons();
    BuildHelpLink();
    BuildSettingsPanel();
    BuildListArea();
    BuildPhotoPanel();
    BuildTransferPanel();
    // The panels do not touch the frame or this screen's buttons directly. Their hints are passed
    // on as this screen's own signal, and hoverReset clears bold captions once the pointer is over
    // a panel.
    m_calendarExportPanel = new CalendarExportPanel(m_session, m_background);
    connect(m_calendarExportPanel, &CalendarExportPanel::hintRequested, this,
        &ToolsScreen::hintRequested);
    connect(m_calendarExportPanel, &CalendarExportPanel::hoverReset, this,
        &ToolsScreen::ResetToolHover);
    m_calendarSyncPanel = new CalendarSyncPanel(m_session.folder, m_background);
    connect(
        m_calendarSyncPanel, &CalendarSyncPanel::hintRequested, this, &ToolsScreen::hintRequested);
    connect(
        m_calendarSyncPanel, &CalendarSyncPanel::hoverReset, this, &ToolsScreen::ResetToolHover);
    m_backupPanel = new BackupPanel(m_session, m_background);
    connect(m_backupPanel, &BackupPanel::hintRequested, this, &ToolsScreen::hintRequested);
    connect(m_backupPanel, &BackupPanel::hoverReset, this, &ToolsScreen::ResetToolHover);
    connect(m_backupPanel, &BackupPanel::masterRestored, this, &ToolsScreen::masterRestored);

    // The screen and the background are tracked without hint or bold caption: moves over them are
    // what end a button's hover look.
    TrackHover(this, nullptr, nullptr);
    TrackHover(m_background, nullptr, nullptr);
    // Needs the panels, the list view and the help link to exist, so it comes after the building
    // steps. It hides the help link too, hence the two show() calls that follow.
    HideToolPanels();
    m_helpPicture->show();
    m_helpLink->show();
    // What a resize before now would have done to the list area.
    FitListHeight();
    // Fills the boxes for a SetSettingBoxes call that came too early. The values are read from the
    // session now, so changes made since that call are included.
    if (m_settingBoxesPending)
        SetSettingBoxes();
}

// Qt would delete the view as a child in the base destructor, after the member grid it points to
// is already gone. If the controls were never made the pointer is null and the delete does
// nothing.
ToolsScreen::~ToolsScreen()
{
    // The view lets go of the grid before the grid goes.
    delete m_listView;
}

// Makes the column from one table. Each row holds the address of the member pointer to fill, so
// creating, naming and hover tracking cannot get out of step. A new button also needs entries in
// eventFilter and RunButton, and in ResetToolHover if it turns bold.
void ToolsScreen::BuildButtons()
{
    struct Made
    {
        QLabel** button;
        const ToolButton& look;
        const char* name;
    };
    const Made buttons[] = {
        {&m_logicButton, kLogicButton, "LogicButton"},
        {&m_sexagenaryButton, kSexagenaryButton, "SexagenaryButton"},
        {&m_settingsButton, kSettingsButton, "SettingsButton"},
        {&m_photoButton, kPhotoButton, "PhotoButton"},
        {&m_importButton, kImportButton, "ImportButton"},
        {&m_upcomingButton, kUpcomingButton, "UpcomingButton"},
        {&m_exportButton, kExportButton, "ExportButton"},
        {&m_transferFolderButton, kTransferFolderButton, "TransferFolderButton"},
        {&m_calendarExportButton, kCalendarExportButton, "CalendarExportButton"},
        {&m_calendarSyncButton, kCalendarSyncButton, "CalendarSyncButton"},
        {&m_backupButton, kBackupButton, "BackupButton"},
    };
    for (const Made& made : buttons) {
        *made.button = MakeButton(made.look, m_background, QString::fromLatin1(made.name));
        TrackHover(*made.button, made.look.hint, made.look.bold ? *made.button : nullptr);
    }
}

void ToolsScreen::BuildHelpLink()
{
    m_helpPicture = new QLabel(m_background);
    m_helpPicture->setObjectName(QStringLiteral("HelpPicture"));
    m_helpPicture->setGeometry(kHelpPictureRect);
    m_helpPicture->setPixmap(
        PictureStore::NamedPicture(PictureStore::Named::HelpPlate, kHelpPictureRect.size()));
    // Moves over the picture are the link's, which lies inside it.
    m_helpPicture->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_helpLink = new QLabel(QString::fromUtf8(kHelpCaption), m_background);
    m_helpLink->setObjectName(QStringLiteral("HelpLink"));
    m_helpLink->setGeometry(kHelpLinkRect);
    // On the plate's left: its question mark stands at the right end.
    m_helpLink->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_helpLink->setFont(MakeFont(kMeiryoUi, kHelpPoints, true));
    m_helpLink->setCursor(Qt::PointingHandCursor);
    MarkPressable(m_helpLink, m_helpLink->text());
    SetTextColour(m_helpLink, kLinkColour);
    TrackHover(m_helpLink, kHelpHint, nullptr);
}

// The view is a child of the screen, as the transfer panel is, so that the two can be stacked
// against each other. It shows m_listGrid by pointer, and whoever fills that grid fills the view.
void ToolsScreen::BuildListArea()
{
    m_listView = new GridView(&m_listGrid, this);
    m_listView->setObjectName(QStringLiteral("ListArea"));
    m_listView->setGeometry(
        TwipsRect(kListLeft, kBackgroundTop + kListTop, kListWidth, kListHeight));
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->SetScrollBars(true);
}

void ToolsScreen::BuildSettingsPanel()
{
    m_settingsPanel = new QGroupBox(QString::fromUtf8(kSettingsPanelCaption), m_background);
    m_settingsPanel->setObjectName(QStringLiteral("SettingsPanel"));
    m_settingsPanel->setGeometry(kSettingsPanelRect);
    SetPanelLook(m_settingsPanel, kBackgroundColour);
    TrackHover(m_settingsPanel, nullptr, nullptr);

    MakeText(kCommentText, kCommentTextRect, m_settingsPanel);
    m_hideCommentBox = new QCheckBox(QString::fromUtf8(kHideCaption), m_settingsPanel);
    m_hideCommentBox->setObjectName(QStringLiteral("HideCommentBox"));
    m_hideCommentBox->setGeometry(kHideCommentRect);
    // Takes effect for the rest of the run at once; only "保存" writes it.
    connect(m_hideCommentBox, &QCheckBox::clicked, this, [this](bool checked) {
        m_session.settings.showComment = checked ? DisplaySetting::Off : DisplaySetting::On;
    });

    MakeText(kUpcomingText, kUpcomingTextRect, m_settingsPanel);
    m_hideUpcomingBox = new QCheckBox(QString::fromUtf8(kHideCaption), m_settingsPanel);
    m_hideUpcomingBox->setObjectName(QStringLiteral("HideUpcomingBox"));
    m_hideUpcomingBox->setGeometry(kHideUpcomingRect);
    // Besides the session's setting this switches the range box, since the number of days has no
    // use while the upcoming list is hidden.
    connect(m_hideUpcomingBox, &QCheckBox::clicked, this, [this](bool checked) {
        m_session.settings.showUpcoming = checked ? DisplaySetting::Off : DisplaySetting::On;
        SetRangeBoxEnabled(!checked);
    });

    // No handler is connected: what is typed here stays in the box until it is saved, and opening
    // the panel again replaces it with the session's number.
    m_rangeBox = new QLineEdit(m_settingsPanel);
    m_rangeBox->setObjectName(QStringLiteral("RangeBox"));
    m_rangeBox->setGeometry(kRangeBoxRect);
    m_rangeBox->setAlignment(Qt::AlignCenter);
    MakeText(kRangeText, kRangeTextRect, m_settingsPanel);

    m_showRokuyoBox = new QCheckBox(QString::fromUtf8(kShowRokuyoCaption), m_settingsPanel);
    m_showRokuyoBox->setObjectName(QStringLiteral("ShowRokuyoBox"));
    m_showRokuyoBox->setGeometry(kShowRokuyoRect);
    // Applies to the session at once and asks for a redraw. The choice is not written to disk
    // until the panel is saved.
    connect(m_showRokuyoBox, &QCheckBox::clicked, this, [this](bool checked) {
        m_session.displayOptions.showRokuyo = checked;
        emit displayOptionsChanged();
    });

    m_saveButton = new QLabel(QString::fromUtf8(kSaveCaption), m_settingsPanel);
    m_saveButton->setObjectName(QStringLiteral("SaveButton"));
    MarkPressable(m_saveButton, m_saveButton->text());
    m_saveButton->setGeometry(kSaveButtonRect);
    m_saveButton->setAlignment(Qt::AlignCenter);
    m_saveButton->setFrameShape(QFrame::Box);
    FillBackground(m_saveButton, kButtonColour);
    TrackHover(m_saveButton, kSaveHint, m_saveButton);
}

void ToolsScreen::BuildPhotoPanel()
{
    m_photoPanel = new PhotoPanel(m_session, m_background);
    m_photoPanel->setGeometry(kPhotoPanelRect);
    connect(m_photoPanel, &PhotoPanel::hintRequested, this, &ToolsScreen::hintRequested);
    connect(m_photoPanel, &PhotoPanel::hoverReset, this, &ToolsScreen::ResetToolHover);
    connect(m_photoPanel, &PhotoPanel::quitRequested, this, &ToolsScreen::quitRequested);
}

void ToolsScreen::BuildTransferPanel()
{
    // A child of the screen beside the list area, not of the background
    // under it: it has to stand over the table.
    m_transferPanel = new TransferPanel(m_session, &m_listGrid, this);
    m_transferPanel->setGeometry(kTransferPanelRect);
    connect(m_transferPanel, &TransferPanel::hintRequested, this, &ToolsScreen::hintRequested);
    connect(m_transferPanel, &TransferPanel::hoverReset, this, &ToolsScreen::ResetToolHover);
    // Changing the layout changes the width of the table, so the view is placed again each time.
    // ShowListArea later puts back the geometry of the ordinary lists.
    connect(m_transferPanel, &TransferPanel::tableLaidOut, this, [this](TransferLayout layout) {
        m_listView->setGeometry(TwipsRect(kListLeft, kBackgroundTop + kTransferTableTop,
            TransferTableWidth(layout), kTransferTableHeight));
    });
}

// Registers a widget for hover and, through the same event filter, for clicks. Mouse tracking is
// needed because Qt otherwise sends moves only while a button is held down. Tracking a widget
// again replaces its entry.
void ToolsScreen::TrackHover(QWidget* widget, const char* hint, QWidget* bold)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    m_hovers[widget] = {hint, bold};
}

void ToolsScreen::OnHover(QWidget* watched, const Hover& hover)
{
    // Plain areas end the hover look. Leaving a control is not watched for; the next move over one
    // of these areas, or a panel's hoverReset, undoes what the control's hover did.
    if (watched == this || watched == m_background || watched == m_settingsPanel) {
        ResetToolHover();
        return;
    }
    if (hover.hint != nullptr)
        emit hintRequested(QString::fromUtf8(hover.hint));
    if (hover.bold != nullptr)
        SetBold(hover.bold, true);
    if (watched == m_helpLink)
        SetTextColour(m_helpLink, kLinkHoverColour);
}

// Returns the link and captions to their resting look, including the buttons that belong to the
// panels. It reaches through the panel pointers, so the controls are built first.
void ToolsScreen::ResetToolHover()
{
    Build();
    SetTextColour(m_helpLink, kLinkColour);
    for (QLabel* button :
        {m_logicButton, m_sexagenaryButton, m_settingsButton, m_photoButton, m_importButton,
            m_exportButton, m_transferFolderButton, m_saveButton, m_transferPanel->StartButton(),
            m_calendarExportButton, m_calendarExportPanel->StartButton(), m_calendarSyncButton,
            m_calendarSyncPanel->SyncButton(), m_backupButton, m_backupPanel->RestoreButton()})
        SetBold(button, false);
}

bool ToolsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Moves only: entering a control also "enters" its parents, which the
    // pointer need not have crossed.
    if (event->type() == QEvent::MouseMove) {
        if (auto found = m_hovers.find(watched); found != m_hovers.end()) {
            // The cast holds because TrackHover, which alone adds entries to the map, takes
            // widgets.
            OnHover(static_cast<QWidget*>(watched), found->second);
            // A move a control leaves unhandled would reach its parent, whose
            // hover would undo this one.
            event->accept();
            return true;
        }
    }
    // A button not made yet is a null pointer here and cannot match the watched object, so events
    // arriving while Build is still running do no harm to this search.
    for (QLabel* clickable : {m_logicButton, m_sexagenaryButton, m_settingsButton, m_photoButton,
             m_importButton, m_upcomingButton, m_exportButton, m_transferFolderButton, m_saveButton,
             m_helpLink, m_calendarExportButton, m_calendarSyncButton, m_backupButton}) {
        if (watched == clickable)
            return OnClick(clickable, event);
    }
    return QWidget::eventFilter(watched, event);
}

// Returns whether the click tracker took the event. False lets it go on to the widget; true stops
// it there, whether or not it completed a click.
bool ToolsScreen::OnClick(QWidget* widget, QEvent* event)
{
    bool clicked = false;
    if (!m_clicks.Handle(widget, event, &clicked))
        return false;
    if (clicked)
        RunButton(widget);
    return true;
}

// Runs the action within the event filter call, so the mouse event is not finished until the
// action returns. A widget not in the chain does nothing.
void ToolsScreen::RunButton(QWidget* widget)
{
    if (widget == m_logicButton)
        ShowLogicList();
    else if (widget == m_sexagenaryButton)
        ShowSexagenaryList();
    else if (widget == m_settingsButton)
        OpenSettingsPanel();
    else if (widget == m_photoButton)
        OpenPhotoPanel();
    else if (widget == m_importButton)
        ImportPhotoFromDialog();
    else if (widget == m_upcomingButton)
        ShowUpcomingNow();
    else if (widget == m_exportButton)
        OpenTransferPanel();
    else if (widget == m_transferFolderButton)
        OpenTransferFolder();
    else if (widget == m_saveButton)
        SaveSettingsFromPanel();
    else if (widget == m_helpLink)
        OpenManual();
    else if (widget == m_calendarExportButton)
        OpenCalendarExportPanel();
    else if (widget == m_calendarSyncButton)
        OpenCalendarSyncPanel();
    else if (widget == m_backupButton)
        OpenBackupPanel();
}

void ToolsScreen::EnterScreen()
{
    Build();
    // Hides the help link as well, so the two show() calls have to come after it.
    HideToolPanels();
    m_helpPicture->show();
    m_helpLink->show();
    setFocus();
}

// The shared first step of opening anything, which is how one panel replaces another. The help
// link goes too and is not brought back by the actions here, but by EnterScreen.
void ToolsScreen::HideToolPanels()
{
    Build();
    m_settingsPanel->hide();
    m_photoPanel->hide();
    m_transferPanel->hide();
    m_calendarExportPanel->hide();
    m_calendarSyncPanel->hide();
    m_backupPanel->hide();
    m_listView->hide();
    m_helpPicture->hide();
    m_helpLink->hide();
}

void ToolsScreen::ShowListArea()
{
    HideToolPanels();
    // The transfer panel may have left the view higher and with another width, so the place of the
    // ordinary lists is set each time.
    m_listView->setGeometry(
        TwipsRect(kListLeft, kBackgroundTop + kListTop, kListWidth, kListHeight));
    m_listView->show();
    m_listGrid.Clear();
}

void ToolsScreen::ShowLogicList()
{
    Build();
    ShowListArea();
    FillLogicList(m_session.calculationTables, &m_listGrid);
    // Only the name and the remark are fitted: the number gets its own width.
    m_listView->FitColumnWidths(kFitMargin);
    // Must follow the fit, which would otherwise set these two columns as well. The columns after
    // them keep their fitted widths.
    m_listGrid.SetColWidth(0, kLogicNumberWidth);
    m_listGrid.SetColWidth(1, kLogicNameWidth);
}

// Lists the registrations of the master file. A failed open does not stop it: the list is filled
// from whatever count the file object holds, and the error box comes last, over the finished list.
void ToolsScreen::ShowSexagenaryList()
{
    Build();
    ShowListArea();
    MasterFile file;
    const IoResult opened = OpenMasterFile(MasterFilePath(m_session.folder), &file);
    std::vector<Registration> registrations;
    registrations.reserve(std::size_t(file.count));
    // Records are numbered from 1: with a count of 3 it reads 1, 2 and 3.
    for (int n = 1; n <= file.count; ++n) {
        MasterRecord record = ReadMasterRecord(file, n);
        registrations.push_back(
            {std::move(record.category), std::move(record.name), std::move(record.date)});
    }
    FillSexagenaryList(registrations, m_session.calculationTables, &m_listGrid);
    if (!opened.ok())
        ShowErrorBox(kSexagenaryLocation, opened);
}

void ToolsScreen::OpenSettingsPanel()
{
    Build();
    HideToolPanels();
    m_settingsPanel->move(kSettingsPanelRect.topLeft());
    SetSettingBoxes();
    // Set by hand because filling the boxes with setChecked does not run the click handler that
    // normally switches the range box.
    SetRangeBoxEnabled(m_session.settings.showUpcoming != DisplaySetting::Off);
    m_rangeBox->setText(QString::number(m_session.settings.upcomingRangeDays));
    m_settingsPanel->show();
}

// Safe to call at any time: before the controls exist it only leaves a note for Build. The range
// box is not touched here; OpenSettingsPanel and the save fill it.
void ToolsScreen::SetSettingBoxes()
{
    if (!m_built) {
        m_settingBoxesPending = true;
        return;
    }
    m_hideCommentBox->setChecked(m_session.settings.showComment == DisplaySetting::Off);
    m_hideUpcomingBox->setChecked(m_session.settings.showUpcoming == DisplaySetting::Off);
    m_showRokuyoBox->setChecked(m_session.displayOptions.showRokuyo);
}

void ToolsScreen::SetRangeBoxEnabled(bool enabled)
{
    m_rangeBox->setEnabled(enabled);
    SetBoxColour(m_rangeBox, enabled ? kEnabledBoxColour : kDisabledBoxColour);
}

// Writes two files, the settings and the display options, and then reloads the anniversary table.
// No failure ends it early: the later steps still run, and the errors are collected and reported
// once the button has its colour back.
void ToolsScreen::SaveSettingsFromPanel()
{
    Build();
    const QColor colour = BackColour(m_saveButton);
    FillBackground(m_saveButton, kBusyColour);
    const bool hideUpcoming = m_hideUpcomingBox->isChecked();
    SetRangeBoxEnabled(!hideUpcoming);
    // Has to come before SaveSettings, because the copy is meant to hold the file as it was before
    // this save. Its result is kept for the end.
    const IoResult kept = BackUpDailyFile(
        SettingsFilePath(m_session.folder), m_session.folder.backups, CurrentMoment());
    // The range goes in as typed text. The box is refilled further down from the session, so the
    // user sees the number that was actually taken.
    const SettingsSaveResult saved
        = SaveSettings(SettingsFilePath(m_session.folder), m_hideCommentBox->isChecked(),
            hideUpcoming, m_rangeBox->text().toStdString(), &m_session.settings);
    // A file that could not be written leaves the choices in effect for this run.
    if (!saved.io.ok())
        m_session.settings = saved.chosen;
    // Its own file: the settings file keeps the three lines others read.
    m_session.displayOptions.showRokuyo = m_showRokuyoBox->isChecked();
    const IoResult optionsWritten
        = WriteDisplayOptions(SettingsIniPath(m_session.folder), m_session.displayOptions);
    m_rangeBox->setText(QString::number(m_session.settings.upcomingRangeDays));
    Pause(kSaveBusySeconds);
    FillBackground(m_saveButton, colour);
    // One save, one box: a disk that refused the first file refuses the second.
    if (!saved.io.ok())
        ShowErrorBox(kSaveLocation, saved.io);
    else if (!optionsWritten.ok())
        ShowErrorBox(kSaveLocation, optionsWritten);

    // Done even when a file could not be written, since the chosen settings are in the session
    // either way. The table is loaded before the signal because the listeners read their lists
    // from it.
    const IoResult loaded
        = LoadAnniversaryDb(DbFilePath(m_session.folder), &m_session.anniversaries);
    emit settingsSaved();
    if (!loaded.ok())
        ShowErrorBox(kSaveLocation, loaded);
    // A missing backup is worth just a hint, and only when the save itself worked; otherwise an
    // error box has already spoken.
    if (saved.io.ok() && !kept.ok())
        emit hintRequested(QString::fromUtf8(BackupFailureHint(kept, "設定の保存")));
}

void ToolsScreen::ShowUpcomingNow()
{
    Build();
    HideToolPanels();
    // The file's values replace the session's, so boxes ticked but not saved lose their effect
    // here. The boxes are set again to match, and a failed read still opens the list after its
    // error box.
    const IoResult read = ReadSettings(SettingsFilePath(m_session.folder), &m_session.settings);
    SetSettingBoxes();
    if (!read.ok())
        ShowErrorBox(kUpcomingLocation, read);
    emit upcomingRequested();
}

void ToolsScreen::OpenPhotoPanel()
{
    Build();
    HideToolPanels();
    m_photoPanel->move(kPhotoPanelRect.topLeft());
    m_photoPanel->show();
    // False means there is no photo to choose from. The import button is then lit in the busy
    // colour while the box is up, to point at the button the message asks for.
    if (m_photoPanel->Open())
        return;
    const QColor colour = BackColour(m_importButton);
    FillBackground(m_importButton, kBusyColour);
    ShowBox(SetMessageLines(m_session.messageLines,
                {"顔写真書庫に顔写真が登録されていません。",
                    "顔写真登録で　写真を読み込んでください。"}),
        BoxIcon::Critical, BoxButtons::Ok);
    FillBackground(m_importButton, colour);
}

void ToolsScreen::OpenBackupPanel()
{
    Build();
    HideToolPanels();
    m_backupPanel->move(kBackupPanelPos);
    // There is no show() here or for the two calendar panels: unlike the photo and transfer
    // panels, they are left to show themselves in Open.
    m_backupPanel->Open();
}

void ToolsScreen::OpenCalendarExportPanel()
{
    Build();
    HideToolPanels();
    m_calendarExportPanel->move(kCalendarExportPanelPos);
    m_calendarExportPanel->Open();
}

void ToolsScreen::OpenCalendarSyncPanel()
{
    Build();
    HideToolPanels();
    m_calendarSyncPanel->move(kCalendarSyncPanelPos);
    m_calendarSyncPanel->Open();
}

void ToolsScreen::ImportPhotoFromDialog()
{
    Build();
    HideToolPanels();
    ImportPhoto(m_session, this);
}

void ToolsScreen::OpenTransferPanel()
{
    Build();
    HideToolPanels();
    m_transferPanel->Open();
    m_listView->show();
    // The table and the panel are siblings on the screen and overlap, so the panel has to be
    // raised or the table could cover it.
    m_transferPanel->raise();
    m_transferPanel->show();
}

void ToolsScreen::OpenTransferFolder()
{
    Build();
    OpenWithShellOrSay(m_session.folder.cabinet, ShellVerb::Explore);
}

void ToolsScreen::OpenManual()
{
    Build();
    // On a click the pointer is on the link, so this is normally the hover colour already. Putting
    // it back leaves the reset to the next move off the link.
    const QColor colour = m_helpLink->palette().color(QPalette::WindowText);
    SetTextColour(m_helpLink, kLinkHoverColour);
    const std::string path = m_session.folder.manual + kManualFile;
    if (QFileInfo::exists(ToQString(path))) {
        const int code = OpenWithShell(path, ShellVerb::Open);
        // Redraws at once instead of waiting for the event loop, which does not run again until
        // this action has finished its box or pause.
        if (isVisible())
            repaint();
        // Codes up to and including the limit are failures, which the box reports; above it the
        // desktop has taken the file.
        if (code <= kShellSuccessAbove)
            ShowShellFailure(path, code);
        Pause(kHelpBusySeconds);
    } else {
        // Whichever button is pressed, nothing is retried.
        ShowBox(SetMessageLines(m_session.messageLines,
                    {"選択されたファイルにアクセス出来ません。", path + "\r が存在しません。",
                        "お手数ですがファイル場所を確認して下さい。", "処理を中止します"}),
            BoxIcon::Exclamation, BoxButtons::AbortRetryIgnore);
    }
    SetTextColour(m_helpLink, colour);
}

void ToolsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize can arrive before the controls exist, when the list view is still null. Build calls
    // FitListHeight itself to make up for it.
    if (m_built)
        FitListHeight();
}

void ToolsScreen::FitListHeight()
{
    // Measured from the view's present top, so it serves both the ordinary lists and the higher
    // transfer table. With a screen of 600 px, a top of 20 and a margin of 50 the view gets 530; a
    // screen of 60 gives -10 and the size stays.
    const int height = this->height() - m_listView->y() - TwipsToPixels(kListBottomMargin);
    // Too small a screen (a minimised window) keeps the last height.
    if (height > 0)
        m_listView->resize(m_listView->width(), height);
}

} // namespace memoran
