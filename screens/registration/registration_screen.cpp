/*
 * Runs the screen where the session's master table is edited by typing into cells or by choosing
 * from panels and an icon palette. Build makes the controls once; lists, icon places and marker
 * text set earlier wait in members and are applied at its end. The tool buttons are plain labels,
 * so eventFilter turns their mouse events into OnClick and OnHover calls. Table presses come as
 * GridView signals: PressCell records the cell, paints its row cyan and opens the column's panel.
 * PutIcon later finds its row by that colour. Edits set the session's unsavedEdits, which a timer
 * tick shows as the marker.
 */
#include "screens/registration/registration_screen.h"

#include "screens/registration/category_panel.h"
#include "screens/registration/date_panel.h"
#include "screens/registration/frequency_panel.h"
#include "screens/registration/icon_palette.h"
#include "screens/registration/name_panel.h"
#include "screens/registration/registration_look.h"

#include "calc/registration_rules.h"
#include "calc/table_columns.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/text.h"
#include "store/field_text.h"
#include "store/master_file.h"
#include "ui/mouse.h"
#include "ui/background.h"
#include "ui/banner.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "ui/pause.h"
#include "ui/picture_store.h"
#include "ui/pressable.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace memoran {

namespace {

const QColor kBackgroundColour(240, 169, 185);
const QColor kMarkerColour(255, 0, 0);
const QColor kWhiteColour(255, 255, 255);
const QColor kBlackColour(0, 0, 0);
// TwipsRect's result goes to setGeometry as it is. Bare lengths such as kTableTop or kPanelTopCap
// are still twips and must be converted where they are used.
constexpr QRect kBackgroundRect = TwipsRect(0, 0, 13935, 8655);

constexpr QRect kImportButtonRect = TwipsRect(180, 120, 3840, 375);
constexpr QRect kDeleteButtonRect = TwipsRect(4200, 120, 1695, 375);
// The buttons' small pictures, in twips from the button's left edge.
constexpr int kButtonPictureSide = 300;
constexpr int kDeletePictureLeft = 90;
// Clears the unsaved marker, which covers 30 to 270 twips from the button's left edge (6030 -
// 6000, then 240 wide).
constexpr int kSavePictureLeft = 300;
constexpr QRect kSaveButtonRect = TwipsRect(6000, 120, 1695, 375);
// At the left end of the "保存" button.
constexpr QRect kMarkerRect = TwipsRect(6030, 120, 240, 375);
constexpr QRect kJumpButtonRect = TwipsRect(8040, 120, 615, 330);
constexpr QRect kHintButtonRect = TwipsRect(12720, 120, 855, 430);
constexpr double kToolPoints = 11.25;
constexpr double kHintButtonPoints = 9.75;
constexpr int kMarkerIntervalMs = 500;

constexpr int kTableLeft = 180;
constexpr int kTableTop = 630;
constexpr int kTableWidth = 9345;
// The height at creation. FitTableHeight replaces it at the end of Build whenever the screen is
// tall enough.
constexpr int kTableHeight = 7185;
// Room kept below the table when the screen changes size.
constexpr int kTableBottomMargin = 700;

constexpr QPoint kPaletteCaptionPlace = TwipsPoint(9720, 360);
constexpr double kHelpPoints = 9;

constexpr QRect kBannerRect = TwipsRect(360, 3000, 10095, 465);

// Presses lower in the table open their panel no lower than this.
constexpr int kPanelTopCap = 2000;
// The panel stands this far right of the pressed column's right edge.
constexpr int kPanelLeftOffset = 700;
// Tables of more rows than this (header included) scroll on a jump.
constexpr int kScrollingRows = 10;

const char kPaletteCaption[] = "カレンダーに表示されるアイコン";
const char kDateRefused[] = "入力した日付データが不適切です。";

const char kSaveHint[] = "修正、新規追加したデータを保存します。";
const char kImportHint[] = "スマートフォンなどから書き出した連絡先のファイル（.vcf）の"
                           "誕生日と結婚記念日を取り込みます。登録は保存ボタンで確定します。";
const char kDeleteHint[] = "指定行を削除します。 複数行の選択はできません。";
const char kJumpHint[] = "下段の空白行に移動します。空欄に新規データを登録してください。"
                         "登録、修正は保存ボタンで確定します。";
const char kHintButtonHint[] = "頻度の自動計算、毎年、単独に関する説明を表示します。"
                               "もう一度クリックするとアイコン一覧に戻ります。";
const char kAutomaticRowHint[] = "に設定した場合　頻度に　自動計算が設定されます。";
const char kBlankRowHint[] = "空白行に新規追加が出来ます。保存すると空白行が５行追加されます。";
const char kNoHint[] = "";

// Names for a screen reader where the control shows no caption.
const char kUnsavedMarkerName[] = "未保存の印";
const char kJumpName[] = "空白行へ移動";

// The frequency help: each line with its bold and blue marks.
struct HelpLine
{
    const char* text;
    bool bold;
    bool blue;
};
constexpr HelpLine kHelpLines[] = {
    {"誕生日、結婚、逝去以外は頻度を自動計算に設定出来ません。", true, false},
    {"自動計算は以下の条件で計算されます。", true, false},
    {"誕生日", true, true},
    {"七五三から小学校～大学入学　還暦、大還暦の120歳まで自動で計算します。", false, false},
    {"結婚", true, true},
    {"紙婚式から85年目のワイン婚式まで自動で計算します。", false, false},
    {"逝去", true, true},
    {"逝去の日から起算して百回忌までの法要を自動で計算します。", false, false},
    {"", false, false},
    {"毎年または単独の頻度設定の場合は以下の条件で計算されます。", true, false},
    {"毎年", true, true},
    {"入力日付を毎年30年繰り返します。イベント名は入力してください。頻度の欄に毎年と表示されます。",
        false, false},
    {"単独", true, true},
    {"入力日付当日だけを登録します。イベント名は入力してください。頻度の欄に単独と表示されます。",
        false, false},
};

// Turns kHelpLines into one paragraph per line. A line with both marks, such as "結婚", comes out as
// a bold tag around a blue span inside its paragraph.
QString HelpHtml()
{
    QString html;
    for (const HelpLine& line : kHelpLines) {
        // Escaped before the tags are added; escaping afterwards would turn the tags themselves
        // into visible text.
        QString text = QString::fromUtf8(line.text).toHtmlEscaped();
        if (line.blue)
            text = QStringLiteral("<span style=\"color:#0000ff\">%1</span>").arg(text);
        if (line.bold)
            text = QStringLiteral("<b>%1</b>").arg(text);
        // A line without text gets a non-breaking space, so its paragraph still has something to
        // lay out and separates the two halves of the help.
        html += QStringLiteral("<p style=\"margin:0\">%1</p>")
                    .arg(text.isEmpty() ? QStringLiteral("&nbsp;") : text);
    }
    return html;
}

} // namespace

