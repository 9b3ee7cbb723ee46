/*
 * Shows one month's entries from the database file in a child panel that can be dragged by its
 * bare area or its title. Fill empties the grid, reads the file, picks the month's rows and opens
 * the panel only when there is at least one; its result tells the caller which ending occurred.
 * The view is made on first need and draws from the same m_listGrid that Fill writes. One event
 * filter serves the panel, title and button, and handles dragging, closing and the button's bold
 * hover.
 */
#include "screens/calendar/month_list_panel.h"

#include "calc/month_list.h"
#include "store/anniversary_db.h"
#include "ui/back_button.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "ui/mouse.h"
#include "ui/twips.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <iterator>
#include <vector>

namespace memoran {

namespace {

constexpr QRect kPanelRect = TwipsRect(2500, 1500, 6450, 4600);
const QColor kPanelColour(240, 240, 240);
constexpr QRect kTitleRect = TwipsRect(225, 150, 6000, 450);
constexpr double kTitlePoints = 11.25;
constexpr QRect kListRect = TwipsRect(225, 645, 6000, 3195);
constexpr QRect kBackButtonRect = TwipsRect(5085, 3990, 1140, 435);

struct ListColumn
{
    const char* header;
    int width;
    Align align;
};
// The order here is the column order. Fill writes the row fields by fixed index 0 to 4, so a
// column moved or added here needs the same change there.
constexpr ListColumn kListColumns[] = {
    {"日付", 1200, Align::Right},
    {"曜日", 500, Align::Center},
    {"名前", 1500, Align::Left},
    {"イベント", 1500, Align::Left},
    {"経過年", 1000, Align::Right},
};
constexpr int kListCols = int(std::size(kListColumns));
constexpr int kListRowHeight = 350;
const char kTitleSuffix[] = "月のイベント一覧";
// The error box names where a failure happened.
const char kMonthListLocation[] = "本月のデータ表示 :  5304   ";

} // namespace

MonthListPanel::MonthListPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("MonthListPanel"));
    setFrameShape(QFrame::Box);
    setGeometry(kPanelRect);
    FillBackground(this, kPanelColour);
    setMouseTracking(true);
    // The panel filters its own events too, so a press on its bare area takes the same path as one
    // on the title.
    installEventFilter(this);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("MonthListTitle"));
    m_title->setGeometry(kTitleRect);
    m_title->setFont(MakeFont(kMeiryoUi, kTitlePoints));
    m_title->setWordWrap(true);
    m_title->setMouseTracking(true);
    m_title->installEventFilter(this);

    m_listGrid.Reset(1, kListCols);
    m_listGrid.SetFixedRows(1);
    m_listGrid.SetVisible(false);

    m_backButton = MakeBackButton(this, QStringLiteral("MonthListBackButton"), kBackButtonRect);
    // A press with any button closes the list; the keyboard clicks it.
    connect(m_backButton, &QPushButton::clicked, this, &QWidget::hide);
    m_backButton->setMouseTracking(true);
    m_backButton->installEventFilter(this);

    hide();
}

MonthListPanel::~MonthListPanel()
{
    // The view lets go of its Grid before the Grid, a member, goes.
    delete m_listView;
}

// Fill does not move the panel, so without this call it opens again wherever it was last dragged.
void MonthListPanel::PlaceAtStart()
{
    setGeometry(kPanelRect);
}

bool MonthListPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_backButton) {
        if (type == QEvent::MouseMove) {
            SetBold(m_backButton, true);
            // A move the button left unhandled would reach the panel, whose
            // hover would undo this one.
            event->accept();
            return true;
        }
        if (type == QEvent::MouseButtonPress) {
            // Closes on the press, not the release. As the press is consumed, the button never
            // goes down and clicked does not follow from the mouse.
            hide();
            return true;
        }
        return false;
    }
    if (watched != this && watched != m_title)
        return QFrame::eventFilter(watched, event);
    if (type == QEvent::MouseMove) {
        // A move here means the pointer is off the button, so its bold hover ends, whether or not
        // a drag is under way.
        SetBold(m_backButton, false);
        OnDragMouse(event);
        event->accept();
        return true;
    }
    return OnDragMouse(event);
}

