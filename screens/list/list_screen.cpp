/*
 * The anniversary list's screen: a row of search controls above a table, with searching, sorting
 * by header and export to a workbook. Its controls are made late, by Build(), on the first show or
 * the first use of the list. Mouse moves, clicks on the label buttons and keys in the two boxes
 * come in through eventFilter(), which passes them to OnHover(), OnClick() and OnBoxKey(). Actions
 * call ShowOccasions() first to catch up with the database, then change m_rows and refresh the
 * view, which reads those same rows. Searches run between BeginSearch() and EndSearch(), which
 * hide and restore the table.
 */
#include "screens/list/list_screen.h"

#include "calc/table_columns.h"
#include "core/clock.h"
#include "core/dates.h"
#include "export/list_export.h"
#include "export/workbook_writer.h"
#include "ui/banner.h"
#include "ui/mouse.h"
#include "ui/background.h"
#include "ui/pause.h"
#include "ui/boxes.h"
#include "screens/list/list_view.h"
#include "ui/fonts.h"
#include "ui/pressable.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/twips.h"
#include "ui/workbook_offer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <string>

namespace memoran {

namespace {

const QColor kBackgroundColour(190, 217, 148);
constexpr QRect kBackgroundRect = TwipsRect(0, -30, 13935, 8655);

const QColor kBoxColour(192, 192, 255);
const QColor kPlateWhite(255, 255, 255);
// The pictures behind the text buttons: white, shading to a light grey.
const QColor kPlateShade(226, 230, 236);
const QColor kPlateBorder(150, 160, 170);
constexpr double kLargePoints = 9.75;

constexpr QRect kYearBoxRect = TwipsRect(120, 150, 1695, 375);
constexpr QRect kYearSearchRect = TwipsRect(1850, 150, 1455, 375);
constexpr QRect kResetRect = TwipsRect(3660, 140, 915, 435);
constexpr QRect kKeywordBoxRect = TwipsRect(4680, 150, 2250, 390);
// One plate holds "絞込検索" and "全検索", each centred on its half.
constexpr QRect kSearchPlateRect = TwipsRect(6960, 150, 3255, 375);
// The halves meet without a gap: 6960 + 1628 = 8588, where the other starts, and 1628 + 1627 =
// 3255, the plate's width.
constexpr QRect kNarrowRect = TwipsRect(6960, 150, 1628, 375);
constexpr QRect kFullSearchRect = TwipsRect(8588, 150, 1627, 375);
constexpr QRect kExportRect = TwipsRect(10440, 150, 1455, 375);

constexpr int kTableLeft = 240;
constexpr int kTableTop = 720;
constexpr int kTableWidth = 9705;
constexpr int kTableHeight = 6615;
// Room kept below the table when the screen is resized.
constexpr int kTableBottomMargin = 700;

constexpr QRect kBannerRect = TwipsRect(780, 2760, 8835, 465);

const char kYearSearchCaption[] = "年度検索";
const char kResetCaption[] = "再表示";
const char kNarrowCaption[] = "絞込検索";
const char kFullSearchCaption[] = "全検索";
const char kExportCaption[] = "エクセル出力";

const char kEmptyYearMessage[] = "空白のキーワードは検索出来ません。";
const char kEmptyKeywordMessage[] = "検索キーワードを入力してください。";
const char kKeywordBanner[] = "検索中です。";

const char kYearSearchHint[] = "年度で絞込検索します。2015-2022 で範囲も検索できます。　";
const char kYearBoxHint[] = "年度を検索します。2015-2022 で範囲も検索できます。";
const char kResetHint[] = "検索結果を破棄して全データを表示します。";
const char kKeywordBoxHint[] = "検索キーワードを入力します。　絞り検索になりますので新規に検索する"
                               "場合は再表示で検索をリセットしてください。";
const char kNarrowHint[] = "現在の検索結果からさらに絞り込んで検索します。";
const char kFullSearchHint[] = "全検索です。検索結果を破棄して新規に検索します。";
const char kExportHint[] = "現在のデータをエクセルに出力します。ファイル名は　◆記念日検索出力."
                           "xlsです。表計算ソフトが必要です。";
// Not the same as nullptr: OnHover() still sends this text out, while nullptr leaves the present
// hint standing.
const char kNoHint[] = "";

const char kExportQuestion1[] = "現在表示されているデータをエクセルに転送します。";
const char kExportQuestion2[] = "実行しますか?";
const char kExportMissing[] = " にアクセス出来ません。　処理を中止します。";
const char kExportLocation[] = "エクセル起動 : 4955   ";
const char kOpeningBanner[] = "エクセルデータを起動しています。しばらくお待ちください。";
const char kOpenedBanner[] = "エクセルデータを起動しました。";
const char kOpenFailedBanner[] = "エクセルデータの起動に失敗しました。";
constexpr double kOpenBannerSeconds = 3;

QLineEdit* MakeSearchBox(const QString& name, const QRect& rect, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(rect);
    QPalette palette = box->palette();
    // Base is the palette's role for the field behind typed text, so the frame and the text keep
    // their own colours.
    palette.setColor(QPalette::Base, kBoxColour);
    box->setPalette(palette);
    return box;
}

QLabel* MakeTextButton(const QString& name, const char* caption, const QRect& rect, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(name);
    label->setGeometry(rect);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString PlateStyle(bool border)
{
    return QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
        " border: %3;")
        .arg(kPlateWhite.name(), kPlateShade.name(),
            border ? QStringLiteral("1px solid ") + kPlateBorder.name() : QStringLiteral("none"));
}

} // namespace

// Makes only the coloured background. The other control pointers are not to be used until Build()
// has run, which is why early calls such as ShowThisYear() and resizeEvent() look at m_built.
ListScreen::ListScreen(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_background(new QWidget(this))
{
    setObjectName(QStringLiteral("ListScreen"));
    setFont(MakeFont(kMeiryoUi, 9));
    FillBackground(this, kBackgroundColour);
    m_background->setObjectName(QStringLiteral("Background"));
    m_background->setGeometry(kBackgroundRect);
    FillBackground(m_background, kBackgroundColour);
}

void ListScreen::setVisible(bool visible)
{
    // Before the screen shows: the controls show with it.
    if (visible)
        Build();
    QWidget::setVisible(visible);
}

void ListScreen::Build()
{
    // Both setVisible() and ShowOccasions() call this, in either order, so later calls must do
    // nothing.
    if (m_built)
        return;
    m_built = true;
    BuildSearchRow();
    BuildTable();

    m_banner = MakeBanner(this, kBannerRect, kMeiryoUi);

    // Over the bare screen the hint is cleared but bold captions stay; over the background strip
    // the captions go back to normal and the hint stays.
    TrackHover(this, kNoHint, Emphasis::None);
    TrackHover(m_background, nullptr, Emphasis::AllNormal);
    // What a resize before now would have done to the table.
    FitTableHeight();
    // 0 means that ShowThisYear() has not been called before the controls existed.
    if (m_pendingYear != 0)
        m_yearBox->setText(QString::number(m_pendingYear));
}

// Members are destroyed before QWidget's destructor deletes the child widgets. Left to its parent,
// the view would for a while point to an m_rows that no longer exists.
ListScreen::~ListScreen()
{
    // The view goes before the rows it shows.
    delete m_tableView;
}

void ListScreen::BuildSearchRow()
{
    // On the screen above the strip, which starts above the screen's top:
    // the places are the screen's own.
    m_yearBox = MakeSearchBox(QStringLiteral("YearBox"), kYearBoxRect, this);
    m_yearBox->setAlignment(Qt::AlignCenter);
    m_yearBox->setFont(MakeFont(kMeiryoUi, kLargePoints));
    m_yearBox->installEventFilter(this);
    TrackHover(m_yearBox, kYearBoxHint, Emphasis::None);

    m_yearSearchButton = MakeTextButton(
        QStringLiteral("YearSearchButton"), kYearSearchCaption, kYearSearchRect, this);
    m_yearSearchButton->setStyleSheet(PlateStyle(true));
    TrackHover(m_yearSearchButton, kYearSearchHint, Emphasis::YearSearch);

    m_resetButton = new QPushButton(QString::fromUtf8(kResetCaption), this);
    m_resetButton->setObjectName(QStringLiteral("ResetButton"));
    m_resetButton->setGeometry(kResetRect);
    m_resetButton->setFont(MakeFont(kMeiryoUi, kLargePoints));
    // The style shades a palette's button colour; a style sheet is drawn as given.
    m_resetButton->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; }"
                       " QPushButton:pressed { background-color: %3; }")
            .arg(kPlateWhite.name(), kPlateBorder.name(), kPlateShade.name()));
    // The one real push button of the row has its own clicked signal; the labels get theirs
    // through eventFilter() and OnClick().
    connect(m_resetButton, &QPushButton::clicked, this, &ListScreen::ShowAllEntries);
    TrackHover(m_resetButton, kResetHint, Emphasis::Reset);

    m_keywordBox = MakeSearchBox(QStringLiteral("KeywordBox"), kKeywordBoxRect, this);
    m_keywordBox->installEventFilter(this);
    TrackHover(m_keywordBox, kKeywordBoxHint, Emphasis::None);

    // Made before the two labels that lie on it, because later siblings stack above earlier ones;
    // made after them, it would cover their texts.
    m_searchPlate = MakeTextButton(QStringLiteral("SearchPlate"), "", kSearchPlateRect, this);
    m_searchPlate->setStyleSheet(PlateStyle(true));
    // Transparent, so that the plate shows through behind the two texts.
    m_narrowButton
        = MakeTextButton(QStringLiteral("NarrowButton"), kNarrowCaption, kNarrowRect, this);
    TrackHover(m_narrowButton, kNarrowHint, Emphasis::Narrow);
    m_fullSearchButton = MakeTextButton(
        QStringLiteral("FullSearchButton"), kFullSearchCaption, kFullSearchRect, this);
    TrackHover(m_fullSearchButton, kFullSearchHint, Emphasis::FullSearch);

    m_exportButton
        = MakeTextButton(QStringLiteral("ExportButton"), kExportCaption, kExportRect, this);
    for (QLabel* button : {m_yearSearchButton, m_narrowButton, m_fullSearchButton, m_exportButton})
        MarkPressable(button, button->text());
    m_exportButton->setStyleSheet(PlateStyle(true));
    TrackHover(m_exportButton, kExportHint, Emphasis::Export);
}

