#include "screens/calendar/calendar_screen.h"

#include "calc/calendar_layout.h"
#include "screens/calendar/frame_shape.h"
#include "calc/month_fill.h"
#include "ui/session.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "core/clock.h"
#include "core/dates.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "app/main_frame.h"
#include "ui/pause.h"
#include "ui/picture_store.h"
#include "app/screen_hooks.h"
#include "ui/twips.h"
#include "store/anniversary_db.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <iterator>
#include <vector>

namespace memoran {

namespace {

const QColor kBackgroundColour(242, 205, 99);
constexpr QRect kPicture5Rect = TwipsRect(0, 0, 13935, 12375);

const QString kMeiryo = QStringLiteral("Meiryo UI");

// The plate holds two buttons side by side; each label is centred on its half.
constexpr QRect kImage4Rect = TwipsRect(120, 150, 1680, 400);
constexpr QRect kTodayButtonRects[2]
    = {TwipsRect(120, 150, 840, 400), TwipsRect(960, 150, 840, 400)};
const char* const kTodayButtonTexts[2] = {"本年", "今月"};
constexpr double kTodayButtonPoints = 11.25;

constexpr int kArrowTop = 210;
constexpr int kArrowSize = 270;
constexpr int kArrowLefts[Form1::kArrowCount] = {1920, 3480, 3960, 4950};
constexpr int kBackArrow = 1;
constexpr int kForwardArrow = 2;
constexpr int kBackArrowPressed = 3;
constexpr int kForwardArrowPressed = 4;
constexpr double kPressSeconds = 0.2;

constexpr int kCaptionTop = 120;
constexpr int kCaptionLefts[2] = {2280, 4230};
const char* const kUnitTexts[2] = {"年", "月"};
const QColor kCaptionGrey(128, 128, 128);
constexpr double kCaptionPoints = 15.75;
constexpr double kUnitPoints = 12;

const char kText21Caption[] = "本月のデータを表示する";
constexpr QRect kText21Rect = TwipsRect(11280, 210, 2175, 225);
// The white box behind Text21, a little larger so that the text has a margin.
constexpr QRect kLabel7Rect = TwipsRect(11205, 150, 2325, 345);
const QColor kBoxWhite(255, 255, 255);

constexpr int kGridLeft = 120;
constexpr int kGridTop = 555;
constexpr double kHolidayPoints = 8;
const QColor kHolidayColour(255, 0, 0);
constexpr int kIconCount = 20;

constexpr QRect kPanelRect = TwipsRect(2500, 1500, 6450, 4600);
const QColor kPanelColour(240, 240, 240);
constexpr QRect kLabel4Rect = TwipsRect(225, 150, 6000, 450);
constexpr double kTitlePoints = 11.25;
constexpr QRect kListRect = TwipsRect(225, 645, 6000, 3195);
constexpr QRect kCommand4Rect = TwipsRect(5085, 3990, 1140, 435);
const QColor kCommand4Colour(192, 255, 255);
const char kCommand4Caption[] = "戻る";

struct ListColumn
{
    const char* header;
    int width;
    Align align;
};
constexpr ListColumn kListColumns[] = {
    {"日付", 1200, Align::Right},
    {"曜日", 500, Align::Center},
    {"名前", 1500, Align::Left},
    {"イベント", 1500, Align::Left},
    {"経過年", 1000, Align::Right},
};
constexpr int kListCols = int(std::size(kListColumns));
constexpr int kListRowHeight = 350;
const char kListTitleSuffix[] = "月のイベント一覧";
// The error box names where a failure happened.
const char kMonthListLocation[] = "本月のデータ表示 :  5304   ";

constexpr QRect kBannerRect = TwipsRect(1560, 2640, 7875, 465);
const QColor kBannerColour(0, 192, 192);
const QString kBannerFont = QStringLiteral("ＭＳ Ｐゴシック");
constexpr double kBannerPoints = 15.75;
const char kNoDataBanner[] = "データが登録されていません。";
constexpr double kNoDataSeconds = 2;
const char kNoEntriesBanner[] = "本月の記念日は登録されていません。";
constexpr double kNoEntriesSeconds = 0.6;

const char* const kArrowHints[Form1::kArrowCount] = {
    "年度を少なくします。",
    "次年度に切りかえます。",
    "前月に切りかえます。",
    "来月に切りかえます。",
};
const char* const kCaptionHints[2] = {
    "カレンダーの年を表示しています。",
    "カレンダーの月を表示しています。",
};
const char* const kTodayButtonHints[2] = {
    "本年に表示を切りかえます。月の変更はありません。",
    "年月をリセットして今月に切りかえます。",
};
const char kText21Hint[] = "現在表示されているカレンダーの記念日、イベントを表示します。";
const char kNoHint[] = "";

QColor ToQColor(Color c)
{
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}

QRect ToPixels(const struct TwipsRect& r)
{
    return TwipsRect(int(std::lround(r.left)), int(std::lround(r.top)), int(std::lround(r.width)),
        int(std::lround(r.height)));
}

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

void SetBold(QWidget* widget, bool bold)
{
    if (widget->font().bold() == bold)
        return;
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

bool IsPress(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonPress
        || event->type() == QEvent::MouseButtonDblClick;
}

Qt::MouseButton ButtonOf(const QEvent* event)
{
    return static_cast<const QMouseEvent*>(event)->button();
}

QPoint PositionOf(const QEvent* event)
{
    return static_cast<const QMouseEvent*>(event)->position().toPoint();
}

// The elapsed years as a plain number: "03" is 3, a text without a number 0.
std::string PlainNumber(std::string_view text)
{
    const double value = LeadingNumber(text);
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return std::to_string((long long)value);
    return QString::number(value, 'g', 15).toStdString();
}

MDIForm1* EnclosingFrame(QWidget* widget)
{
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<MDIForm1*>(w))
            return frame;
    }
    return nullptr;
}

// A screen built outside a frame (a test, a tool) still reaches the running one.
MDIForm1* FrameOf(QWidget* widget)
{
    MDIForm1* frame = EnclosingFrame(widget);
    return frame != nullptr ? frame : MainFrame();
}

QLabel* MakeLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent)
    , m_picture5(new QWidget(this))
{
    setObjectName(QStringLiteral("Form1"));
    setFont(MakeFont(kMeiryo, 9));
    FillBackground(this, kBackgroundColour);
    m_picture5->setObjectName(QStringLiteral("Picture5"));
    m_picture5->setGeometry(kPicture5Rect);
    FillBackground(m_picture5, kBackgroundColour);

    BuildTopBar();
    BuildCalendar();
    BuildMonthList();

    m_banner = new QLineEdit(this);
    m_banner->setObjectName(QStringLiteral("コメント表示"));
    m_banner->setGeometry(kBannerRect);
    m_banner->setReadOnly(true);
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setFont(MakeFont(kBannerFont, kBannerPoints, true));
    m_banner->setFocusPolicy(Qt::NoFocus);
    m_banner->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette banner = m_banner->palette();
    banner.setColor(QPalette::Base, kBannerColour);
    m_banner->setPalette(banner);
    m_banner->hide();

    TrackHover(this, kNoHint, Emphasis::None);
    TrackHover(m_picture5, kNoHint, Emphasis::AllNormal);

    QPointer<Form1> self(this);
    SetScreenHook(ScreenHook::LayOutCalendar, [self] {
        if (self)
            self->LayOutCalendar();
    });
    SetScreenHook(ScreenHook::RefreshMonth, [self] {
        if (self)
            self->RefreshMonth();
    });
    SetScreenHook(ScreenHook::ShowTodayMonth, [self] {
        if (self)
            self->ShowTodayMonth();
    });
}

