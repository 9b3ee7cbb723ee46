/*
 * Runs the date-range transfer: it reads two typed dates, gathers the matching records, shows them
 * in a grid owned elsewhere and saves the same table as a workbook. Open fills the boxes with a
 * default range, and both it and ChooseLayout lay out an empty table for the current layout.
 * StartTransfer then does the whole job in one pass, stopping at the first failure. The chosen
 * layout is shared state: it decides how the table is built, how the grid is laid out and which
 * path is written. Hover and clicks reach the panel through one event filter, which turns pointer
 * moves into signals for the surrounding screen.
 */
#include "screens/tools/transfer_panel.h"

#include "core/clock.h"
#include "core/grid.h"
#include "export/workbook_writer.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/pause.h"
#include "ui/pressable.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/shell.h"
#include "ui/twips.h"
#include "ui/workbook_offer.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <vector>

namespace memoran {

namespace {

const QColor kPanelColour(177, 206, 222);
const QColor kButtonColour(255, 255, 255);
const QColor kBoxColour(255, 255, 255);
const QColor kRefusedColour(255, 0, 0);

constexpr QRect kPromptRect = TwipsRect(120, 120, 3400, 270);
constexpr QRect kStartBoxRect = TwipsRect(120, 450, 1335, 330);
constexpr QRect kTildeRect = TwipsRect(1455, 480, 345, 270);
constexpr QRect kEndBoxRect = TwipsRect(1800, 450, 1335, 330);
constexpr QRect kBloodPressureRect = TwipsRect(120, 870, 1600, 255);
constexpr QRect kEventListRect = TwipsRect(120, 1110, 1600, 255);
constexpr QRect kStartButtonRect = TwipsRect(1920, 930, 1335, 420);

const char kPrompt[] = "転送する日付範囲を入力してください。";
const char kTilde[] = "～";
const char kBloodPressureCaption[] = "血圧記録";
const char kEventListCaption[] = "イベント一覧";
const char kStartCaption[] = "転送開始";
const char kRangeHint[]
    = "デフォルトで1/1～12/31 の範囲に設定されます。12月は翌年の日付になります。"
      "範囲は自由に変更出来ます。";
const char kInvalidDate[] = "不適切な日付です。";

// How much longer a refused box stays red once the message box has returned.
constexpr double kRefusalSeconds = 0.2;

const char kBuildLocation[] = "エクセル出力 :  1410  ";
const char kSaveLocation[] = "Sub CopyFile :  ４142   ";

QLineEdit* MakeRangeBox(const QRect& rect, const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(rect);
    box->setAlignment(Qt::AlignCenter);
    // Without tracking, Qt sends moves only while a button is held, and the hint in eventFilter
    // would not appear on plain hover.
    box->setMouseTracking(true);
    SetBoxColour(box, kBoxColour);
    return box;
}

QRadioButton* MakeOption(const char* caption, const QRect& rect, const char* name, QWidget* parent)
{
    auto* option = new QRadioButton(QString::fromUtf8(caption), parent);
    option->setObjectName(QString::fromLatin1(name));
    option->setAccessibleName(option->text());
    option->setGeometry(rect);
    return option;
}

} // namespace

// The session is held by reference and the grid by plain pointer, so both must outlive the panel.
// The child widgets belong to the panel through Qt's parent link.
TransferPanel::TransferPanel(Session& session, Grid* table, QWidget* parent)
    : QFrame(parent)
    , m_session(session)
    , m_table(table)
{
    setObjectName(QStringLiteral("TransferPanel"));
    setFrameShape(QFrame::Box);
    FillBackground(this, kPanelColour);
    setMouseTracking(true);
    // The panel filters its own events too, so a move over its bare surface arrives in eventFilter
    // with `watched == this`.
    installEventFilter(this);

    auto* prompt = new QLabel(QString::fromUtf8(kPrompt), this);
    prompt->setGeometry(kPromptRect);
    m_startBox = MakeRangeBox(kStartBoxRect, "TransferStartBox", this);
    auto* tilde = new QLabel(QString::fromUtf8(kTilde), this);
    tilde->setGeometry(kTildeRect);
    tilde->setAlignment(Qt::AlignCenter);
    m_endBox = MakeRangeBox(kEndBoxRect, "TransferEndBox", this);
    for (QLineEdit* box : {m_startBox, m_endBox})
        box->installEventFilter(this);

    m_bloodPressureOption
        = MakeOption(kBloodPressureCaption, kBloodPressureRect, "BloodPressureOption", this);
    m_eventListOption = MakeOption(kEventListCaption, kEventListRect, "EventListOption", this);
    // Matches the initial value of m_layout. Both buttons share this parent, so Qt makes them
    // exclusive and checking one unchecks the other.
    m_bloodPressureOption->setChecked(true);
    // `clicked` comes from the user and not from setChecked, so the setChecked call in
    // ChooseLayout does not call it again.
    connect(m_bloodPressureOption, &QRadioButton::clicked, this,
        [this] { ChooseLayout(TransferLayout::BloodPressure); });
    connect(m_eventListOption, &QRadioButton::clicked, this,
        [this] { ChooseLayout(TransferLayout::EventList); });

    m_startButton = new QLabel(QString::fromUtf8(kStartCaption), this);
    m_startButton->setObjectName(QStringLiteral("TransferStartButton"));
    MarkPressable(m_startButton, m_startButton->text());
    m_startButton->setGeometry(kStartButtonRect);
    m_startButton->setAlignment(Qt::AlignCenter);
    m_startButton->setFrameShape(QFrame::Box);
    m_startButton->setMouseTracking(true);
    FillBackground(m_startButton, kButtonColour);
    m_startButton->installEventFilter(this);
}

void TransferPanel::Open()
{
    const TransferRange range = DefaultTransferRange(Today());
    m_startBox->setText(ToQString(FormatDate(range.start)));
    m_endBox->setText(ToQString(FormatDate(range.end)));
    LayOutEmptyTable();
}

// The layout is stored first because LayOutEmptyTable reads it. Checking the button matters when
// the call comes from code rather than from a click, and changes nothing otherwise.
void TransferPanel::ChooseLayout(TransferLayout layout)
{
    m_layout = layout;
    (layout == TransferLayout::BloodPressure ? m_bloodPressureOption : m_eventListOption)
        ->setChecked(true);
    LayOutEmptyTable();
}

void TransferPanel::LayOutEmptyTable()
{
    // As many rows as the database had when last read: the table looks the
    // size its content will be.
    LayOutTransferTable(m_layout, int(m_session.anniversaries.dbCount), m_table);
    emit tableLaidOut(m_layout);
}

// The red goes on before the message so both are seen together, and the normal colour returns only
// after the pause.
void TransferPanel::RefuseDate(QLineEdit* box)
{
    SetBoxColour(box, kRefusedColour);
    ShowBox(kInvalidDate, BoxIcon::None, BoxButtons::Ok);
    Pause(kRefusalSeconds);
    SetBoxColour(box, kBoxColour);
}

// The order decides what a failure leaves behind. A refused date or a failed read returns before
// the grid is touched, while a failed save comes after the grid was filled, so the rows stay on
// screen without a new workbook being offered.
void TransferPanel::StartTransfer()
{
    const TypedRange typed
        = ReadTypedRange(m_startBox->text().toStdString(), m_endBox->text().toStdString());
    if (typed.fault != TypedRange::Fault::None) {
        // Any fault other than Start is shown on the end box.
        RefuseDate(typed.fault == TypedRange::Fault::Start ? m_startBox : m_endBox);
        return;
    }
    const TransferRange& range = typed.range;
    // The boxes take the range back in FormatDate's form, so they show exactly the dates used for
    // the read below.
    m_startBox->setText(ToQString(FormatDate(range.start)));
    m_endBox->setText(ToQString(FormatDate(range.end)));

    std::vector<AnniversaryEntry> entries;
    if (const IoResult read = ReadTransferEntries(DbFilePath(m_session.folder), range, &entries);
        !read.ok()) {
        ShowErrorBox(kBuildLocation, read);
        return;
    }
    // Built once and used for both the grid and the workbook, so the two hold the same rows.
    const ExportTable table = m_layout == TransferLayout::BloodPressure
        ? BuildBloodPressureTable(entries, range)
        : BuildEventListTable(entries, range);
    ShowTransferTable(m_layout, table, m_table);

    const std::string path = TransferPath(m_session.folder, m_layout);
    if (const IoResult saved = SaveTableAsWorkbook(path, table, kTransferSheetName); !saved.ok()) {
        ShowErrorBox(kSaveLocation, saved);
        return;
    }
    // The file is saved either way; a desktop that could not open it is said.
    const WorkbookOffer offer = OfferToOpenWorkbook(
        path, WorkbookOfferLines(TransferFileName(m_layout)), m_session.messageLines);
    // Declining the offer is no failure; only an accepted offer whose opening failed is reported.
    if (offer.accepted && !offer.Opened())
        ShowShellFailure(path, offer.shellResult);
}

// Returning true ends the event here, and false passes it on to the watched widget. Moves are
// dealt with first and so do not reach the click tracker, which sees the start button's other
// events.
bool TransferPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == this)
            emit hoverReset();
        else if (watched == m_startBox || watched == m_endBox)
            emit hintRequested(QString::fromUtf8(kRangeHint));
        else if (watched == m_startButton) {
            SetBold(m_startButton, true);
            // Left to the label, the move would reach the panel and end the hover again.
            event->accept();
            return true;
        }
        // The boxes still need their own moves, for instance to select text by dragging.
        return false;
    }
    if (watched == m_startButton) {
        bool clicked = false;
        // False means the tracker has no use for the event, so the label gets it. An event can be
        // used without completing a click, hence the separate `clicked` flag.
        if (!m_clicks.Handle(m_startButton, event, &clicked))
            return false;
        // Runs the whole transfer inside the event filter, so this event is not finished until
        // StartTransfer returns.
        if (clicked)
            StartTransfer();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace memoran
