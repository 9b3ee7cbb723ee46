/*
 * Lists the events of the coming days in a few slots, each with text rows in one shared grid and a
 * photo label beside them. A list is set first, by BuildUpcomingList or SetUpcomingList;
 * OpenWindow then shows the window and fills the slots from entry 1. Buttons, keys and wheel all
 * end in Step, which moves m_firstShown within the list and refills the slots through
 * ShowEntriesFrom. The controls are built late, on first need, so methods that use them call Build
 * beforehand or check m_built.
 */
#include "screens/reminders/upcoming_window.h"

#include "screens/reminders/face_photo.h"

#include "core/clock.h"
#include "store/anniversary_db.h"
#include "store/photo_links.h"
#include "ui/back_button.h"
#include "ui/background.h"
#include "ui/banner.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "ui/pause.h"
#include "ui/photo_file.h"
#include "ui/picture_store.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/twips.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace memoran {

namespace {

const char kCaption[] = "直近のイベント";
constexpr QSize kWindowSize = TwipsSize(6510, 6315);
constexpr double kWindowPoints = 9.75;
constexpr QPoint kOffsetFromFrame = TwipsPoint(2500, 1500);

// The range labels: "yyyy年mm月dd日" ～ "yyyy年mm月dd日", the first
// right-aligned against the dash; the length of the range inside the frame.
constexpr QRect kFirstDayRect = TwipsRect(120, 225, 1995, 300);
constexpr QRect kDashRect = TwipsRect(2130, 225, 270, 300);
constexpr QRect kLastDayRect = TwipsRect(2415, 225, 1995, 300);
constexpr QRect kRangeLengthRect = TwipsRect(240, 240, 2220, 270);
const char kRangeDash[] = "～";

constexpr QRect kBackButtonRect = TwipsRect(4920, 180, 915, 435);

// The step buttons, page label, range length, slots and photos are placed relative to this frame;
// the back button, the two range days and the banner relative to the window.
constexpr QRect kFrameRect = TwipsRect(240, 600, 5895, 5295);
const QColor kFrameColour(255, 255, 255);
constexpr QSize kStepButtonSize = TwipsSize(495, 330);
constexpr QPoint kStepForwardPlace = TwipsPoint(2520, 180);
constexpr QPoint kStepBackPlace = TwipsPoint(3120, 180);
// A held button repeats after 400 ms and then every 80 ms, about twelve entries a second.
constexpr int kStepRepeatDelayMs = 400;
constexpr int kStepRepeatIntervalMs = 80;
constexpr QRect kPageLabelRect = TwipsRect(3840, 240, 1900, 270);

constexpr int kSlotsLeft = 240;
constexpr int kSlotsTop = 600;
constexpr QRect kSlotsRect = TwipsRect(kSlotsLeft, kSlotsTop, 3615, 4455);
constexpr int kSlotRows = UpcomingWindow::kSlotCount * UpcomingWindow::kRowsPerSlot;
constexpr int kSlotRowHeight = 360;
constexpr int kSlotColWidths[] = {1100, 2200, 50};
constexpr int kDaysCol = 0;
constexpr int kTextCol = 1;
constexpr int kPhotoCol = 2;
const Color kDaysBack = Rgb(255, 250, 220);
const Color kDaysFore = Rgb(192, 0, 0);
constexpr int kShapeWidth = 3615;
constexpr int kShapeHeight = 1095;
// Three rows of 360 make up the pitch, so each box surrounds the three text rows of its entry.
// Boxes are 15 higher than the pitch, which makes neighbours overlap at their borders. The photo
// tops advance by the same 1080; a change to one of these values needs the others changed with it.
constexpr int kSlotPitch = 1080;
const QColor kShapeColour(128, 128, 128);

constexpr int kPhotoLeft = 3960;
constexpr int kPhotoTops[UpcomingWindow::kSlotCount] = {720, 1800, 2880, 3960};
constexpr int kPhotoHeight = 900;

constexpr QRect kBannerRect = TwipsRect(240, 2640, 5895, 465);
const char kStepForwardName[] = "次へ";
const char kStepBackName[] = "前へ";
const char kNoEntriesBanner[] = "直近のイベントは登録されていません。";
constexpr double kNoEntriesSeconds = 1.2;

// The error box names where a failure happened.
const char kPhotoLocation[] = "顔写真読込 :  1227  ";

QPushButton* MakeStepButton(const QString& name, const char* caption, PictureStore::Named picture,
    QPoint place, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // A picture without text: the name is for a screen reader.
    button->setAccessibleName(QString::fromUtf8(caption));
    button->setGeometry(QRect(place, kStepButtonSize));
    button->setFlat(true);
    // Without this a click would move the focus to the button, and the arrow keys would no longer
    // go straight to the window.
    button->setFocusPolicy(Qt::NoFocus);
    // Held down, it goes on stepping; a press is still one entry.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(kStepRepeatDelayMs);
    button->setAutoRepeatInterval(kStepRepeatIntervalMs);
    button->setIcon(QIcon(PictureStore::NamedPicture(picture, kStepButtonSize)));
    button->setIconSize(kStepButtonSize);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    return button;
}

} // namespace