// Makes just the background strip and the timer. The other control pointers stay null until Build,
// so code that may run earlier must call Build() or Built(), or test m_built.
RegistrationScreen::RegistrationScreen(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_background(new QWidget(this))
    , m_unsavedMarker(nullptr)
    , m_unsavedMarkerTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("RegistrationScreen"));
    setFont(MakeFont(kMeiryoUi, 9));
    FillBackground(this, kBackgroundColour);
    m_background->setObjectName(QStringLiteral("Background"));
    m_background->setGeometry(kBackgroundRect);
    FillBackground(m_background, kBackgroundColour);

    // The timer ticks from the start on, whether the screen was shown or not:
    // it keeps the unsaved rows.
    m_unsavedMarkerTimer->setObjectName(QStringLiteral("UnsavedMarkerTimer"));
    // Qt calls the slots in the order they were connected, so a tick updates the marker first and
    // then looks after the unsaved rows.
    connect(
        m_unsavedMarkerTimer, &QTimer::timeout, this, &RegistrationScreen::RefreshUnsavedMarker);
    connect(m_unsavedMarkerTimer, &QTimer::timeout, this, &RegistrationScreen::KeepUnsavedRows);
}

// Defined here because RegistrationLists is merely declared in the header, and destroying the
// unique_ptr to it needs the full type. If Build has not run, m_tableView is null and the delete
// does nothing; otherwise the deleted view takes itself off the parent's list of children, so it
// is not deleted twice.
RegistrationScreen::~RegistrationScreen()
{
    // The view lets go of the Session's table before the screen goes.
    delete m_tableView;
}