Form1::~Form1()
{
    // The views let go of their Grids before the Grids, members of this
    // screen, go.
    delete m_calendarView;
    delete m_listView;
}

void Form1::BuildTopBar()
{
    m_image4 = MakeLabel(QStringLiteral("Image4"), m_picture5);
    m_image4->setGeometry(kImage4Rect);
    m_image4->setPixmap(Form90::NamedPicture(Form90::Named::TodayPlate, m_image4->size()));

    for (int i = 0; i < 2; ++i) {
        QLabel* button = MakeLabel(QStringLiteral("Label5_%1").arg(i + 1), m_picture5);
        button->setText(QString::fromUtf8(kTodayButtonTexts[i]));
        button->setGeometry(kTodayButtonRects[i]);
        button->setAlignment(Qt::AlignCenter);
        button->setFont(MakeFont(kMeiryo, kTodayButtonPoints));
        m_todayButtons[i] = button;
        TrackHover(button, kTodayButtonHints[i], i == 0 ? Emphasis::ThisYear : Emphasis::ThisMonth);
    }

    for (int k = 1; k <= kArrowCount; ++k) {
        QLabel* arrow = MakeLabel(QStringLiteral("Image5_%1").arg(k), m_picture5);
        arrow->setGeometry(TwipsRect(kArrowLefts[k - 1], kArrowTop, kArrowSize, kArrowSize));
        m_arrows[k - 1] = arrow;
        SetArrowPicture(k, k % 2 == 1 ? kBackArrow : kForwardArrow);
        TrackHover(arrow, kArrowHints[k - 1], Emphasis::None);
    }

    for (int i = 0; i < 2; ++i) {
        QLabel* caption = MakeLabel(QStringLiteral("Label2_%1").arg(i + 1), m_picture5);
        caption->setFont(MakeFont(kMeiryo, kCaptionPoints, true));
        SetTextColour(caption, kCaptionGrey);
        caption->move(TwipsPoint(kCaptionLefts[i], kCaptionTop));
        m_captions[i] = caption;
        TrackHover(caption, kCaptionHints[i], Emphasis::None);

        QLabel* unit = MakeLabel(QStringLiteral("Label21_%1").arg(i + 1), m_picture5);
        unit->setText(QString::fromUtf8(kUnitTexts[i]));
        unit->setFont(MakeFont(kMeiryo, kUnitPoints, true));
        SetTextColour(unit, kCaptionGrey);
        m_units[i] = unit;
    }
    PlaceUnitLabels();

    m_label7 = MakeLabel(QStringLiteral("Label7"), m_picture5);
    m_label7->setGeometry(kLabel7Rect);
    FillBackground(m_label7, kBoxWhite);

    m_text21 = new QLineEdit(QString::fromUtf8(kText21Caption), m_picture5);
    m_text21->setObjectName(QStringLiteral("Text21"));
    m_text21->setGeometry(kText21Rect);
    m_text21->setReadOnly(true);
    m_text21->setFrame(false);
    m_text21->setAlignment(Qt::AlignCenter);
    m_text21->setCursor(Qt::ArrowCursor);
    m_text21->setTextMargins(0, 0, 0, 0);
    // A button to the user: no caret, no selection, no menu.
    m_text21->setFocusPolicy(Qt::NoFocus);
    m_text21->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette text21 = m_text21->palette();
    text21.setColor(QPalette::Base, kBoxWhite);
    m_text21->setPalette(text21);
    TrackHover(m_text21, kText21Hint, Emphasis::ShowList);
}