UpcomingWindow::UpcomingWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("UpcomingWindow"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setFont(MakeFont(kMeiryoUi, kWindowPoints));
    setFixedSize(kWindowSize);
    setMouseTracking(true);
    installEventFilter(this);
    // The window takes the keys itself: its buttons are for the mouse.
    setFocusPolicy(Qt::StrongFocus);
}

// Qt's show() and showNormal() both come through here, so the controls exist however the window is
// first shown. Hiding builds nothing.
void UpcomingWindow::setVisible(bool visible)
{
    // Before the window shows: the controls show with it.
    if (visible)
        Build();
    QWidget::setVisible(visible);
}

// Does its work once; later calls return at once, so it can be called freely. The flag is set
// before the controls are made, so a call arriving meanwhile does not make them twice. A list that
// was set earlier gets its range labels here, because SetUpcomingList had no labels to write to.
void UpcomingWindow::Build()
{
    if (m_built)
        return;
    m_built = true;
    BuildControls();
    if (m_listSet)
        ShowRange();
}

// Left to Qt, the view would be deleted with the other child widgets in the base class destructor,
// which runs after this class's members are gone.
UpcomingWindow::~UpcomingWindow()
{
    // The view lets go of its Grid before the Grid, a member, goes.
    delete m_slotsView;
}