// QWidget::show() and hide() both end up here, so showing the screen by either name builds it,
// while hiding an unbuilt screen makes nothing.
void RegistrationScreen::setVisible(bool visible)
{
    // Before the screen shows: the controls show with it.
    if (visible)
        Build();
    QWidget::setVisible(visible);
}

void RegistrationScreen::Build()
{
    if (m_built)
        return;
    // Set before the work, so that a call to Built() while the controls are being made returns at
    // once instead of starting a second build. Such a call finds the controls further down still
    // null.
    m_built = true;
    BuildToolRow();
    BuildTable();
    BuildPalette();
    BuildPanels();

    m_banner = MakeBanner(this, kBannerRect, kMeiryoUi);

    // kNoHint is not null, so reaching the bare screen sends a hint and replaces the last one. The
    // strip passes nullptr instead: it keeps the current hint and just takes the bold off the
    // buttons.
    TrackHover(this, kNoHint, Emphasis::None);
    TrackHover(m_background, nullptr, Emphasis::AllNormal);

    // What a resize before now would have done to the table.
    FitTableHeight();
    // PlaceIconPalette was called before the palette existed and left this flag behind.
    if (m_iconsPlaced)
        m_palette->PlaceIcons();
    if (m_pendingLists) {
        FillPanels(*m_pendingLists);
        m_pendingLists.reset();
    }
    // The text from the last tick before now; without it the marker could lag behind unsavedEdits
    // until the next tick.
    m_unsavedMarker->setText(m_markerText);
}

// The label does not react to the mouse by itself. The caller must follow up with TrackHover,
// which installs the event filter that clicks depend on as well as hovers. The strip starts at
// 0,0, so the rects serve as screen coordinates too.
QLabel* RegistrationScreen::MakeToolButton(
    const QString& name, const char* text, const QRect& rect, double points)
{
    auto* button = new QLabel(QString::fromUtf8(text), m_background);
    button->setObjectName(name);
    button->setGeometry(rect);
    button->setAlignment(Qt::AlignCenter);
    button->setFont(MakeFont(kMeiryoUi, points));
    button->setFrameShape(QFrame::Box);
    FillBackground(button, kWhiteColour);
    SetTextColour(button, kBlackColour);
    MarkPressable(button, button->text());
    return button;
}

