/*
 * Writes the occasions of a date range, and the holidays if ticked, as calendar files in the data
 * folder. Opening the panel proposes a range; starting the export reads both date boxes, loads the
 * saved master into a table of its own, composes and writes the files, and then offers to open the
 * occasions file. The start button is painted as busy from the moment the range is accepted, and
 * each way out after that restores its colour first. Hints and clicks come through the event
 * filter.
 */
#include "screens/tools/calendar_file_export.h"

#include "core/atomic_writer.h"
#include "core/dates.h"
#include "core/clock.h"
#include "core/text.h"
#include "export/ics_export.h"
#include "store/master_file.h"
#include "store/registration_key_file.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/pause.h"
#include "ui/pressable.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/twips.h"
#include "ui/workbook_offer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace memoran {

namespace {

const char kPanelCaption[] = "カレンダー書き出し";
const QColor kPanelColour(177, 206, 222);
const QColor kButtonColour(255, 255, 255);
const QColor kBusyColour(0, 255, 255);
const QColor kRefusedColour(255, 0, 0);
const QColor kBoxWhite(255, 255, 255);

constexpr QRect kPromptRect = TwipsRect(240, 300, 4400, 255);
constexpr QRect kStartBoxRect = TwipsRect(240, 630, 1335, 330);
// Sits between the boxes with 45 twips to either side: the start box ends at 240 + 1335 = 1575,
// the dash runs from 1620 to 1950, and the end box starts at 1995.
constexpr QRect kDashRect = TwipsRect(1620, 630, 330, 330);
constexpr QRect kEndBoxRect = TwipsRect(1995, 630, 1335, 330);
constexpr QRect kStartButtonRect = TwipsRect(3480, 600, 1215, 390);
constexpr QRect kHolidayBoxRect = TwipsRect(240, 1110, 4400, 300);

const char kPrompt[] = "書き出す日付範囲を入力してください。";
const char kDash[] = "～";
const char kHolidayCaption[] = "祝日も書き出す (◆祝日カレンダー.ics)";
const char kStartCaption[] = "書き出し開始";
const char kRangeHint[] = "今日から1年先までが最初の範囲です。範囲は自由に変更出来ます。";
const char kStartHint[] = "範囲の記念日を ◆記念日カレンダー.ics に書き出します。"
                          "スマートフォンや共有カレンダーに取り込めます。";
const char kHolidayHint[] = "範囲の祝日を別のファイル ◆祝日カレンダー.ics に書き出します。";

const char kBadDate[] = "不適切な日付です。";
constexpr double kFlashSeconds = 0.2;
constexpr double kBusySeconds = 0.2;
const char kLocation[] = "カレンダー書き出し";
const char kOpenFailed[] = " を開けませんでした。カレンダーアプリを確認してください。";

// Base is the palette role behind a line edit's text; the other roles keep their colours because a
// copy of the box's own palette is changed.
void PaintBox(QLineEdit* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

// With "a.ics" and 12 this gives "a.ics として保存しました。(12件)".
std::string SavedLine(const char* fileName, int events)
{
    return std::string(fileName) + " として保存しました。(" + std::to_string(events) + "件)";
}

} // namespace

CalendarExportPanel::CalendarExportPanel(Session& session, QWidget* parent)
    : QGroupBox(QString::fromUtf8(kPanelCaption), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("CalendarExportPanel"));
    setGeometry(0, 0, TwipsToPixels(4935), TwipsToPixels(1650));
    SetPanelLook(this, kPanelColour);
    setMouseTracking(true);
    installEventFilter(this);

    auto* prompt = new QLabel(QString::fromUtf8(kPrompt), this);
    prompt->setGeometry(kPromptRect);
    auto* dash = new QLabel(QString::fromUtf8(kDash), this);
    dash->setGeometry(kDashRect);
    dash->setAlignment(Qt::AlignCenter);

    const auto makeBox = [this](const QRect& rect, const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(rect);
        box->setAlignment(Qt::AlignCenter);
        box->setMouseTracking(true);
        box->installEventFilter(this);
        return box;
    };
    m_startBox = makeBox(kStartBoxRect, "CalendarStartBox");
    m_startBox->setAccessibleName(QStringLiteral("書き出す範囲の最初の日"));
    m_endBox = makeBox(kEndBoxRect, "CalendarEndBox");
    m_endBox->setAccessibleName(QStringLiteral("書き出す範囲の最後の日"));

    m_holidayBox = new QCheckBox(QString::fromUtf8(kHolidayCaption), this);
    m_holidayBox->setObjectName(QStringLiteral("CalendarHolidayBox"));
    m_holidayBox->setGeometry(kHolidayBoxRect);
    m_holidayBox->setAccessibleName(m_holidayBox->text());
    // Set at construction and not in Open(), so the user's choice outlasts closing and reopening
    // the panel, while the range starts afresh.
    m_holidayBox->setChecked(true);
    m_holidayBox->setMouseTracking(true);
    m_holidayBox->installEventFilter(this);

    m_startButton = new QLabel(QString::fromUtf8(kStartCaption), this);
    m_startButton->setObjectName(QStringLiteral("CalendarStartButton"));
    m_startButton->setGeometry(kStartButtonRect);
    m_startButton->setAlignment(Qt::AlignCenter);
    m_startButton->setFrameShape(QFrame::Box);
    MarkPressable(m_startButton, m_startButton->text());
    FillBackground(m_startButton, kButtonColour);
    m_startButton->setMouseTracking(true);
    m_startButton->installEventFilter(this);
    hide();
}