void Form1::BuildCalendar()
{
    // Hidden until the first fill has written a month.
    m_calendarGrid.SetVisible(false);
    m_calendarView = new GridView(&m_calendarGrid, this);
    m_calendarView->setObjectName(QStringLiteral("VSFlexGrid1"));
    m_calendarView->move(TwipsPoint(kGridLeft, kGridTop));
    m_calendarView->SetHeadersVisible(false);
    m_calendarView->SetScrollBars(false);
    m_calendarView->SetGridLines(false);
    m_calendarView->SetSelectionHighlight(false);
    connect(m_calendarView, &GridView::mousePressed, this,
        [this](Qt::MouseButton button, int, int, QPoint) { OnCalendarPress(button); });
    connect(m_calendarView, &GridView::mouseMoved, this, [this](int, int, QPoint) {
        OnHover({kNoHint, Emphasis::AllNormal});
    });

    QWidget* cells = m_calendarView->viewport();
    const QFont holidayFont = MakeFont(kMeiryo, kHolidayPoints);
    for (int n = 1; n <= kDayCells; ++n) {
        QLabel* label = MakeLabel(QStringLiteral("Label3_%1").arg(n), cells);
        label->setFont(holidayFont);
        SetTextColour(label, kHolidayColour);
        // Over the grid's cells a label would take the cells' text colour.
        label->setForegroundRole(QPalette::WindowText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->installEventFilter(this);
        label->hide();
        m_holidayLabels[n] = label;
    }
    for (int n = 1; n <= kDayCells; ++n) {
        QLabel* image = MakeLabel(QStringLiteral("Image1_%1").arg(n), cells);
        image->setScaledContents(true);
        // A press on a day's icon is a press on the day.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->hide();
        m_icons[n] = image;
    }
    m_todayFrame = new FrameShape(ToQColor(kTodayFrameColor), kFrameBorderWidth, cells);
    m_todayFrame->setObjectName(QStringLiteral("Shape2"));
    m_todayFrame->hide();
    m_selectionFrame = new FrameShape(ToQColor(kSelectionFrameColor), kFrameBorderWidth, cells);
    m_selectionFrame->setObjectName(QStringLiteral("Shape1"));
    m_selectionFrame->hide();
}

void Form1::BuildMonthList()
{
    m_listPanel = new QFrame(this);
    m_listPanel->setObjectName(QStringLiteral("MonthListPanel"));
    m_listPanel->setFrameShape(QFrame::Box);
    m_listPanel->setGeometry(kPanelRect);
    FillBackground(m_listPanel, kPanelColour);
    TrackHover(m_listPanel, nullptr, Emphasis::BackNormal);

    m_label4 = MakeLabel(QStringLiteral("Label4"), m_listPanel);
    m_label4->setGeometry(kLabel4Rect);
    m_label4->setFont(MakeFont(kMeiryo, kTitlePoints));
    m_label4->setWordWrap(true);
    TrackHover(m_label4, nullptr, Emphasis::BackNormal);

    m_listGrid.Reset(1, kListCols);
    m_listGrid.SetFixedRows(1);
    m_listGrid.SetVisible(false);
    m_listView = new GridView(&m_listGrid, m_listPanel);
    m_listView->setObjectName(QStringLiteral("VSFlexGrid2"));
    m_listView->setGeometry(kListRect);
    connect(m_listView, &GridView::mouseMoved, this, [this](int, int, QPoint) {
        OnHover({nullptr, Emphasis::BackNormal});
    });

    m_command4 = new QPushButton(QString::fromUtf8(kCommand4Caption), m_listPanel);
    m_command4->setObjectName(QStringLiteral("Command4"));
    m_command4->setGeometry(kCommand4Rect);
    QPalette command4 = m_command4->palette();
    command4.setColor(QPalette::Button, kCommand4Colour);
    m_command4->setPalette(command4);
    // A press with any button closes the list; the keyboard clicks it.
    connect(m_command4, &QPushButton::clicked, this, &Form1::HideMonthList);
    TrackHover(m_command4, nullptr, Emphasis::Back);

    m_listPanel->hide();
}

void Form1::TrackHover(QWidget* widget, const char* hint, Emphasis emphasis)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    m_hovers[widget] = {hint, emphasis};
}