// The button must have its geometry already, since its height centres the picture: in a 375-twip
// button a 300-twip picture leaves about 37 twips above and below.
void RegistrationScreen::AddButtonPicture(
    QLabel* button, const QString& name, PictureStore::Named picture, int leftTwips)
{
    auto* label = new QLabel(button);
    label->setObjectName(name);
    const int side = TwipsToPixels(kButtonPictureSide);
    label->setGeometry(TwipsToPixels(leftTwips), (button->height() - side) / 2, side, side);
    label->setPixmap(PictureStore::NamedPicture(picture, label->size()));
    // A press on the picture is a press on its button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RegistrationScreen::BuildToolRow()
{
    m_importButton = MakeToolButton(QStringLiteral("ImportContactsButton"), "連絡先から取り込む",
        kImportButtonRect, kToolPoints);
    TrackHover(m_importButton, kImportHint, Emphasis::Import);
    m_deleteButton
        = MakeToolButton(QStringLiteral("DeleteButton"), "行削除", kDeleteButtonRect, kToolPoints);
    TrackHover(m_deleteButton, kDeleteHint, Emphasis::Delete);
    m_saveButton
        = MakeToolButton(QStringLiteral("SaveButton"), "保存", kSaveButtonRect, kToolPoints);
    TrackHover(m_saveButton, kSaveHint, Emphasis::Save);
    AddButtonPicture(m_deleteButton, QStringLiteral("DeletePicture"),
        PictureStore::Named::DeleteRow, kDeletePictureLeft);
    // Right of the unsaved marker, which stands at the button's left end.
    AddButtonPicture(
        m_saveButton, QStringLiteral("SavePicture"), PictureStore::Named::Save, kSavePictureLeft);

    // Over the "保存" button's left end, so it is drawn on top of it.
    m_unsavedMarker = new QLabel(m_background);
    m_unsavedMarker->setObjectName(QStringLiteral("UnsavedMarker"));
    m_unsavedMarker->setGeometry(kMarkerRect);
    m_unsavedMarker->setAlignment(Qt::AlignCenter);
    m_unsavedMarker->setFont(MakeFont(kMeiryoUi, kToolPoints, true));
    SetTextColour(m_unsavedMarker, kMarkerColour);
    // The filter alone is enough for clicks. With no entry in m_hovers, the marker has no hint or
    // emphasis of its own.
    m_unsavedMarker->installEventFilter(this);
    // A click forgets the mark; what it shows ("*" or nothing) is no name.
    MarkPressable(m_unsavedMarker, QString::fromUtf8(kUnsavedMarkerName));

    // Not made by MakeToolButton, because it shows a picture and has no caption, frame or bold
    // state. OnHover therefore has no emphasis for it.
    m_jumpButton = new QLabel(m_background);
    m_jumpButton->setObjectName(QStringLiteral("JumpButton"));
    m_jumpButton->setGeometry(kJumpButtonRect);
    m_jumpButton->setPixmap(
        PictureStore::NamedPicture(PictureStore::Named::PageDown, m_jumpButton->size()));
    m_jumpButton->setScaledContents(true);
    MarkPressable(m_jumpButton, QString::fromUtf8(kJumpName));
    m_jumpButton->setAccessibleDescription(QString::fromUtf8(kJumpHint));
    TrackHover(m_jumpButton, kJumpHint, Emphasis::None);

    m_hintButton
        = MakeToolButton(QStringLiteral("HintButton"), "Hint", kHintButtonRect, kHintButtonPoints);
    TrackHover(m_hintButton, kHintButtonHint, Emphasis::Hint);
}

void RegistrationScreen::BuildTable()
{
    // The view works on the session's own Grid, not on one held by the screen. Code here changes
    // that Grid directly, and the Session must outlive the view.
    m_tableView = new GridView(&m_session.master.table, this);
    m_tableView->setObjectName(QStringLiteral("MasterTable"));
    m_tableView->setGeometry(TwipsRect(kTableLeft, kTableTop, kTableWidth, kTableHeight));
    m_tableView->SetSelectionHighlight(false);
    // The mouse button is not checked here, so any press the view reports selects the cell.
    connect(m_tableView, &GridView::mousePressed, this,
        [this](Qt::MouseButton, int row, int col, QPoint pos) { PressCell(row, col, pos); });
    // Brings the palette back if the frequency help stands in its place, so that an icon can be
    // picked for the row.
    connect(m_tableView, &GridView::clicked, this, [this](int, int col) {
        if (col == kMasterColIcon)
            ShowPalette();
    });
    connect(m_tableView, &GridView::mouseMoved, this,
        [this](int row, int, QPoint) { OnTableHover(row); });
    connect(m_tableView, &GridView::typingFinished, this, &RegistrationScreen::FinishTyping);
    // Installed without TrackHover: hovering over the table depends on the row and comes through
    // mouseMoved. The filter is here for the key presses that mark a row as picked.
    m_tableView->installEventFilter(this);
}

void RegistrationScreen::BuildPalette()
{
    m_paletteCaption = new QLabel(QString::fromUtf8(kPaletteCaption), m_background);
    m_paletteCaption->setObjectName(QStringLiteral("PaletteCaption"));
    m_paletteCaption->move(kPaletteCaptionPlace);
    SetTextColour(m_paletteCaption, kWhiteColour);
    m_paletteCaption->adjustSize();

    m_palette = new IconPalette(m_background);
    connect(m_palette, &IconPalette::iconPicked, this, &RegistrationScreen::PutIcon);
    connect(m_palette, &IconPalette::hintRequested, this, &RegistrationScreen::hintRequested);

    m_helpText = new QTextEdit(m_background);
    m_helpText->setObjectName(QStringLiteral("HelpText"));
    m_helpText->setReadOnly(true);
    m_helpText->setFont(MakeFont(kHgMaruGothic, kHelpPoints));
    m_helpText->setHtml(HelpHtml());
    // The help takes the palette's size because the two swap places in the same spot. It is hidden
    // explicitly, or it would appear along with the screen.
    m_helpText->resize(m_palette->size());
    m_helpText->hide();
    TrackHover(m_helpText, nullptr, Emphasis::AllNormal);
    // A text edit's mouse events go to its viewport, a widget of its own, so tracking the outer
    // widget alone would miss most of the area.
    TrackHover(m_helpText->viewport(), nullptr, Emphasis::AllNormal);
}

void RegistrationScreen::BuildPanels()
{
    m_categoryPanel = new CategoryPanel(m_session, m_selected, this);
    m_namePanel = new NamePanel(m_session, m_selected, this);
    m_datePanel = new DatePanel(m_session, m_selected, this);
    m_frequencyPanel = new FrequencyPanel(m_session, m_selected, this);
    // The order must follow the Panel enum: PanelOf takes the value minus one as the index, so
    // Panel::Date (3) is m_panels[2].
    m_panels = {m_categoryPanel, m_namePanel, m_datePanel, m_frequencyPanel};
}

IoResult RegistrationScreen::FillChoiceLists()
{
    MasterFile master;
    IoResult opened = OpenMasterFile(MasterFilePath(m_session.folder), &master);
    return FillChoiceLists(master, std::move(opened));
}

// Takes the read's outcome along, so that the returned result can report it. The lists are passed
// on whatever that result is.
IoResult RegistrationScreen::FillChoiceLists(const MasterFile& master, IoResult opened)
{
    auto lists = std::make_unique<RegistrationLists>();
    IoResult result = FillRegistrationLists(master, std::move(opened), lists.get());
    // The written list ends in 2020; a child born since must be pickable.
    ExtendYearList(&lists->years, YearOf(Today()));
    // Before the controls exist the lists are parked for Build. A second call by then replaces the
    // first one's lists.
    if (m_built)
        FillPanels(*lists);
    else
        m_pendingLists = std::move(lists);
    return result;
}

void RegistrationScreen::FillPanels(const RegistrationLists& lists)
{
    m_categoryPanel->Fill(lists.categories, lists.selectedCategory);
    m_namePanel->Fill(lists.names);
    m_datePanel->Fill(lists.years, lists.months, lists.days);
}

// Does not close a panel that is already open; PressCell hides them all first.
void RegistrationScreen::OpenPanel(Panel panel, int topPixels, int leftPixels)
{
    // The frequency choices depend on the row's category, so m_selected must already point at the
    // row and the panel is refilled at each opening.
    if (panel == Panel::Frequency)
        m_frequencyPanel->FillFor(m_session.master.table.Text(m_selected.row, kMasterColCategory));
    InputPanel* shown = PanelOf(panel);
    shown->move(leftPixels, topPixels);
    shown->show();
    shown->raise();
}

void RegistrationScreen::HideAllPanels()
{
    // Before the controls are made there is no panel to hide.
    if (!m_built)
        return;
    for (InputPanel* panel : m_panels)
        panel->hide();
}

void RegistrationScreen::PlaceIconPalette()
{
    if (m_built)
        m_palette->PlaceIcons();
    else
        m_iconsPlaced = true;
}

// Keeps the hint as a bare pointer, so pass a string that lives as long as the program, like the
// constants above, or nullptr. Without mouse tracking Qt reports moves only while a button is held
// down. Calling it again for a widget replaces its entry.
void RegistrationScreen::TrackHover(QWidget* widget, const char* hint, Emphasis emphasis)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    m_hovers[widget] = {hint, emphasis};
}