void CalendarExportPanel::Open()
{
    const CalendarRange range = DefaultCalendarRange(Today());
    m_startBox->setText(ToQString(FormatDate(range.first)));
    m_endBox->setText(ToQString(FormatDate(range.last)));
    for (QLineEdit* box : {m_startBox, m_endBox})
        PaintBox(box, kBoxWhite);
    raise();
    show();
}

// Moves are handled first, for the hints; whatever is not settled there goes to the click tracking
// if it belongs to the button, and otherwise to the base class.
bool CalendarExportPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        const char* hint = nullptr;
        if (watched == this)
            emit hoverReset();
        else if (watched == m_startBox || watched == m_endBox)
            hint = kRangeHint;
        else if (watched == m_holidayBox)
            hint = kHolidayHint;
        else if (watched == m_startButton)
            hint = kStartHint;
        if (hint != nullptr) {
            emit hintRequested(QString::fromUtf8(hint));
            if (watched == m_startButton)
                SetBold(m_startButton, true);
            // Left to the panel, the move would end this hover at once.
            if (!(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
                event->accept();
                return watched == m_startButton;
            }
        }
    }
    if (watched == m_startButton) {
        bool clicked = false;
        if (m_clicks.Handle(m_startButton, event, &clicked)) {
            if (clicked)
                StartExport();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

// Leaves *date untouched on refusal. The box's text is not rewritten here: StartExport does that
// once both dates are known to be good.
bool CalendarExportPanel::ReadDateBox(QLineEdit* box, std::string* date)
{
    const std::string text = NormalizeInput(box->text().toStdString());
    if (!IsValidDate(text)) {
        // Painted before the message, so the red box can be seen behind it and for 0.2 seconds
        // after it is closed.
        PaintBox(box, kRefusedColour);
        ShowBox(kBadDate, BoxIcon::None, BoxButtons::Ok);
        Pause(kFlashSeconds);
        PaintBox(box, kBoxWhite);
        return false;
    }
    *date = NormalizeDateText(text);
    return true;
}

void CalendarExportPanel::StartExport()
{
    std::string first;
    std::string last;
    // The || stops at the first bad date, so two bad boxes give one message, for the start box.
    if (!ReadDateBox(m_startBox, &first) || !ReadDateBox(m_endBox, &last))
        return;
    // Comparing texts orders the dates because "yyyy/mm/dd" puts the year first at fixed width:
    // "2031/12/31" sorts before "2032/01/01". A range typed backwards is turned round, not
    // refused.
    if (first > last)
        std::swap(first, last);
    // Written back after the swap, so the boxes show the range that is really used.
    m_startBox->setText(ToQString(first));
    m_endBox->setText(ToQString(last));
    // The results are dereferenced unchecked, which rests on both texts having passed IsValidDate
    // in ReadDateBox.
    const CalendarRange range {*ParseDate(first), *ParseDate(last)};

    // Read before the busy colour goes on, as done() puts this colour back.
    const QColor colour = m_startButton->palette().color(QPalette::Window);
    FillBackground(m_startButton, kBusyColour);
    // The pause keeps the busy colour visible for at least 0.2 seconds, however quickly the files
    // are written. A new return below needs this call before it, or the button stays in the busy
    // colour.
    const auto done = [&] {
        Pause(kBusySeconds);
        FillBackground(m_startButton, colour);
    };

    // The saved registrations, as the database was generated from them: edits
    // not yet saved on the registration screen do not go out.
    MasterData master;
    // Loaded into the local table, so m_session.master and the edits in it are left alone.
    IoResult io = LoadMasterTable(MasterFilePath(m_session.folder), &master);
    if (!io.ok()) {
        done();
        ShowErrorBox(kLocation, io);
        return;
    }
    // Taken once, so both files carry the same time.
    const std::time_t stamp = std::time(nullptr);
    // The UIDs the calendar server gets too: a renamed registration keeps its events.
    const std::vector<std::string> keys
        = KeysOfLoadedMaster(m_session.folder.state, master.table, master.onDiskBytes);
    const CalendarFile occasions = ComposeOccasionCalendar(master.table, keys, range, stamp);
    const std::string path = OccasionCalendarPath(m_session.folder);
    io = WriteFileAtomic(path, occasions.bytes);
    if (!io.ok()) {
        done();
        ShowErrorBox(kLocation, io);
        return;
    }
    std::vector<std::string> lines {
        "カレンダーへの書き出しは完了しました。",
        SavedLine(kOccasionCalendarFileName, occasions.eventCount),
    };
    // The occasions file is already written at this point; a failure here leaves it in place and
    // ends without the offer to open it.
    if (m_holidayBox->isChecked()) {
        const CalendarFile holidays = ComposeHolidayCalendar(range, stamp);
        io = WriteFileAtomic(HolidayCalendarPath(m_session.folder), holidays.bytes);
        if (!io.ok()) {
            done();
            ShowErrorBox(kLocation, io);
            return;
        }
        lines.push_back(SavedLine(kHolidayCalendarFileName, holidays.eventCount));
    }
    done();
    for (const char* line :
        {"記念日のファイルを開きますか?", "カレンダーアプリが必要です。", "実行しますか?"})
        lines.emplace_back(line);
    // The question has five lines, or six when the holidays were written too; the file offered is
    // the occasions one in both cases.
    const WorkbookOffer offer = OfferToOpenWorkbook(path, lines, m_session.messageLines);
    // A declined offer ends quietly; the box is for an accepted one whose file did not open.
    if (offer.accepted && !offer.Opened())
        ShowBox(path + kOpenFailed, BoxIcon::Exclamation, BoxButtons::Ok);
}

} // namespace memoran