void ListScreen::BuildTable()
{
    // The view gets the address of m_rows, so each change to the rows has to be followed by
    // Refresh() on the view.
    m_tableView = new ListView(&m_rows, this);
    m_tableView->setObjectName(QStringLiteral("AnniversaryList"));
    m_tableView->setGeometry(TwipsRect(kTableLeft, kTableTop, kTableWidth, kTableHeight));
    // Hidden until the first load or generation has filled it.
    m_tableView->hide();
    connect(m_tableView, &ListView::mousePressed, this,
        [this](Qt::MouseButton button, int place, int col, QPoint) {
            OnTablePress(button, place, col);
        });
    // Moving over the table clears the hint and leaves bold captions as they are.
    connect(m_tableView, &ListView::mouseMoved, this, [this](int, int, QPoint) {
        OnHover({kNoHint, Emphasis::None});
    });
}

void ListScreen::TrackHover(QWidget* widget, const char* hint, Emphasis emphasis)
{
    // Without tracking, a widget gets moves only while a button is held, and hovering would go
    // unnoticed.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    // eventFilter() looks the entry up by the widget's address; calling this again for the same
    // widget replaces its hint and emphasis.
    m_hovers[widget] = {hint, emphasis};
}

void ListScreen::OnHover(const Hover& hover)
{
    if (hover.hint != nullptr)
        emit hintRequested(QString::fromUtf8(hover.hint));
    switch (hover.emphasis) {
    case Emphasis::None:
        break;
    case Emphasis::YearSearch:
        SetBold(m_yearSearchButton, true);
        break;
    case Emphasis::Reset:
        SetBold(m_resetButton, true);
        break;
    case Emphasis::Narrow:
    case Emphasis::FullSearch:
        // The two halves touch, so the pointer can pass from one to the other without crossing the
        // background that would reset them. Each therefore sets itself bold and the other back in
        // one step.
        SetBold(m_narrowButton, hover.emphasis == Emphasis::Narrow);
        SetBold(m_fullSearchButton, hover.emphasis == Emphasis::FullSearch);
        break;
    case Emphasis::Export:
        SetBold(m_exportButton, true);
        break;
    case Emphasis::AllNormal:
        // Without this step a caption would stay bold after the pointer left it, since the other
        // cases reset nothing, apart from the two halves of the plate.
        for (QWidget* widget : {static_cast<QWidget*>(m_yearSearchButton),
                 static_cast<QWidget*>(m_narrowButton), static_cast<QWidget*>(m_fullSearchButton),
                 static_cast<QWidget*>(m_exportButton), static_cast<QWidget*>(m_resetButton)})
            SetBold(widget, false);
        break;
    }
}