// Bold stays on a button after the mouse has left it, until a hover with Table or AllNormal
// emphasis takes it off.
void RegistrationScreen::OnHover(const Hover& hover)
{
    if (hover.hint != nullptr)
        emit hintRequested(QString::fromUtf8(hover.hint));
    switch (hover.emphasis) {
    case Emphasis::None:
        break;
    case Emphasis::Save:
        SetBold(m_saveButton, true);
        break;
    case Emphasis::Delete:
        SetBold(m_deleteButton, true);
        break;
    case Emphasis::Hint:
        SetBold(m_hintButton, true);
        break;
    case Emphasis::Import:
        SetBold(m_importButton, true);
        break;
    // Unlike AllNormal, this leaves the "Hint" button's weight as it is.
    case Emphasis::Table:
        SetBold(m_saveButton, false);
        SetBold(m_deleteButton, false);
        SetBold(m_importButton, false);
        break;
    case Emphasis::AllNormal:
        SetBold(m_saveButton, false);
        SetBold(m_deleteButton, false);
        SetBold(m_hintButton, false);
        SetBold(m_importButton, false);
        break;
    }
}

void RegistrationScreen::OnTableHover(int row)
{
    if (row < 1) {
        // Over the header the hint stays as it was.
        OnHover({nullptr, Emphasis::Table});
        return;
    }
    const std::string category(m_session.master.table.Text(row, kMasterColCategory));
    std::string hint;
    if (IsAutomaticCategory(category))
        hint = category + kAutomaticRowHint;
    else if (category.empty())
        hint = kBlankRowHint;
    // Sent for rows that match neither case as well, so the hint of the row hovered before does
    // not linger. The OnHover call that follows passes nullptr to keep what was just sent.
    emit hintRequested(ToQString(hint));
    OnHover({nullptr, Emphasis::Table});
}