void Form1::OnHover(const Hover& hover)
{
    if (hover.hint != nullptr)
        ShowHint(hover.hint);
    switch (hover.emphasis) {
    case Emphasis::None:
        break;
    case Emphasis::ThisYear:
    case Emphasis::ThisMonth:
        SetBold(m_todayButtons[0], hover.emphasis == Emphasis::ThisYear);
        SetBold(m_todayButtons[1], hover.emphasis == Emphasis::ThisMonth);
        break;
    case Emphasis::ShowList:
        SetBold(m_text21, true);
        break;
    case Emphasis::Back:
        SetBold(m_command4, true);
        break;
    case Emphasis::AllNormal:
        for (QWidget* widget :
            {static_cast<QWidget*>(m_todayButtons[0]), static_cast<QWidget*>(m_todayButtons[1]),
                static_cast<QWidget*>(m_text21), static_cast<QWidget*>(m_command4)})
            SetBold(widget, false);
        break;
    case Emphasis::BackNormal:
        SetBold(m_command4, false);
        break;
    }
}

bool Form1::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        if (MDIForm1* frame = EnclosingFrame(parentWidget()))
            AttachToFrame(frame);
    }
    return QWidget::event(event);
}

void Form1::AttachToFrame(MDIForm1* frame)
{
    QPointer<Form1> self(this);
    frame->switchHooks().hideDayEventPanel = [self] {
        if (self)
            self->HideMonthList();
    };
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Moves only: entering a control also "enters" its parents, which the
    // pointer need not have crossed.
    if (type == QEvent::MouseMove) {
        if (auto found = m_hovers.find(watched); found != m_hovers.end()) {
            OnHover(found->second);
            if (watched == m_listPanel || watched == m_label4)
                OnListPanelMouse(static_cast<QWidget*>(watched), event);
            // A move a control leaves unhandled would reach its parent, whose
            // hover would undo this one.
            event->accept();
            return true;
        }
    }

    if (watched == m_text21) {
        if (type == QEvent::MouseButtonPress) {
            ShowMonthList();
            return true;
        }
        // Nothing of a text box's own handling: no selecting by dragging.
        return type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease
            || (type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons());
    }
    if (watched == m_command4 && type == QEvent::MouseButtonPress) {
        HideMonthList();
        return true;
    }
    if (watched == m_listPanel || watched == m_label4)
        return OnListPanelMouse(static_cast<QWidget*>(watched), event);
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
    return QWidget::eventFilter(watched, event);
}