bool ListScreen::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Moves only: entering a control also "enters" its parents, which the
    // pointer need not have crossed.
    if (type == QEvent::MouseMove) {
        // Looked up by object, so moves over a widget that was not registered fall through to the
        // checks below.
        if (auto found = m_hovers.find(watched); found != m_hovers.end()) {
            OnHover(found->second);
            // A text box still selects by dragging. Other moves are eaten: one
            // left to a box or the button would reach the strip behind it.
            const bool dragging = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
            // The hover is handled first, then the move goes on to the box, which needs it to
            // extend the selection.
            if (dragging && (watched == m_yearBox || watched == m_keywordBox))
                return false;
            // A move a control leaves unhandled would reach its parent, whose
            // hover would undo this one.
            event->accept();
            return true;
        }
    }
    if (type == QEvent::KeyPress) {
        if (watched == m_yearBox || watched == m_keywordBox)
            return OnBoxKey(static_cast<QLineEdit*>(watched), event);
    }
    for (QWidget* clickable :
        {static_cast<QWidget*>(m_yearSearchButton), static_cast<QWidget*>(m_narrowButton),
            static_cast<QWidget*>(m_fullSearchButton), static_cast<QWidget*>(m_exportButton)}) {
        if (watched == clickable)
            return OnClick(clickable, event);
    }
    return QWidget::eventFilter(watched, event);
}