void UpcomingWindow::BuildControls()
{
    const char* const rangeNames[] = {"FirstDayLabel", "LastDayLabel", "RangeLengthLabel"};
    for (int i = 0; i < 3; ++i) {
        m_rangeLabels[i] = new QLabel(this);
        m_rangeLabels[i]->setObjectName(QString::fromLatin1(rangeNames[i]));
    }
    m_rangeLabels[0]->setGeometry(kFirstDayRect);
    m_rangeLabels[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_rangeDash = new QLabel(QString::fromUtf8(kRangeDash), this);
    m_rangeDash->setObjectName(QStringLiteral("RangeDash"));
    m_rangeDash->setGeometry(kDashRect);
    m_rangeDash->setAlignment(Qt::AlignCenter);
    m_rangeLabels[1]->setGeometry(kLastDayRect);
    m_rangeLabels[1]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_backButton = MakeBackButton(this, QStringLiteral("BackButton"), kBackButtonRect);
    m_backButton->setMouseTracking(true);
    m_backButton->installEventFilter(this);
    m_backButton->setFocusPolicy(Qt::NoFocus);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("SlotsFrame"));
    m_frame->setGeometry(kFrameRect);
    FillBackground(m_frame, kFrameColour);
    m_frame->setMouseTracking(true);
    m_frame->installEventFilter(this);

    // The range length stands in the frame, left of the step buttons.
    m_rangeLabels[2]->setParent(m_frame);
    m_rangeLabels[2]->setGeometry(kRangeLengthRect);

    m_stepForwardButton = MakeStepButton(QStringLiteral("StepForwardButton"), kStepForwardName,
        PictureStore::Named::StepForward, kStepForwardPlace, m_frame);
    m_stepBackButton = MakeStepButton(QStringLiteral("StepBackButton"), kStepBackName,
        PictureStore::Named::StepBack, kStepBackPlace, m_frame);
    connect(m_stepForwardButton, &QPushButton::clicked, this, &UpcomingWindow::StepForward);
    connect(m_stepBackButton, &QPushButton::clicked, this, &UpcomingWindow::StepBack);

    m_pageLabel = new QLabel(m_frame);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    m_pageLabel->setGeometry(kPageLabelRect);
    m_pageLabel->setAlignment(Qt::AlignCenter);

    Grid& grid = m_slotsGrid;
    grid.Reset(kSlotRows, int(std::size(kSlotColWidths)));
    grid.SetAllRowHeights(kSlotRowHeight);
    for (int c = 0; c < int(std::size(kSlotColWidths)); ++c)
        grid.SetColWidth(c, kSlotColWidths[c]);
    grid.SetColAlign(kDaysCol, Align::Center);
    grid.SetColAlign(kTextCol, Align::Right);
    // The file name is kept in the grid as text but not displayed; the pictures themselves are in
    // the labels of m_photos.
    grid.SetColHidden(kPhotoCol, true);
    grid.SetEditable(false);
    m_slotsView = new GridView(&m_slotsGrid, m_frame);
    m_slotsView->setObjectName(QStringLiteral("SlotsGrid"));
    m_slotsView->setGeometry(kSlotsRect);
    m_slotsView->SetHeadersVisible(false);
    m_slotsView->SetScrollBars(false);
    m_slotsView->SetGridLines(false);
    m_slotsView->setFrameShape(QFrame::NoFrame);
    m_slotsView->setFocusPolicy(Qt::NoFocus);
    m_slotsView->setMouseTracking(true);
    // In a Qt scroll area mouse and wheel events arrive at the viewport, so a filter on the view
    // itself would miss them.
    m_slotsView->viewport()->installEventFilter(this);

    for (int k = 0; k < kSlotCount; ++k) {
        auto* shape = new QFrame(m_frame);
        shape->setObjectName(QStringLiteral("SlotShape%1").arg(k + 1));
        shape->setGeometry(
            TwipsRect(kSlotsLeft, kSlotsTop + kSlotPitch * k, kShapeWidth, kShapeHeight));
        shape->setFrameShape(QFrame::Box);
        QPalette palette = shape->palette();
        palette.setColor(QPalette::WindowText, kShapeColour);
        shape->setPalette(palette);
        // The boxes are made after the grid view and lie over it. They let the mouse through, so
        // that moves and the wheel still reach the viewport and its filter.
        shape->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_slotShapes[k] = shape;

        auto* photo = new QLabel(m_frame);
        photo->setObjectName(QStringLiteral("Photo%1").arg(k + 1));
        photo->setFrameShape(QFrame::Box);
        photo->setScaledContents(true);
        photo->move(TwipsPoint(kPhotoLeft, kPhotoTops[k]));
        photo->resize(TwipsSize(kPhotoHeight, kPhotoHeight));
        photo->hide();
        photo->setMouseTracking(true);
        // A move onto a photo has to take the bold face off the back button, just as a move over
        // the frame does.
        photo->installEventFilter(this);
        m_photos[k] = photo;
    }

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("Banner"));
    m_banner->setGeometry(kBannerRect);
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setFont(BannerFont(kMsPGothic));
    FillBackground(m_banner, BannerColour());
    m_banner->hide();
}

IoResult UpcomingWindow::BuildUpcomingList()
{
    const Ymd today = Today();
    const int rangeDays = m_session.settings.upcomingRangeDays;
    // The session's occasions, as the file holds them: the names the photos
    // are linked by are the file's, cut to its field.
    const std::vector<AnniversaryEntry> records
        = StoredEntriesInDates(m_session.anniversaries.occasions, PackedDate(today),
            PackedDate(AddDays(today, rangeDays)));
    std::vector<PhotoEntry> links;
    // The photos only decorate the list: without the link file every
    // person shows the placeholder.
    IoResult result = LoadPhotoLinks(PhotoLinkFilePath(m_session.folder), &links);
    // The qualifier is needed: inside the class the bare name means this method, which takes no
    // arguments.
    SetUpcomingList(memoran::BuildUpcomingList(records, links, today, rangeDays));
    // A failure to read the links is returned only after the list has been set, so the caller can
    // report it and still open the window.
    return result;
}

// Puts the range into the labels if they exist and goes back to the first entry. The slots are not
// refilled here; OpenWindow does that, so it belongs after this call.
void UpcomingWindow::SetUpcomingList(UpcomingList list)
{
    m_list = std::move(list);
    m_listSet = true;
    if (m_built)
        ShowRange();
    m_firstShown = 1;
}

void UpcomingWindow::ShowRange()
{
    m_rangeLabels[0]->setText(ToQString(RangeDayText(m_list.firstDay)));
    m_rangeLabels[1]->setText(ToQString(RangeDayText(m_list.lastDay)));
    m_rangeLabels[2]->setText(ToQString(RangeLengthText(m_list.rangeDays)));
}