// Returning true stops an event here; false lets the control handle it and, if it ignores it, lets
// it pass on to its parent. The screen is installed as a filter on itself too, which is how clicks
// on its bare area arrive.
bool RegistrationScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Holds because the filter is installed on widgets alone. Installing it on any other kind of
    // object would break this cast.
    auto* widget = static_cast<QWidget*>(watched);
    // The keys move the cursor from row to row: a row picked as a press picks it.
    if (watched == m_tableView && event->type() == QEvent::KeyPress) {
        m_rowPicked = true;
        // The view still needs the key to move its cursor.
        return false;
    }
    if (IsHover(event)) {
        auto found = m_hovers.find(watched);
        if (found == m_hovers.end())
            return false;
        OnHover(found->second);
        // Kept from the parents, whose own hints would replace this one.
        return watched != this;
    }
    // "Hint" acts as the button goes down; the others on a click.
    if (watched == m_hintButton && IsLeftButton(event, QEvent::MouseButtonPress)) {
        ToggleHelpText();
        return true;
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!press && !release)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A new clickable control must be added here and in OnClick; otherwise its presses fall
    // through and nothing happens.
    const bool clickable = widget == m_saveButton || widget == m_deleteButton
        || widget == m_importButton || widget == m_jumpButton || widget == m_unsavedMarker
        || widget == this;
    if (!clickable) {
        // The strip keeps its presses: they are no clicks on the screen's background.
        return widget == m_background;
    }
    // Other buttons are swallowed, so a right press on a control does not travel up to its parent.
    if (mouse->button() != Qt::LeftButton)
        return true;
    if (press) {
        m_pressed = widget;
        return true;
    }
    // Cleared before OnClick runs, so an action that opens a box does not leave an old press
    // behind. Qt sends the release to the control that took the press, even when the mouse has
    // moved off it. The rect test is what lets the user cancel by dragging away.
    QWidget* pressed = std::exchange(m_pressed, nullptr);
    if (pressed == widget && widget->rect().contains(mouse->position().toPoint()))
        OnClick(widget);
    return true;
}