bool ListScreen::OnClick(QWidget* widget, QEvent* event)
{
    bool clicked = false;
    // An event the click tracker does not take goes on to the label. One it takes is eaten, also
    // when it does not yet complete a click.
    if (!m_clicks.Handle(widget, event, &clicked))
        return false;
    if (!clicked)
        return true;
    if (widget == m_yearSearchButton)
        RunYearSearch();
    else if (widget == m_narrowButton)
        RunKeywordNarrowing();
    else if (widget == m_fullSearchButton)
        RunFullSearch();
    else if (widget == m_exportButton)
        RunExport();
    return true;
}

bool ListScreen::OnBoxKey(QLineEdit* box, QEvent* event)
{
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        // Only the text goes; the rows keep the result of the last search.
        box->clear();
        return true;
    }
    // Return and the keypad's Enter start the search that belongs to the box. Other keys return
    // false so that they reach the line edit and can be typed.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (box == m_yearBox)
        RunYearSearch();
    else
        RunKeywordNarrowing();
    return true;
}

void ListScreen::ShowThisYear()
{
    // Before the controls exist the year is only remembered, and Build() puts it into the box.
    // Either way no search is run.
    const int year = int(Today().year());
    if (!m_built) {
        m_pendingYear = year;
        return;
    }
    m_yearBox->setText(QString::number(year));
}