// Expects the list to be set already. With an empty one, ShowEntriesFrom shows the banner for a
// moment and hides the window again before this method returns.
void UpcomingWindow::OpenWindow()
{
    Build();
    if (QWidget* frame = parentWidget())
        move(frame->pos() + kOffsetFromFrame);
    SetBold(m_backButton, false);
    // A window the user minimised comes back as it was, in front.
    showNormal();
    raise();
    activateWindow();
    // A new opening may report a broken photo again; steps within one opening do not.
    m_reportedPhotos.clear();
    m_firstShown = 1;
    ShowEntriesFrom(m_firstShown);
    UpdatePageText();
}

// Fills the slots from entry `first`, counted from 1. Entries sit at first - 1 in the vector, and
// slots without an entry are emptied.
void UpcomingWindow::ShowEntriesFrom(int first)
{
    Build();
    const int count = EntryCount();
    // With four slots and 10 entries, first 3 gives last 6. With 3 entries or fewer last is the
    // count. The loop below checks both ends again, so first 5 of 6 entries fills two slots and
    // stops at 6.
    const int last = count > kSlotCount - 1 ? first + kSlotCount - 1 : count;

    Grid& grid = m_slotsGrid;
    grid.BeginUpdate();
    // Every cell is emptied first; otherwise a shorter fill would leave the previous entries
    // standing in the lower slots.
    for (int r = 0; r < kSlotRows; ++r) {
        for (int c = 0; c < grid.Cols(); ++c)
            grid.SetText(r, c, {});
    }
    // Pointers into m_list, so the list must not be replaced during the fill. They are last
    // followed in the photo loop, before the error box opens.
    std::vector<const UpcomingEntry*> shown;
    for (int i = first; i <= last && i >= 1 && i <= count; ++i) {
        const UpcomingEntry& entry = m_list.entries[std::size_t(i - 1)];
        // The entry's first row, found from the number of slots already filled: with three rows a
        // slot, the second entry starts at row 3.
        const int b = kRowsPerSlot * int(shown.size());
        grid.SetText(b, kDaysCol, DaysLeftText(entry.daysLeft));
        grid.SetText(b, kTextCol, DateAndWeekdayText(entry, m_session.displayOptions.showRokuyo));
        grid.SetText(b + 1, kTextCol, entry.name);
        grid.SetText(b + 2, kTextCol, UpcomingLabelText(entry));
        grid.SetText(b + 2, kPhotoCol, entry.photoFile);
        shown.push_back(&entry);
    }
    grid.ModifyStyle(0, kDaysCol, kSlotRows - 1, kDaysCol, [](CellStyle& style) {
        style.back = kDaysBack;
        style.fore = kDaysFore;
        style.bold = 1;
    });
    grid.EndUpdate();

    // At most one box per fill, after it, and once per file while the window
    // is open: a broken photo must neither hide the reminders of the slots
    // below it nor come back at every step.
    QString firstError;
    for (int k = 0; k < kSlotCount; ++k) {
        if (k >= int(shown.size())) {
            m_photos[k]->clear();
            m_photos[k]->hide();
            continue;
        }
        const std::string& file = shown[std::size_t(k)]->photoFile;
        QString error;
        // The order of the conditions matters. ShowPhoto runs for every filled slot; a failing
        // file is entered in m_reportedPhotos, where insert succeeds only the first time; and only
        // the first such error of this fill is kept for the box.
        if (!ShowPhoto(k + 1, file, &error) && m_reportedPhotos.insert(file).second
            && firstError.isEmpty())
            firstError = error;
    }
    if (!firstError.isEmpty())
        ShowErrorBox(kPhotoLocation, kInvalidPictureCode, firstError.toStdString());

    // Nothing was filled: the list is empty or `first` lies outside it. The banner is raised above
    // the frame, stays for 1.2 seconds, and then the window closes itself.
    if (shown.empty()) {
        m_banner->setText(QString::fromUtf8(kNoEntriesBanner));
        m_banner->raise();
        m_banner->show();
        Pause(kNoEntriesSeconds);
        m_banner->hide();
        hide();
    }
}