void RegistrationScreen::OnClick(QWidget* widget)
{
    if (widget == m_saveButton) {
        Save();
    } else if (widget == m_deleteButton) {
        DeleteRow();
    } else if (widget == m_importButton) {
        ImportContacts();
    } else if (widget == m_jumpButton) {
        JumpToBlankRows();
    } else if (widget == m_unsavedMarker) {
        // Forgets the edits' mark, not the edits: the table keeps them.
        m_session.unsavedEdits = false;
        // Clears the marker at once instead of at the next tick, up to 500 ms later.
        RefreshUnsavedMarker();
    } else if (widget == this) {
        HideAllPanels();
    }
}

void RegistrationScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_built)
        FitTableHeight();
}

// Changes the height alone. The space taken off is 630 + 700 = 1330 twips: the table's top plus
// the margin below it. Needs m_tableView, so resizeEvent skips it before Build, which then calls
// it itself.
void RegistrationScreen::FitTableHeight()
{
    const int height = this->height() - TwipsToPixels(kTableTop + kTableBottomMargin);
    // A size that cannot be set is left alone.
    if (height > 0)
        m_tableView->resize(m_tableView->width(), height);
}

void RegistrationScreen::StartUnsavedMarkerTimer()
{
    m_unsavedMarkerTimer->start(kMarkerIntervalMs);
}

// Does not build the controls, so ticks on a screen not yet shown stay cheap; the text is kept for
// Build to apply.
void RegistrationScreen::RefreshUnsavedMarker()
{
    m_markerText = m_session.unsavedEdits ? QStringLiteral("*") : QString();
    if (m_built)
        m_unsavedMarker->setText(m_markerText);
}

// Selects the cell's row and opens the panel for its column. A press on the header row or on
// column 0 changes nothing, and an open panel stays open.
void RegistrationScreen::PressCell(int row, int col, QPoint pos)
{
    Build();
    // The panel opens level with the press, down to 2000 twips; presses below that get the same
    // top, which leaves room for the panel beneath.
    const int top = std::min(pos.y(), TwipsToPixels(kPanelTopCap));
    if (row <= 0 || col <= 0)
        return;
    HideAllPanels();
    m_selected.row = row;
    m_selected.col = col;
    m_rowPicked = true;

    Grid& table = m_session.master.table;
    table.BeginUpdate();
    // All data cells go white before the row turns cyan, so the previous row loses its colour.
    // PutIcon writes to each row whose category cell is cyan, so two cyan rows would both get the
    // icon.
    PaintDataCells(m_session.master.table, kCellWhite);
    table.SetBackColor(row, 1, row, table.Cols() - 1, kCellCyan);
    // The icon cell stays white even in the selected row, which is why PutIcon tests the category
    // cell instead.
    PaintCell(m_session.master.table, row, kMasterColIcon, kCellWhite);
    table.EndUpdate();

    // Columns further right have no panel, yet their press has already selected and painted the
    // row. The test also keeps the cast to Panel below within the enum's values.
    if (col > kMasterColFrequency)
        return;
    // In twips, as the column measures are: a column at 1000 that is 2000 wide puts the panel at
    // 700 + 1000 + 2000 = 3700.
    const int left = kPanelLeftOffset + table.ColLeft(col) + table.ColWidth(col);
    OpenPanel(Panel(col), top, TwipsToPixels(left));
}