bool Form1::OnClick(QWidget* widget, QEvent* event)
{
    if (!(IsPress(event) || event->type() == QEvent::MouseButtonRelease)
        || ButtonOf(event) != Qt::LeftButton)
        return false;
    // Quick clicks in a row each count, the second of a double click too.
    if (IsPress(event)) {
        m_pressed = widget;
        return true;
    }
    const bool clicked = m_pressed == widget && widget->rect().contains(PositionOf(event));
    m_pressed = nullptr;
    if (!clicked)
        return true;
    for (int k = 1; k <= kArrowCount; ++k) {
        if (widget == m_arrows[k - 1])
            StepMonth(k);
    }
    if (widget == m_todayButtons[0])
        JumpToThisYear();
    else if (widget == m_todayButtons[1])
        JumpToThisMonth();
    return true;
}

bool Form1::OnListPanelMouse(QWidget* widget, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (ButtonOf(event) == Qt::LeftButton) {
            m_dragging = true;
            m_dragFrom = PositionOf(event);
            return true;
        }
        return false;
    case QEvent::MouseMove:
        // The point pressed stays under the pointer: the panel and its title
        // move together, so the press point is the same in both.
        if (m_dragging && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            m_listPanel->move(m_listPanel->pos() + (PositionOf(event) - m_dragFrom));
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (ButtonOf(event) == Qt::LeftButton)
            m_dragging = false;
        return false;
    default:
        return QWidget::eventFilter(widget, event);
    }
}

QWidget* Form1::monthListPanel() const
{
    return m_listPanel;
}

void Form1::LayOutCalendar()
{
    AppState& app = App();
    BuildDayCellMap(app.DayCellMap);
    LayOutCalendarGrid(m_calendarGrid);
    const int width = CalendarGridWidth(m_calendarGrid);
    const int height = CalendarGridHeight(m_calendarGrid);
    m_calendarView->setGeometry(TwipsRect(kGridLeft, kGridTop, width, height));
    for (int n = 1; n <= kDayCells; ++n) {
        QLabel* label = m_holidayLabels[n];
        label->setGeometry(ToPixels(HolidayLabelRect(n, width)));
        label->clear();
        label->show();
        QLabel* image = m_icons[n];
        image->setGeometry(ToPixels(IconRect(n, width)));
        image->show();
    }
    m_todayFrame->hide();
    m_selectionFrame->hide();
}