void ListScreen::ShowOccasions()
{
    // The view is used below, and a caller may come here before the screen was ever shown.
    Build();
    const AnniversaryDb& db = m_session.anniversaries;
    // The revision tells whether the database changed since the rows were last set. Without this
    // return, each search or key press would reset the rows and lose the narrowing done so far.
    if (db.revision == m_shownRevision)
        return;
    m_shownRevision = db.revision;
    // The rows are given the address of the session's table, and the view is refreshed only after
    // that, so it never presents the old places as the new list.
    m_rows.Reset(&db.occasions);
    m_tableView->Refresh(ListView::Scroll::ToTop);
    m_tableView->show();
}

void ListScreen::HideTable()
{
    // A focused view being hidden passes the focus on, and a table view takes
    // that for Tab: its current cell would move one column on.
    m_tableHadFocus = m_tableView->hasFocus();
    if (m_tableHadFocus)
        m_tableView->clearFocus();
    m_tableView->hide();
}

void ListScreen::ShowTable()
{
    m_tableView->show();
    // The focus returns only if HideTable() took it; a search started from a text box leaves the
    // focus in that box.
    if (m_tableHadFocus)
        m_tableView->setFocus();
}

// Has to be followed by EndSearch(), or the table stays hidden and the banner stays up. Callers
// therefore check for empty input before they come here.
void ListScreen::BeginSearch(const QString& banner)
{
    m_banner->setText(banner);
    // Raised because the table and the other controls are siblings that could cover it.
    m_banner->raise();
    m_banner->show();
    HideTable();
    // Drawn now: the search itself runs without returning to the event loop.
    if (isVisible())
        m_banner->repaint();
}

void ListScreen::EndSearch()
{
    // The rows found may all stand above the place the view showed.
    m_tableView->Refresh(ListView::Scroll::ToTop);
    ShowTable();
    m_banner->hide();
}

void ListScreen::RunYearSearch()
{
    // Comes before the years are read, so that the bounds and the rows belong to the same state of
    // the database.
    ShowOccasions();
    const YearRange& years = m_session.anniversaries.years;
    const YearSearch search
        = ParseYearSearch(m_yearBox->text().toStdString(), years.first, years.last);
    // The box takes the parser's form of the text, even when the search then turns out to be
    // empty.
    m_yearBox->setText(ToQString(search.boxText));
    if (search.empty) {
        ShowBox(kEmptyYearMessage, BoxIcon::Critical, BoxButtons::Ok);
        return;
    }
    BeginSearch(ToQString(YearSearchBanner(search)));
    // Works on the rows as earlier searches left them; nothing is unhidden here first.
    m_rows.NarrowByYear(search);
    EndSearch();
}

void ListScreen::RunKeywordNarrowing()
{
    ShowOccasions();
    // The box keeps what was typed; only the search uses the normalised form.
    const std::string keyword = m_keywordBox->text().toStdString();
    if (keyword.empty()) {
        ShowBox(kEmptyKeywordMessage, BoxIcon::Critical, BoxButtons::Ok);
        return;
    }
    // The banner is up before the search starts, because the event loop does not run until it is
    // over.
    BeginSearch(QString::fromUtf8(kKeywordBanner));
    m_rows.NarrowByKeyword(keyword);
    EndSearch();
}

void ListScreen::RunFullSearch()
{
    ShowOccasions();
    m_rows.UnhideAll();
    // Needed although the narrowing refreshes again: with an empty keyword RunKeywordNarrowing()
    // returns after its message, and the view would still show the old count over rows that are
    // already unhidden.
    m_tableView->Refresh(ListView::Scroll::KeepTop);
    RunKeywordNarrowing();
}

void ListScreen::ShowAllEntries()
{
    ShowOccasions();
    // Also the slot of the reset button. The text in the two search boxes is not touched.
    m_rows.ShowAll();
    m_tableView->Refresh(ListView::Scroll::KeepTop);
}