// Runs after a cell was typed into, when the text is already in the table. The edit counts as
// unsaved whatever the checks below find, and a refused date stays in the cell. The row becomes
// the selected one but is not painted cyan.
void RegistrationScreen::FinishTyping(int row, int col)
{
    Build();
    Grid& table = m_session.master.table;
    m_selected.row = row;
    m_rowPicked = true;
    m_session.unsavedEdits = true;
    if (col == kMasterColCategory || col == kMasterColName) {
        // What the field cannot hold is cut here, where the user sees it,
        // not silently at the save.
        const std::string text(table.Text(row, col));
        std::string fitted = FitToFieldWidth(text, kMasterTextFieldBytes);
        if (fitted != text)
            table.SetText(row, col, std::move(fitted));
        return;
    }
    if (col != kMasterColDate)
        return;
    const std::string date = NormalizeInput(table.Text(row, col));
    // The normalised form is written back before the check, so the user sees the text that was
    // judged.
    table.SetText(row, col, date);
    if (IsValidDate(date))
        return;
    // The cell stays red through the box and the pause after it, so the user can find the date
    // that was refused.
    PaintCell(m_session.master.table, row, col, kCellRed);
    ShowBox(SetMessageLines(m_session.messageLines, {kDateRefused}), BoxIcon::None, BoxButtons::Ok);
    Pause(kFlashSeconds);
    PaintCell(m_session.master.table, row, col, kCellWhite);
}

void RegistrationScreen::JumpToBlankRows()
{
    Grid& table = m_session.master.table;
    // Rows() counts the header, so with 30 rows the top becomes 24 and rows 24 to 29 follow. With
    // five blank rows at the end, that is the last filled row and the blanks. Small tables are
    // left where they are.
    if (table.Rows() > kScrollingRows)
        table.SetTopRow(table.Rows() - 6);
}

void RegistrationScreen::BringRowIntoView(int row)
{
    Grid& table = m_session.master.table;
    // BottomRow() itself counts as out of view. With a top of 5 and a bottom of 15, row 14 leaves
    // the table alone, while row 15 becomes the new top row.
    if (row < table.TopRow() || row >= table.BottomRow())
        table.SetTopRow(row);
}

void RegistrationScreen::ToggleHelpText()
{
    Build();
    // isVisible() is also false while the screen itself is hidden, so a call then ends in
    // ShowPalette.
    if (m_palette->isVisible()) {
        m_palette->hide();
        m_paletteCaption->hide();
        // Placed at each showing, so the help follows wherever the palette stands now.
        m_helpText->move(m_palette->pos());
        m_helpText->show();
        m_helpText->raise();
    } else {
        ShowPalette();
    }
}

void RegistrationScreen::ShowPalette()
{
    Build();
    m_helpText->hide();
    m_palette->show();
    m_paletteCaption->show();
}

// Goes by the cyan that PressCell paints, not by m_selected. When no row is cyan, for instance
// before the first press, nothing is written and nothing is marked unsaved.
void RegistrationScreen::PutIcon(int n)
{
    Grid& table = m_session.master.table;
    for (int r = 1; r < table.Rows(); ++r) {
        if (table.Style(r, kMasterColCategory).back != kCellCyan)
            continue;
        ShowIconOnRow(table, r, n);
        m_session.unsavedEdits = true;
        // Scrolls down to a row below the view and keeps one row above it: row 20 with a bottom
        // row of 15 sets the top to 19. A row above the view is not scrolled to.
        if (r > table.BottomRow() && table.Rows() > kScrollingRows)
            table.SetTopRow(r - 1);
    }
}

} // namespace memoran