void Form1::ShowMonth(int year, int month)
{
    ShowYearMonth(year, month);
    RunMonthFill(year, month);
}

void Form1::RunMonthFill(int year, int month)
{
    AppState& app = App();
    const std::optional<MonthFill> fill
        = ComputeMonthFill(year, month, Today(), app.AnniversaryTable);
    if (!fill)
        return;
    m_todayFrame->hide();
    m_selectionFrame->hide();
    ApplyMonthFill(*fill, m_calendarGrid, app.DayCellMap);
    for (int n = 1; n <= kDayCells; ++n)
        m_holidayLabels[n]->setText(Utf8(fill->cells[n].holiday));
    if (fill->todayCell > 0) {
        m_todayFrame->setGeometry(
            ToPixels(TodayFrameRect(m_calendarGrid, app.DayCellMap[fill->todayCell])));
        m_todayFrame->show();
    }
    for (int n = 1; n <= kDayCells; ++n) {
        QLabel* image = m_icons[n];
        image->hide();
        const int number = fill->cells[n].icon;
        if (number >= 1 && number <= kIconCount) {
            image->setPixmap(Form90::Icon(number, image->size()));
            image->show();
        }
    }
}

void Form1::RefreshMonth()
{
    const AppState& app = App();
    RunMonthFill(int(LeadingNumber(app.CurrentYear)), int(LeadingNumber(app.CurrentMonth)));
}

void Form1::ShowTodayMonth()
{
    const Ymd today = Today();
    ShowYearMonth(YearOf(today), MonthOf(today));
    RefreshMonth();
}