bool MonthListPanel::OnDragMouse(QEvent* event)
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
            // A press at (10, 5) with the pointer now at (14, 5) moves the panel 4 to the right,
            // which puts the pointer back at (10, 5); m_dragFrom therefore stays valid for the
            // whole drag. The check of the held buttons stops the panel from following the pointer
            // if a release was missed.
            move(pos() + (PositionOf(event) - m_dragFrom));
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (ButtonOf(event) == Qt::LeftButton)
            m_dragging = false;
        return false;
    default:
        return false;
    }
}

GridView* MonthListPanel::ListView()
{
    MakeListView();
    return m_listView;
}

void MonthListPanel::MakeListView()
{
    if (m_listView != nullptr)
        return;
    m_listView = new GridView(&m_listGrid, this);
    m_listView->setObjectName(QStringLiteral("MonthListGrid"));
    m_listView->setGeometry(kListRect);
    // Moves over the view do not pass through the event filter, so its signal ends the button's
    // bold hover instead.
    connect(m_listView, &GridView::mouseMoved, this,
        [this](int, int, QPoint) { SetBold(m_backButton, false); });
    // Where it always stood: over the title, under "戻る".
    m_listView->stackUnder(m_backButton);
    // A child made after its parent showed would stay hidden.
    if (isVisible() && m_listGrid.Visible())
        m_listView->show();
}

// Only Listed opens the panel and only Unreadable hides it; NoData and NoEntries leave it open or
// closed as it was.
MonthListPanel::Filled MonthListPanel::Fill(const std::string& dbPath, int year, int month)
{
    MakeListView();
    // Emptied before the read, so no early return can leave the rows of an earlier month in the
    // grid.
    m_listGrid.BeginUpdate();
    m_listGrid.SetVisible(false);
    m_listGrid.Reset(1, kListCols);
    m_listGrid.SetFixedRows(1);
    // Closed before the early returns below, so none of them leaves an update open.
    m_listGrid.EndUpdate();

    std::vector<AnniversaryEntry> entries;
    const IoResult opened = ReadDbRecords(dbPath, &entries);
    if (!opened.ok()) {
        // An unreadable file is no empty database: say what failed, and leave
        // no list of another month open.
        hide();
        ShowErrorBox(kMonthListLocation, opened);
        return Filled::Unreadable;
    }
    if (entries.empty()) {
        m_listGrid.SetVisible(true);
        return Filled::NoData;
    }

    // The suffix brings its own 月: 2024 and 5 give "2024年5月のイベント一覧". NoData returns before this
    // and keeps the old title.
    m_title->setText(QString::number(year) + QString::fromUtf8("年") + QString::number(month)
        + QString::fromUtf8(kTitleSuffix));

    std::vector<MonthListRow> rows = SelectMonthListRows(entries, year, month);
    if (rows.empty())
        return Filled::NoEntries;

    Grid& grid = m_listGrid;
    grid.BeginUpdate();
    // One row more for the header: 3 entries make 4 grid rows, and grid row r takes rows[r - 1].
    grid.Reset(int(rows.size()) + 1, kListCols);
    grid.SetFixedRows(1);
    for (int c = 0; c < kListCols; ++c) {
        grid.SetText(0, c, kListColumns[c].header);
        grid.SetColWidth(c, kListColumns[c].width);
        grid.SetColAlign(c, kListColumns[c].align);
    }
    for (int r = 1; r <= int(rows.size()); ++r) {
        // A reference, not a copy, because the texts are moved out; rows is only asked for its
        // size afterwards.
        MonthListRow& row = rows[std::size_t(r - 1)];
        grid.SetText(r, 0, std::move(row.date));
        grid.SetText(r, 1, std::move(row.weekday));
        grid.SetText(r, 2, std::move(row.name));
        grid.SetText(r, 3, std::move(row.label));
        grid.SetText(r, 4, std::move(row.elapsed));
    }
    grid.SetAllRowHeights(kListRowHeight);
    // Centres the header cells whatever their column's alignment, so 日付 is centred above
    // right-aligned dates.
    grid.SetCellAlign(0, 0, 0, kListCols - 1, Align::Center);
    grid.SetVisible(true);
    grid.EndUpdate();
    raise();
    show();
    // With the focus on the button, the list can be closed from the keyboard straight away.
    m_backButton->setFocus();
    return Filled::Listed;
}

} // namespace memoran