void ListScreen::RunExport()
{
    ShowOccasions();
    // Any answer but Yes ends the export before the file is looked at.
    if (ShowBox(SetMessageLines(m_session.messageLines, {kExportQuestion1, kExportQuestion2}),
            BoxIcon::Question, BoxButtons::YesNo)
        != kAnswerYes)
        return;
    const std::string path = ListExportPath(m_session.folder);
    // The workbook must already be there; a missing one stops the export with a message and is not
    // created here.
    if (!ListExportFileExists(path)) {
        ShowBox(path + kExportMissing, BoxIcon::None, BoxButtons::Ok);
        return;
    }
    // The rows are passed as they stand, so what earlier searches and sorting did to them is what
    // the writer has to work from.
    if (const IoResult saved = SaveListWorkbook(path, m_rows); !saved.ok()) {
        ShowErrorBox(kExportLocation, saved);
        return;
    }
    const WorkbookOffer offer
        = OfferToOpenWorkbook(path, WorkbookOfferLines({}), m_session.messageLines, [this] {
              // Handed over as a callback that announces the opening. repaint() draws at once,
              // where update() would wait for the event loop: first the screen, then the banner on
              // top of it.
              m_banner->setText(QString::fromUtf8(kOpeningBanner));
              m_banner->raise();
              if (isVisible())
                  repaint();
              m_banner->show();
              if (isVisible())
                  m_banner->repaint();
          });
    if (!offer.accepted)
        return;
    // The same banner changes from the announcement to the result, so the text is replaced without
    // hiding it in between.
    m_banner->setText(QString::fromUtf8(offer.Opened() ? kOpenedBanner : kOpenFailedBanner));
    if (isVisible())
        m_banner->repaint();
    // The result stays readable for three seconds; hiding the banner directly would leave no time
    // to see it.
    Pause(kOpenBannerSeconds);
    m_banner->hide();
}

// A press with any button on a cell or column title copies the current cell's text into the
// keyword box. Only a left press on a title, without Shift, also sorts.
void ListScreen::OnTablePress(Qt::MouseButton button, int place, int col)
{
    ShowOccasions();
    if (place == ListView::kNoPlace || col < 0)
        return;
    // The view made a pressed data cell current before it reported the
    // press. Until a cell has been made current the load leaves it on the
    // header, whose text is no keyword.
    if (m_rows.CurrentRow() != ListRows::kHeaderRow) {
        // Reads the current cell, not the pressed place: after a press on a column title the box
        // gets the text of the cell chosen before, never the title.
        std::string buffer;
        m_keywordBox->setText(
            ToQString(m_rows.Text(m_rows.CurrentRow(), m_rows.CurrentCol(), buffer)));
    }
    if (button != Qt::LeftButton || place != ListRows::kHeaderRow
        || QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
        return;
    HideTable();
    // The direction is kept in the screen and passed by address, so it lasts from one press to the
    // next. The result says whether the view should jump to the top or stay where it was.
    const bool toTop = m_rows.SortByHeader(col, &m_direction);
    m_tableView->Refresh(toTop ? ListView::Scroll::ToTop : ListView::Scroll::KeepTop);
    ShowTable();
}

void ListScreen::showEvent(QShowEvent* event)
{
    // Catches up with a database that changed while the screen was hidden; with an unchanged
    // revision the rows and their narrowing stay.
    ShowOccasions();
    QWidget::showEvent(event);
}

void ListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize before Build() finds no table yet; Build() fits the height itself at its end.
    if (m_built)
        FitTableHeight();
}

void ListScreen::FitTableHeight()
{
    // A screen 500 pixels high, with the table at 48 and a margin of 47, gives 500 - 48 - 47 =
    // 405. The width never changes.
    const int height = this->height() - m_tableView->y() - TwipsToPixels(kTableBottomMargin);
    // Too small a screen keeps the last height.
    if (height > 0)
        m_tableView->resize(m_tableView->width(), height);
}

} // namespace memoran