// Tries up to three sources in turn: the person's own photo, the placeholder file, the built-in
// placeholder. Returns false, with `error` filled, only when the own photo exists but cannot be
// decoded. A missing photo counts as success and simply shows the placeholder.
bool UpcomingWindow::ShowPhoto(int slot, const std::string& photoFile, QString* error)
{
    QLabel* frame = m_photos.at(slot - 1);
    const int height = TwipsToPixels(kPhotoHeight);
    // Photos are decoded in device pixels: a height of 60 on a screen scaled by 1.5 is read at 90
    // pixels, and stays sharp there.
    const qreal scale = devicePixelRatioF();
    const QString folder = ToQString(m_session.folder.photos);
    // A name from the link file never becomes a path of its own.
    const QString placeholderPath = folder + QString::fromUtf8(kPlaceholderPhotoFile);
    const QString path = folder + ToQString(photoFile);
    const bool ownPhoto = IsPlainFileName(photoFile) && QFileInfo(path).isFile();

    bool decoded = true;
    FacePhoto photo = LoadFacePhoto(ownPhoto ? path : placeholderPath, int(height * scale));
    if (photo.image.isNull() && ownPhoto) {
        decoded = false;
        *error = ToQString(photoFile) + QStringLiteral(" : ") + photo.error;
        photo = LoadFacePhoto(placeholderPath, int(height * scale));
    }
    QImage image = photo.image;
    QSize shown = photo.shownSize;
    if (image.isNull()) {
        // The placeholder file itself is gone or broken: the built-in one.
        image = PictureStore::PlaceholderPhoto();
        shown = image.size();
    }
    // The label takes its width from the photo's proportions: at height 60, a shown size of 300 by
    // 400 gives 45. It must fit them, because the label stretches its contents to its own size.
    const int width = std::max(1, int(qRound(double(height) * shown.width() / shown.height())));
    QPixmap pixmap = QPixmap::fromImage(image);
    // Marks the pixels as device pixels, matching the scaled height the photo was decoded at.
    pixmap.setDevicePixelRatio(scale);
    frame->resize(width, height);
    frame->setPixmap(pixmap);
    frame->show();
    return decoded;
}

void UpcomingWindow::StepForward()
{
    Step(1);
}

void UpcomingWindow::StepBack()
{
    Step(-1);
}

// Moves the first shown entry by `entries`, negative for earlier ones, and stops at either end of
// the list.
void UpcomingWindow::Step(int entries)
{
    Build();
    // The last four entries are the furthest the slots go.
    const int last = std::max(1, EntryCount() - (kSlotCount - 1));
    m_firstShown = std::clamp(m_firstShown + entries, 1, last);
    UpdatePageText();
    // An empty list is not filled again, since that would bring up the banner and close the window
    // at a mere key press.
    if (EntryCount() >= 1)
        ShowEntriesFrom(m_firstShown);
}

// The arrows move by one entry, the page keys by a whole set of slots. Step limits the result:
// with 10 entries and four slots, Page Down from 5 aims at 9 and lands on 7.
void UpcomingWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        StepForward();
        break;
    case Qt::Key_Up:
        StepBack();
        break;
    case Qt::Key_PageDown:
        Step(kSlotCount);
        break;
    case Qt::Key_PageUp:
        Step(-kSlotCount);
        break;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As "戻る".
        hide();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool UpcomingWindow::TakeWheel(QWheelEvent* event)
{
    // One entry a notch (120), a fine wheel's small deltas added up; the
    // wheel turned away from the user shows earlier entries.
    m_wheelRest += event->angleDelta().y();
    // Deltas of 50, 50 and 50 add up to 150: one notch, with 30 kept for the next event. Division
    // and remainder both round towards zero, so -150 gives -1 and -30 and the two directions
    // behave alike.
    const int notches = m_wheelRest / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRest %= QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        Step(-notches);
    // Accepted even when no full notch has come together, so that Qt does not pass the event on to
    // a parent.
    event->accept();
    return true;
}

// Takes the wheel over the rest of the window; over the slots, eventFilter catches it first.
void UpcomingWindow::wheelEvent(QWheelEvent* event)
{
    TakeWheel(event);
}

void UpcomingWindow::UpdatePageText()
{
    m_pageLabel->setText(ToQString(UpcomingPageText(m_firstShown, EntryCount(), kSlotCount)));
}

// The constructor installs this filter before the controls are built, so events can arrive while
// there is no grid view yet; hence the test for null. Whatever is not a wheel event over the slots
// goes to the back button's filter, where a press hides the window.
bool UpcomingWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The slots grid would take the wheel for a scroll it does not have.
    if (event->type() == QEvent::Wheel && m_slotsView != nullptr
        && watched == m_slotsView->viewport())
        return TakeWheel(static_cast<QWheelEvent*>(event));
    return FilterBackButton(watched, event, m_backButton, [this] { hide(); });
}

} // namespace memoran