void Form1::StepMonth(int k)
{
    if (k < 1 || k > kArrowCount)
        return;
    const bool back = k == 1 || k == 3;
    SetArrowPicture(k, back ? kBackArrowPressed : kForwardArrowPressed);
    Pause(kPressSeconds);
    SetArrowPicture(k, back ? kBackArrow : kForwardArrow);

    const AppState& app = App();
    int year = CaptionValue(0);
    int month = CaptionValue(1);
    switch (k) {
    case 1:
        if (year > app.FirstYear)
            --year;
        break;
    case 2:
        if (year < app.LastYear)
            ++year;
        break;
    case 3:
        if (--month == 0) {
            if (year > app.FirstYear) {
                month = 12;
                --year;
            } else {
                month = 1;
            }
        }
        break;
    case 4:
        if (++month == 13) {
            if (year < app.LastYear) {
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

void Form1::JumpToThisYear()
{
    ShowYearMonth(YearOf(Today()), CaptionValue(1));
    RefreshMonth();
    Pause(kPressSeconds);
}

void Form1::JumpToThisMonth()
{
    ShowTodayMonth();
    Pause(kPressSeconds);
}

void Form1::SelectDay(int n)
{
    if (n < 1 || n > kDayCells)
        return;
    m_selectionFrame->setGeometry(
        ToPixels(SelectionFrameRect(m_calendarGrid, App().DayCellMap[n])));
    m_selectionFrame->show();
}

void Form1::OnCalendarPress(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const int n = DayCellAt(m_calendarView->MouseRow(), m_calendarView->MouseCol());
    if (n > 0)
        SelectDay(n);
}

void Form1::SetArrowPicture(int k, int number)
{
    QLabel* arrow = m_arrows[k - 1];
    arrow->setPixmap(Form90::Picture(number, arrow->size()));
    m_arrowPictures[k - 1] = number;
}

int Form1::CaptionValue(int i) const
{
    return int(LeadingNumber(m_captions[i]->text().toStdString()));
}

void Form1::ShowYearMonth(int year, int month)
{
    m_captions[0]->setText(QString::number(year));
    m_captions[1]->setText(QString::number(month));
    AppState& app = App();
    app.CurrentYear = m_captions[0]->text().toStdString();
    app.CurrentMonth = m_captions[1]->text().toStdString();
    PlaceUnitLabels();
}

void Form1::PlaceUnitLabels()
{
    // "年" and "月" follow the numbers on their baseline.
    for (int i = 0; i < 2; ++i) {
        QLabel* caption = m_captions[i];
        QLabel* unit = m_units[i];
        caption->adjustSize();
        unit->adjustSize();
        const int baseline = caption->y() + QFontMetrics(caption->font()).ascent();
        unit->move(caption->x() + caption->width(), baseline - QFontMetrics(unit->font()).ascent());
    }
}

void Form1::ShowBanner(const std::string& text, double seconds)
{
    m_banner->setText(Utf8(text));
    m_banner->raise();
    m_banner->show();
    Pause(seconds);
    m_banner->hide();
}

void Form1::ShowMonthList()
{
    if (MDIForm1* frame = FrameOf(this)) {
        const SwitchHooks& hooks = frame->switchHooks();
        if (hooks.hideUpcomingWindow)
            hooks.hideUpcomingWindow();
        if (hooks.hideCommentWindow)
            hooks.hideCommentWindow();
    }
    m_listPanel->setGeometry(kPanelRect);
    m_listGrid.BeginUpdate();
    m_listGrid.SetVisible(false);
    m_listGrid.Reset(1, kListCols);
    m_listGrid.SetFixedRows(1);
    m_listGrid.EndUpdate();

    DbFile file;
    const IoResult opened = OpenDbFile(&file);
    if (!opened.ok()) {
        // An unreadable file is no empty database: say what failed.
        ShowErrorBox(kMonthListLocation, opened);
        return;
    }
    if (App().DbCount == 0) {
        m_listGrid.SetVisible(true);
        m_listPanel->raise();
        m_listPanel->show();
        ShowBanner(kNoDataBanner, kNoDataSeconds);
        m_listPanel->hide();
        return;
    }

    const int year = CaptionValue(0);
    const int month = CaptionValue(1);
    m_label4->setText(QString::number(year) + QString::fromUtf8("年") + QString::number(month)
        + QString::fromUtf8(kListTitleSuffix));

    struct ListRow
    {
        std::string date;
        std::string weekday;
        std::string name;
        std::string label;
        std::string elapsed;
    };
    std::vector<ListRow> rows;
    for (int k = 1; k <= file.count; ++k) {
        AnniversaryEntry entry = ReadDbRecord(file, k);
        const std::optional<Ymd> date = ParseDate(entry.date);
        if (!date || YearOf(*date) != year || MonthOf(*date) != month)
            continue;
        rows.push_back({FormatDate(*date), WeekdayShort(Weekday(*date)), std::move(entry.name),
            std::move(entry.label), PlainNumber(entry.elapsedYears)});
    }
    if (rows.empty()) {
        ShowBanner(kNoEntriesBanner, kNoEntriesSeconds);
        return;
    }

    Grid& grid = m_listGrid;
    grid.BeginUpdate();
    grid.Reset(int(rows.size()) + 1, kListCols);
    grid.SetFixedRows(1);
    for (int c = 0; c < kListCols; ++c) {
        grid.SetText(0, c, kListColumns[c].header);
        grid.SetColWidth(c, kListColumns[c].width);
        grid.SetColAlign(c, kListColumns[c].align);
    }
    for (int r = 1; r <= int(rows.size()); ++r) {
        ListRow& row = rows[std::size_t(r - 1)];
        grid.SetText(r, 0, std::move(row.date));
        grid.SetText(r, 1, std::move(row.weekday));
        grid.SetText(r, 2, std::move(row.name));
        grid.SetText(r, 3, std::move(row.label));
        grid.SetText(r, 4, std::move(row.elapsed));
    }
    grid.SetAllRowHeights(kListRowHeight);
    grid.SetCellAlign(0, 0, 0, kListCols - 1, Align::Center);
    grid.Sort(0, SortOrder::Ascending);
    grid.SetVisible(true);
    grid.EndUpdate();
    m_listPanel->raise();
    m_listPanel->show();
    m_command4->setFocus();
}

void Form1::RefreshMonthList()
{
    if (!m_listPanel->isHidden())
        ShowMonthList();
}

void Form1::HideMonthList()
{
    m_listPanel->hide();
}

} // namespace memoran
