/*
 * Draws the month calendar screen: a top bar for changing and printing the month, a grid of day
 * cells with labels, icons and frames laid over it, and a panel listing the month's entries. The
 * session's shownMonth is the shared state: ShowYearMonth writes it, and the refill, the list and
 * the PDF export read it back. LayOutCalendar has to come before a month is filled, because
 * filling uses its day cell map and grid sizes. Input on the tracked controls arrives through
 * eventFilter, presses on the grid itself through the view's signal.
 */
#include "screens/calendar/calendar_screen.h"

#include "screens/calendar/frame_shape.h"
#include "screens/calendar/month_list_panel.h"
#include "screens/calendar/month_pdf.h"

#include "calc/calendar_layout.h"
#include "calc/japanese_era.h"
#include "calc/month_fill.h"
#include "calc/rokuyo.h"
#include "core/clock.h"
#include "core/dates.h"
#include "ui/banner.h"
#include "ui/mouse.h"
#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "ui/pause.h"
#include "ui/picture_store.h"
#include "ui/pressable.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/twips.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolTip>

#include <cmath>

namespace memoran {

namespace {

const QColor kBackgroundColour(242, 205, 99);
constexpr QRect kBackgroundRect = TwipsRect(0, 0, 13935, 12375);

// The plate holds two buttons side by side; each label is centred on its half.
constexpr QRect kTodayPlateRect = TwipsRect(120, 150, 1680, 400);
// The halves meet without a gap: 120 + 840 = 960 starts the second, and 960 + 840 = 1800 is the
// plate's right edge, 120 + 1680.
constexpr QRect kTodayButtonRects[2]
    = {TwipsRect(120, 150, 840, 400), TwipsRect(960, 150, 840, 400)};
const char* const kTodayButtonTexts[2] = {"本年", "今月"};
const char* const kTodayButtonNames[2] = {"ThisYearButton", "ThisMonthButton"};
constexpr double kTodayButtonPoints = 11.25;

constexpr int kArrowTop = 210;
constexpr int kArrowSize = 270;
// In the order of the arrow number k, which is 1-based while this array is not: 1 and 2 step the
// year, 3 and 4 the month; odd ones go back, even ones forward. StepMonth, BuildTopBar and the
// hint and name tables rely on this order.
constexpr int kArrowLefts[CalendarScreen::kArrowCount] = {1920, 3480, 3960, 4950};
// These are picture numbers for PictureStore::Picture, not arrow numbers: arrows 1 and 3 share the
// back pictures, arrows 2 and 4 the forward ones.
constexpr int kBackArrow = 1;
constexpr int kForwardArrow = 2;
constexpr int kBackArrowPressed = 3;
constexpr int kForwardArrowPressed = 4;
constexpr double kPressSeconds = 0.2;

constexpr int kCaptionTop = 120;
constexpr int kCaptionLefts[2] = {2280, 4230};
const char* const kUnitTexts[2] = {"年", "月"};
const char* const kCaptionNames[2] = {"YearCaption", "MonthCaption"};
const char* const kUnitNames[2] = {"YearUnit", "MonthUnit"};
const QColor kCaptionGrey(128, 128, 128);
constexpr double kCaptionPoints = 15.75;
constexpr double kUnitPoints = 12;
// The Japanese era of the shown month, past the month's forward arrow: the
// room between the year and its arrow holds the digits only.
constexpr int kEraCaptionLeft = 5400;
const char kEraCaptionHint[] = "カレンダーの年を和暦で表示しています。";

const char kShowListCaption[] = "本月のデータを表示する";
// Lies inside kShowListBoxRect with 75 twips free at the left and right and 60 above and below;
// moving one means moving the other.
constexpr QRect kShowListButtonRect = TwipsRect(11280, 210, 2175, 225);
// The white box behind the show-list button, a little larger so that the text has a margin.
constexpr QRect kShowListBoxRect = TwipsRect(11205, 150, 2325, 345);
const QColor kBoxWhite(255, 255, 255);
// In the top bar's free space, left of the show-list button.
const char kPrintCaption[] = "印刷用PDF";
constexpr QRect kPrintButtonRect = TwipsRect(9480, 150, 1560, 345);
const char kPrintHint[] = "表示している月を印刷用のPDF(A4横)に書き出します。"
                          "ファイル名は　◆カレンダー_年月.pdf　です。";

constexpr int kGridLeft = 120;
constexpr int kGridTop = 555;
constexpr double kHolidayPoints = 8;
const QColor kHolidayColour(255, 0, 0);
constexpr double kRokuyoPoints = 7;

constexpr QRect kBannerRect = TwipsRect(1560, 2640, 7875, 465);
const char kNoDataBanner[] = "データが登録されていません。";
constexpr double kNoDataSeconds = 2;
const char kNoEntriesBanner[] = "本月の記念日は登録されていません。";
constexpr double kNoEntriesSeconds = 0.6;

const char* const kArrowHints[CalendarScreen::kArrowCount] = {
    "年度を少なくします。",
    "次年度に切りかえます。",
    "前月に切りかえます。",
    "来月に切りかえます。",
};
// The arrows show no caption: a screen reader announces these names, and
// the hint as the description.
const char* const kArrowNames[CalendarScreen::kArrowCount] = {"前年度", "次年度", "前月", "来月"};
const char* const kCaptionHints[2] = {
    "カレンダーの年を表示しています。",
    "カレンダーの月を表示しています。",
};
const char* const kTodayButtonHints[2] = {
    "本年に表示を切りかえます。月の変更はありません。",
    "年月をリセットして今月に切りかえます。",
};
const char kShowListHint[] = "現在表示されているカレンダーの記念日、イベントを表示します。";
// An empty text rather than a null pointer: OnHover still emits hintRequested for it, whereas a
// null hint emits nothing.
const char kNoHint[] = "";

// Rounds the layout's fractional twips to whole ones before the pixel conversion, so labels, icons
// and frames all go through TwipsRect like the fixed controls.
QRect ToPixels(const struct GridRect& r)
{
    return TwipsRect(int(std::lround(r.left)), int(std::lround(r.top)), int(std::lround(r.width)),
        int(std::lround(r.height)));
}

// The line with its end cut off and "…" put in its place where it is wider
// than the width; the marks of further occasions stay, as they say how many
// more the day has.
std::string ElideLine(const std::string& line, const QFontMetrics& metrics, int width)
{
    const QString text = ToQString(line);
    // A line that fits is returned untouched, marks included.
    if (metrics.horizontalAdvance(text) <= width)
        return line;
    // The marks are taken to be the tail of the line: as many bytes as they have are cut from its
    // end to get the head.
    const std::string_view marksPart = MoreEntriesMarks(line);
    const QString marks = ToQString(marksPart);
    const QString head = ToQString(line.substr(0, line.size() - marksPart.size()));
    // With a width of 100 and marks 20 wide, the head is elided to 80 and the marks are appended
    // again, so the result stays within 100.
    const int room = width - metrics.horizontalAdvance(marks);
    QString shown = metrics.elidedText(head, Qt::ElideRight, room);
    // Too narrow for any of the text beside the marks: the line as a whole.
    if (marks.isEmpty() || shown.isEmpty() || shown == QStringLiteral("…"))
        shown = metrics.elidedText(text, Qt::ElideRight, width);
    else
        shown += marks;
    return shown.toStdString();
}

// The neighbouring months' days show neither number nor 六曜.
bool ShowsRokuyo(const DayCellFill& cell)
{
    // The one test shared by ElideEventLines and ShowRokuyo, so room is kept free on the second
    // line exactly where a label appears. It also guards the dereference of the optional kyureki.
    return cell.kyureki.has_value() && !cell.dayText.empty();
}

QLabel* MakeLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// Creation order matters, as Qt stacks later siblings above earlier ones: the background comes
// first, then the grid, the list panel and the banner. BuildTopBar parents its controls to
// m_background, which therefore already exists in the initializer list.
CalendarScreen::CalendarScreen(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_background(new QWidget(this))
{
    setObjectName(QStringLiteral("CalendarScreen"));
    setFont(MakeFont(kMeiryoUi, 9));
    FillBackground(this, kBackgroundColour);
    m_background->setObjectName(QStringLiteral("Background"));
    m_background->setGeometry(kBackgroundRect);
    FillBackground(m_background, kBackgroundColour);

    BuildTopBar();
    BuildCalendar();
    m_monthListPanel = new MonthListPanel(this);

    m_banner = MakeBanner(this, kBannerRect, kMsPGothic);

    TrackHover(this, kNoHint, Emphasis::None);
    TrackHover(m_background, kNoHint, Emphasis::AllNormal);
}

// Deleting the view also deletes the day labels, icons and frames, which are children of its
// viewport. A deleted child leaves its parent's list, so the QWidget destructor does not delete
// the view a second time.
CalendarScreen::~CalendarScreen()
{
    // The view lets go of its Grid before the Grid, a member of this screen,
    // goes.
    delete m_calendarView;
}

void CalendarScreen::BuildTopBar()
{
    m_todayPlate = MakeLabel(QStringLiteral("TodayPlate"), m_background);
    m_todayPlate->setGeometry(kTodayPlateRect);
    m_todayPlate->setPixmap(
        PictureStore::NamedPicture(PictureStore::Named::TodayPlate, m_todayPlate->size()));

    for (int i = 0; i < 2; ++i) {
        QLabel* button = MakeLabel(QString::fromLatin1(kTodayButtonNames[i]), m_background);
        button->setText(QString::fromUtf8(kTodayButtonTexts[i]));
        button->setGeometry(kTodayButtonRects[i]);
        button->setAlignment(Qt::AlignCenter);
        button->setFont(MakeFont(kMeiryoUi, kTodayButtonPoints));
        m_todayButtons[i] = button;
        MarkPressable(button, button->text());
        TrackHover(button, kTodayButtonHints[i], i == 0 ? Emphasis::ThisYear : Emphasis::ThisMonth);
    }

    // k runs from 1 to match StepMonth and the pictures' odd and even rule; the arrays are reached
    // with k - 1.
    for (int k = 1; k <= kArrowCount; ++k) {
        QLabel* arrow = MakeLabel(QStringLiteral("Arrow%1").arg(k), m_background);
        arrow->setGeometry(TwipsRect(kArrowLefts[k - 1], kArrowTop, kArrowSize, kArrowSize));
        m_arrows[k - 1] = arrow;
        MarkPressable(arrow, QString::fromUtf8(kArrowNames[k - 1]));
        arrow->setAccessibleDescription(QString::fromUtf8(kArrowHints[k - 1]));
        SetArrowPicture(k, k % 2 == 1 ? kBackArrow : kForwardArrow);
        // Emphasis::None leaves bold captions as they are while the pointer crosses an arrow; they
        // go back to normal over the background or the grid.
        TrackHover(arrow, kArrowHints[k - 1], Emphasis::None);
    }

    for (int i = 0; i < 2; ++i) {
        QLabel* caption = MakeLabel(QString::fromLatin1(kCaptionNames[i]), m_background);
        caption->setFont(MakeFont(kMeiryoUi, kCaptionPoints, true));
        SetTextColour(caption, kCaptionGrey);
        caption->move(TwipsPoint(kCaptionLefts[i], kCaptionTop));
        m_captions[i] = caption;
        TrackHover(caption, kCaptionHints[i], Emphasis::None);

        QLabel* unit = MakeLabel(QString::fromLatin1(kUnitNames[i]), m_background);
        unit->setText(QString::fromUtf8(kUnitTexts[i]));
        unit->setFont(MakeFont(kMeiryoUi, kUnitPoints, true));
        SetTextColour(unit, kCaptionGrey);
        m_units[i] = unit;
    }
    m_eraCaption = MakeLabel(QStringLiteral("EraCaption"), m_background);
    m_eraCaption->setFont(MakeFont(kMeiryoUi, kUnitPoints, true));
    SetTextColour(m_eraCaption, kCaptionGrey);
    TrackHover(m_eraCaption, kEraCaptionHint, Emphasis::None);
    // Gives the still empty captions a first position; ShowYearMonth places the units again
    // whenever the digits, and so their width, change.
    PlaceUnitLabels();

    m_showListBox = MakeLabel(QStringLiteral("ShowListBox"), m_background);
    m_showListBox->setGeometry(kShowListBoxRect);
    FillBackground(m_showListBox, kBoxWhite);

    m_showListButton = new QLineEdit(QString::fromUtf8(kShowListCaption), m_background);
    m_showListButton->setObjectName(QStringLiteral("ShowListButton"));
    MarkPressable(m_showListButton, QString::fromUtf8(kShowListCaption));
    m_showListButton->setGeometry(kShowListButtonRect);
    m_showListButton->setReadOnly(true);
    m_showListButton->setFrame(false);
    m_showListButton->setAlignment(Qt::AlignCenter);
    m_showListButton->setCursor(Qt::ArrowCursor);
    m_showListButton->setTextMargins(0, 0, 0, 0);
    // A button to the user: no caret, no selection, no menu.
    m_showListButton->setFocusPolicy(Qt::NoFocus);
    m_showListButton->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette showListPalette = m_showListButton->palette();
    // A line edit paints its field with the palette's Base colour, so this makes it blend into the
    // white box behind it.
    showListPalette.setColor(QPalette::Base, kBoxWhite);
    m_showListButton->setPalette(showListPalette);
    // Besides the hint, this installs the event filter, without which a press on the read-only
    // field would never reach ShowMonthList.
    TrackHover(m_showListButton, kShowListHint, Emphasis::ShowList);

    m_printButton = MakeLabel(QStringLiteral("PrintPdfButton"), m_background);
    m_printButton->setText(QString::fromUtf8(kPrintCaption));
    m_printButton->setGeometry(kPrintButtonRect);
    m_printButton->setAlignment(Qt::AlignCenter);
    m_printButton->setFrameShape(QFrame::Box);
    MarkPressable(m_printButton, m_printButton->text());
    FillBackground(m_printButton, kBoxWhite);
    TrackHover(m_printButton, kPrintHint, Emphasis::PrintPdf);
}

// Creates the view and everything laid over its cells once; positions come later from
// LayOutCalendar. The overlays are children of the viewport and use its coordinates, and the
// frames are made last so that they stack above the labels and icons.
void CalendarScreen::BuildCalendar()
{
    // Hidden until the first fill has written a month.
    m_calendarGrid.SetVisible(false);
    m_calendarView = new GridView(&m_calendarGrid, this);
    m_calendarView->setObjectName(QStringLiteral("CalendarGrid"));
    m_calendarView->move(TwipsPoint(kGridLeft, kGridTop));
    m_calendarView->SetHeadersVisible(false);
    m_calendarView->SetScrollBars(false);
    m_calendarView->SetGridLines(false);
    m_calendarView->SetSelectionHighlight(false);
    // The position in the signal is ignored: OnCalendarPress asks the view for the row and column
    // of the mouse instead.
    connect(m_calendarView, &GridView::mousePressed, this,
        [this](Qt::MouseButton button, int, int, QPoint) { OnCalendarPress(button); });
    // Moves over the grid do what moves over the background do: clear the hint and take the bold
    // off the buttons.
    connect(m_calendarView, &GridView::mouseMoved, this, [this](int, int, QPoint) {
        OnHover({kNoHint, Emphasis::AllNormal});
    });

    QWidget* cells = m_calendarView->viewport();
    const QFont holidayFont = MakeFont(kMeiryoUi, kHolidayPoints);
    // Day cells are numbered from 1 and the per-day arrays are indexed with that number directly,
    // unlike the arrows' k - 1.
    for (int n = 1; n <= kDayCells; ++n) {
        QLabel* label = MakeLabel(QStringLiteral("HolidayLabel%1").arg(n), cells);
        label->setFont(holidayFont);
        SetTextColour(label, kHolidayColour);
        // Over the grid's cells a label would take the cells' text colour.
        label->setForegroundRole(QPalette::WindowText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The label covers part of its day cell and does not let the mouse through, so eventFilter
        // has to turn a press on it into SelectDay(n).
        label->installEventFilter(this);
        label->hide();
        m_holidayLabels[n] = label;
    }
    for (int n = 1; n <= kDayCells; ++n) {
        QLabel* image = MakeLabel(QStringLiteral("DayIcon%1").arg(n), cells);
        image->setScaledContents(true);
        // A press on a day's icon is a press on the day.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->hide();
        m_icons[n] = image;
    }
    const QFont rokuyoFont = MakeFont(kMeiryoUi, kRokuyoPoints);
    for (int n = 1; n <= kDayCells; ++n) {
        QLabel* label = MakeLabel(QStringLiteral("RokuyoLabel%1").arg(n), cells);
        label->setFont(rokuyoFont);
        label->setForegroundRole(QPalette::WindowText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The right margin equals the padding the grid gives its own text, so the label ends where
        // cell text would end.
        label->setContentsMargins(0, 0, GridView::kTextPadding, 0);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->hide();
        m_rokuyoLabels[n] = label;
    }
    // Tooltip requests over the labels come up to the cells as well.
    cells->installEventFilter(this);
    m_todayFrame = new FrameShape(ToQColor(kTodayFrameColor), kFrameBorderWidth, cells);
    m_todayFrame->setObjectName(QStringLiteral("TodayFrame"));
    m_todayFrame->hide();
    m_selectionFrame = new FrameShape(ToQColor(kSelectionFrameColor), kFrameBorderWidth, cells);
    m_selectionFrame->setObjectName(QStringLiteral("SelectionFrame"));
    m_selectionFrame->hide();
}

// Registers a widget for OnHover. Mouse tracking is needed because Qt otherwise sends moves only
// while a button is held. The hint is kept as a pointer, so it has to outlive the screen, as the
// constants here do.
void CalendarScreen::TrackHover(QWidget* widget, const char* hint, Emphasis emphasis)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    m_hovers[widget] = {hint, emphasis};
}

void CalendarScreen::OnHover(const Hover& hover)
{
    if (hover.hint != nullptr)
        emit hintRequested(QString::fromUtf8(hover.hint));
    switch (hover.emphasis) {
    case Emphasis::None:
        break;
    case Emphasis::ThisYear:
    case Emphasis::ThisMonth:
        // Both are set on each move, so going straight from one half of the plate to the other
        // never leaves two bold captions.
        SetBold(m_todayButtons[0], hover.emphasis == Emphasis::ThisYear);
        SetBold(m_todayButtons[1], hover.emphasis == Emphasis::ThisMonth);
        break;
    case Emphasis::ShowList:
        SetBold(m_showListButton, true);
        break;
    case Emphasis::PrintPdf:
        SetBold(m_printButton, true);
        break;
    case Emphasis::AllNormal:
        // The casts give the braced list a single element type, which the loop needs for widgets
        // of different classes. The panel's back button is included because its bold is also taken
        // off here.
        for (QWidget* widget : {static_cast<QWidget*>(m_todayButtons[0]),
                 static_cast<QWidget*>(m_todayButtons[1]), static_cast<QWidget*>(m_showListButton),
                 static_cast<QWidget*>(m_monthListPanel->BackButton()),
                 static_cast<QWidget*>(m_printButton)})
            SetBold(widget, false);
        break;
    }
}

// Handles events in a fixed order: hover moves, the day tooltip, the show-list field, presses on
// holiday labels, then the clickable labels. Returning true keeps the event from the watched
// widget; whatever matches nothing goes on to QWidget.
bool CalendarScreen::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Moves only: entering a control also "enters" its parents, which the
    // pointer need not have crossed.
    if (type == QEvent::MouseMove) {
        // A move over a registered widget ends here, so the branches below do not see it.
        if (auto found = m_hovers.find(watched); found != m_hovers.end()) {
            OnHover(found->second);
            // A move a control leaves unhandled would reach its parent, whose
            // hover would undo this one.
            event->accept();
            return true;
        }
    }

    if (type == QEvent::ToolTip && watched == m_calendarView->viewport())
        return ShowDayToolTip(event);

    if (watched == m_showListButton) {
        if (type == QEvent::MouseButtonPress) {
            ShowMonthList();
            return true;
        }
        // Nothing of a text box's own handling: no selecting by dragging.
        return type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease
            || (type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons());
    }
    if (IsPress(event)) {
        for (int n = 1; n <= kDayCells; ++n) {
            if (watched == m_holidayLabels[n]) {
                SelectDay(n);
                return true;
            }
        }
    }
    for (QWidget* clickable : m_arrows) {
        if (watched == clickable)
            return OnClick(clickable, event);
    }
    for (QWidget* clickable : m_todayButtons) {
        if (watched == clickable)
            return OnClick(clickable, event);
    }
    if (watched == m_printButton)
        return OnClick(m_printButton, event);
    return QWidget::eventFilter(watched, event);
}

// Feeds the event to m_clicks and acts only when that reports a completed click. False leaves the
// event to the widget; true without a click swallows it and runs no action.
bool CalendarScreen::OnClick(QWidget* widget, QEvent* event)
{
    bool clicked = false;
    if (!m_clicks.Handle(widget, event, &clicked))
        return false;
    if (!clicked)
        return true;
    for (int k = 1; k <= kArrowCount; ++k) {
        if (widget == m_arrows[k - 1])
            StepMonth(k);
    }
    if (widget == m_printButton)
        ExportShownMonthPdf();
    if (widget == m_todayButtons[0])
        JumpToThisYear();
    else if (widget == m_todayButtons[1])
        JumpToThisMonth();
    return true;
}

// Sets up the map and the grid first, since the overlay rectangles below are computed from them.
// It also wipes the previous month's texts, tooltips and frames, so a month has to be filled
// afterwards.
void CalendarScreen::LayOutCalendar()
{
    BuildDayCellMap(&m_session.dayCellMap);
    LayOutCalendarGrid(m_calendarGrid);
    const int width = CalendarGridWidth(m_calendarGrid);
    const int height = CalendarGridHeight(m_calendarGrid);
    m_calendarView->setGeometry(TwipsRect(kGridLeft, kGridTop, width, height));
    for (int n = 1; n <= kDayCells; ++n) {
        QLabel* label = m_holidayLabels[n];
        // Placed as for a day without an icon; RunMonthFill sets the rectangle again once it knows
        // whether the day has one.
        label->setGeometry(ToPixels(HolidayLabelRect(n, width, false)));
        label->clear();
        label->show();
        QLabel* image = m_icons[n];
        image->setGeometry(ToPixels(IconRect(n, width)));
        image->show();
        m_rokuyoLabels[n]->setGeometry(
            ToPixels(RokuyoRect(m_calendarGrid, m_session.dayCellMap[n])));
        m_rokuyoLabels[n]->clear();
        m_dayToolTips[n].clear();
    }
    m_todayFrame->hide();
    m_selectionFrame->hide();
}

// The captions and shownMonth are set before the rest because RefreshMonthList reads the month
// from the session, not from these arguments.
void CalendarScreen::ShowMonth(int year, int month)
{
    ShowYearMonth(year, month);
    RunMonthFill(year, month);
    // An open list follows the month shown rather than closing: it was opened
    // to see the shown month's events.
    RefreshMonthList();
}

// Computes the month's content and spreads it over grid, labels, icons and frames. If no fill can
// be computed, it returns before changing anything, and the cells keep what they held.
void CalendarScreen::RunMonthFill(int year, int month)
{
    std::optional<MonthFill> fill
        = ComputeMonthFill(year, month, Today(), m_session.anniversaries.occasions);
    if (!fill)
        return;
    // Has to come before ElideEventLines and ShowRokuyo, which both look at the dates it adds.
    if (m_session.displayOptions.showRokuyo)
        AddKyurekiDates(*fill);
    // The selection belongs to the old content and is dropped on each refill, even when the same
    // month is drawn again.
    m_todayFrame->hide();
    m_selectionFrame->hide();
    // Only the grid gets the shortened lines: ElideEventLines works on a copy, and fill keeps the
    // full texts for the steps below.
    ApplyMonthFill(ElideEventLines(*fill), m_calendarGrid, m_session.dayCellMap);
    ShowRokuyo(*fill);
    if (fill->todayCell > 0) {
        m_todayFrame->setGeometry(
            ToPixels(TodayFrameRect(m_calendarGrid, m_session.dayCellMap[fill->todayCell])));
        m_todayFrame->show();
    }
    const int gridWidth = CalendarGridWidth(m_calendarGrid);
    for (int n = 1; n <= kDayCells; ++n) {
        QLabel* image = m_icons[n];
        image->hide();
        const int number = fill->cells[n].icon;
        // Numbers outside 1 to kIconCount mean no icon, and the picture store is not asked for
        // them.
        const bool hasIcon = number >= 1 && number <= PictureStore::kIconCount;
        if (hasIcon) {
            image->setPixmap(PictureStore::Icon(number, image->size()));
            image->show();
        }
        QLabel* label = m_holidayLabels[n];
        // The new rectangle must be in place before the text is elided, because the cut is made to
        // the label's current width, which depends on the icon.
        label->setGeometry(ToPixels(HolidayLabelRect(n, gridWidth, hasIcon)));
        label->setText(label->fontMetrics().elidedText(
            ToQString(fill->cells[n].holiday), Qt::ElideRight, label->contentsRect().width()));
    }
}

// Shortens both event lines of each day to the pixel width its column really has. The fill is
// taken by value so that the caller's copy stays whole.
MonthFill CalendarScreen::ElideEventLines(MonthFill fill) const
{
    // The view draws a cell's text on a single line clipped at the cell's
    // text area, which would cut a character in half.
    const Grid& grid = m_calendarGrid;
    const GridModel& model = *m_calendarView->Model();
    for (int n = 1; n <= kDayCells; ++n) {
        const CellPos pos = m_session.dayCellMap[n];
        // The column's pixel edges, rounded as the view rounds them.
        const int width = TwipsRect(grid.ColLeft(pos.col), 0, grid.ColWidth(pos.col), 0).width()
            - 2 * GridView::kTextPadding;
        DayCellFill& cell = fill.cells[n];
        // A day's first event line is drawn in the grid row below pos.row and the second in the
        // one after; each is measured in its own cell's font, as styles may differ.
        cell.line1 = ElideLine(
            cell.line1, QFontMetrics(model.CellFont(grid.Style(pos.row + 1, pos.col))), width);
        // The second line stops short of the 六曜 in its corner.
        const int rokuyoWidth = ShowsRokuyo(cell) ? m_rokuyoLabels[n]->width() : 0;
        cell.line2 = ElideLine(cell.line2,
            QFontMetrics(model.CellFont(grid.Style(pos.row + 2, pos.col))), width - rokuyoWidth);
    }
    return fill;
}

void CalendarScreen::ShowRokuyo(const MonthFill& fill)
{
    for (int n = 1; n <= kDayCells; ++n) {
        const DayCellFill& cell = fill.cells[n];
        QLabel* label = m_rokuyoLabels[n];
        if (!ShowsRokuyo(cell)) {
            // Text and tooltip are cleared along with the label, otherwise a day without one would
            // keep the previous month's tooltip.
            label->hide();
            label->clear();
            m_dayToolTips[n].clear();
            continue;
        }
        const Rokuyo rokuyo = RokuyoOf(*cell.kyureki);
        label->setText(ToQString(RokuyoText(rokuyo)));
        SetTextColour(label, ToQColor(RokuyoColor(rokuyo)));
        label->show();
        m_dayToolTips[n] = ToQString(KyurekiText(*cell.kyureki));
    }
}

// Called only for QEvent::ToolTip on the viewport, which makes the cast to QHelpEvent valid and
// puts pos() in the same coordinates as the cell rectangles.
bool CalendarScreen::ShowDayToolTip(QEvent* event)
{
    const auto* help = static_cast<QHelpEvent*>(event);
    for (int n = 1; n <= kDayCells; ++n) {
        const QRect cell = ToPixels(DayCellRect(m_calendarGrid, m_session.dayCellMap[n]));
        if (!cell.contains(help->pos()))
            continue;
        if (!m_dayToolTips[n].isEmpty()) {
            // With the cell passed as its area, Qt hides the tip once the pointer leaves that day.
            QToolTip::showText(
                help->globalPos(), m_dayToolTips[n], m_calendarView->viewport(), cell);
            return true;
        }
        break;
    }
    // Reached between cells or on a day without a text: a tip still showing from another day is
    // taken away.
    QToolTip::hideText();
    return true;
}

// Fills the shown month again, for instance after the session's data or options changed; captions
// and the month list are left alone.
void CalendarScreen::RefreshMonth()
{
    RunMonthFill(m_session.shownMonth.year, m_session.shownMonth.month);
}

void CalendarScreen::ShowTodayMonth()
{
    const Ymd today = Today();
    ShowYearMonth(YearOf(today), MonthOf(today));
    RefreshMonth();
    RefreshMonthList();
}

// Shows the pressed picture briefly, then moves one year or month within the years of the
// session's data. At either end the date stays put, but the month is still redrawn.
void CalendarScreen::StepMonth(int k)
{
    if (k < 1 || k > kArrowCount)
        return;
    const bool back = k == 1 || k == 3;
    SetArrowPicture(k, back ? kBackArrowPressed : kForwardArrowPressed);
    Pause(kPressSeconds);
    SetArrowPicture(k, back ? kBackArrow : kForwardArrow);

    const YearRange& years = m_session.anniversaries.years;
    int year = m_session.shownMonth.year;
    int month = m_session.shownMonth.month;
    switch (k) {
    case 1:
        if (year > years.first)
            --year;
        break;
    case 2:
        if (year < years.last)
            ++year;
        break;
    case 3:
        // With years from 2000, January 2010 gives month 0 and becomes December 2009, while
        // January 2000 is set back to month 1 and stays.
        if (--month == 0) {
            if (year > years.first) {
                month = 12;
                --year;
            } else {
                month = 1;
            }
        }
        break;
    case 4:
        // The mirror case: December runs to 13 and becomes January of the next year, or goes back
        // to 12 when the last year is already shown.
        if (++month == 13) {
            if (year < years.last) {
                month = 1;
                ++year;
            } else {
                month = 12;
            }
        }
        break;
    }
    ShowMonth(year, month);
}

// Changes the year only, so in 2024 a shown May 2020 becomes May 2024; JumpToThisMonth replaces
// both.
void CalendarScreen::JumpToThisYear()
{
    ShowYearMonth(YearOf(Today()), m_session.shownMonth.month);
    RefreshMonth();
    RefreshMonthList();
    Pause(kPressSeconds);
}

void CalendarScreen::JumpToThisMonth()
{
    ShowTodayMonth();
    Pause(kPressSeconds);
}

void CalendarScreen::ExportShownMonthPdf()
{
    ExportMonthPdf(m_session, m_session.shownMonth.year, m_session.shownMonth.month);
}

// The selection is nothing but the frame's position: no day number is stored, and one frame serves
// all days, so selecting another day moves it.
void CalendarScreen::SelectDay(int n)
{
    if (n < 1 || n > kDayCells)
        return;
    m_selectionFrame->setGeometry(
        ToPixels(SelectionFrameRect(m_calendarGrid, m_session.dayCellMap[n])));
    m_selectionFrame->show();
}

void CalendarScreen::OnCalendarPress(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // Zero or less means the press was not on a day, and the present selection stays.
    const int n = DayCellAt(m_calendarView->MouseRow(), m_calendarView->MouseCol());
    if (n > 0)
        SelectDay(n);
}

void CalendarScreen::SetArrowPicture(int k, int number)
{
    QLabel* arrow = m_arrows[k - 1];
    arrow->setPixmap(PictureStore::Picture(number, arrow->size()));
    m_arrowPictures[k - 1] = number;
}

// The one place that sets shownMonth. It fills no cells, so callers follow it with a refill; the
// units are placed last because the new texts decide where they go.
void CalendarScreen::ShowYearMonth(int year, int month)
{
    m_captions[0]->setText(QString::number(year));
    m_captions[1]->setText(QString::number(month));
    m_session.shownMonth = {year, month};
    m_eraCaption->setText(ToQString(JapaneseEraCaption(year, month)));
    PlaceUnitLabels();
}

void CalendarScreen::PlaceUnitLabels()
{
    // "年" and "月" follow the numbers on their baseline.
    for (int i = 0; i < 2; ++i) {
        QLabel* caption = m_captions[i];
        QLabel* unit = m_units[i];
        caption->adjustSize();
        unit->adjustSize();
        // A caption at y 8 with an ascent of 20 has its baseline at 28; a unit with an ascent of
        // 15 then goes to y 13, so both sizes of type stand on one line.
        const int baseline = caption->y() + QFontMetrics(caption->font()).ascent();
        unit->move(caption->x() + caption->width(), baseline - QFontMetrics(unit->font()).ascent());
    }
    // On the year's baseline, in the unit's type.
    m_eraCaption->adjustSize();
    const int baseline = m_captions[0]->y() + QFontMetrics(m_captions[0]->font()).ascent();
    m_eraCaption->move(
        TwipsToPixels(kEraCaptionLeft), baseline - QFontMetrics(m_eraCaption->font()).ascent());
}

// Returns only after the banner has been shown and hidden again. Raising it each time keeps it
// above the list panel, which FillMonthList may just have raised.
void CalendarScreen::ShowBanner(const std::string& text, double seconds)
{
    m_banner->setText(ToQString(text));
    m_banner->raise();
    m_banner->show();
    Pause(seconds);
    m_banner->hide();
}

// Opens the list at its starting place. Only this path calls PlaceAtStart; RefreshMonthList goes
// to FillMonthList directly, so a panel the user dragged is not moved back.
void CalendarScreen::ShowMonthList()
{
    emit monthListOpening();
    m_monthListPanel->PlaceAtStart();
    FillMonthList();
}

void CalendarScreen::FillMonthList()
{
    switch (m_monthListPanel->Fill(
        DbFilePath(m_session.folder), m_session.shownMonth.year, m_session.shownMonth.month)) {
    // The empty panel stands behind the banner while the message shows, and both are gone
    // afterwards.
    case MonthListPanel::Filled::NoData:
        m_monthListPanel->raise();
        m_monthListPanel->show();
        ShowBanner(kNoDataBanner, kNoDataSeconds);
        m_monthListPanel->hide();
        break;
    case MonthListPanel::Filled::NoEntries:
        ShowBanner(kNoEntriesBanner, kNoEntriesSeconds);
        break;
    case MonthListPanel::Filled::Listed:
    case MonthListPanel::Filled::Unreadable:
        break;
    }
}

// Tests isHidden rather than isVisible: a panel left open counts as open even while the screen
// around it is not showing, so it does not go stale.
void CalendarScreen::RefreshMonthList()
{
    // Read again where the user left it, dragged or not.
    if (!m_monthListPanel->isHidden())
        FillMonthList();
}

void CalendarScreen::HideMonthList()
{
    m_monthListPanel->hide();
}

} // namespace memoran
