/*
 * Runs the face photo panel: it lists the photo folder, shows five photos at a time and writes the
 * link between a photo and a registered name to the link file. Open builds m_folderList and resets
 * the offset and selection, then PictureShow decodes the visible slots, so Open comes before
 * paging or choosing names. Mouse input arrives through eventFilter, which leads to Page,
 * SelectSlot or OpenPhotoFolder, while a click in the names list leads to ChooseName. Slots count
 * from 0 and photos from 1, joined by photo = m_offset + slot + 1. An undecodable picture can call
 * Open again from inside PictureShow, so the list and offset may differ when PictureShow returns.
 */
#include "screens/tools/photo_panel.h"

#include "core/atomic_writer.h"
#include "core/file_error.h"
#include "core/messages.h"
#include "core/paths.h"
#include "store/backups.h"
#include "store/master_file.h"
#include "store/photo_folder.h"
#include "store/photo_links.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "ui/pause.h"
#include "ui/photo_file.h"
#include "ui/picture_store.h"
#include "ui/pressable.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/shell.h"
#include "ui/twips.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cerrno>

namespace memoran {

namespace {

// kNamesListHint calls the target box yellow, so a change of this colour needs that text changed
// too.
const QColor kSelectedColour(255, 255, 0);
const QColor kNameBoxColour(255, 255, 255);
const QColor kLinkedFlashColour(0, 255, 255);
const QColor kEndFlashColour(255, 0, 0);
const QColor kPanelColour(177, 206, 222);
const QColor kButtonColour(255, 255, 255);

constexpr int kSlotLeft = 840;
// Slots repeat every 1200 units and are 1080 high, which leaves 120 between photos. Each name box
// top is its slot top plus 480, so the two tables have to move together.
constexpr int kSlotTops[kPhotoSlotCount] = {120, 1320, 2520, 3720, 4920};
constexpr int kSlotWidth = 1575;
constexpr int kSlotHeight = 1080;
constexpr int kNameBoxLeft = 2520;
constexpr int kNameBoxTops[kPhotoSlotCount] = {600, 1800, 3000, 4200, 5400};
constexpr int kNameBoxWidth = 1575;
constexpr int kNameBoxHeight = 330;
constexpr QRect kUpArrowRect = TwipsRect(2520, 180, 495, 330);
constexpr QRect kDownArrowRect = TwipsRect(3030, 180, 495, 330);
constexpr QRect kPageLabelRect = TwipsRect(3555, 210, 1305, 255);
constexpr QRect kFolderButtonRect = TwipsRect(5040, 150, 1215, 375);
constexpr int kNamesListTop = 800;
constexpr int kNamesListStep = 700;
constexpr int kNamesListWidth = 1935;
constexpr int kNamesListHeight = 2535;
// The list stands this far right of the name box it serves.
constexpr int kNamesListGap = 100;

constexpr double kFlashSeconds = 0.2;
constexpr double kQuitPauseSeconds = 0.2;

const char kFolderCaption[] = "顔写真場所";
const char kFolderHint[] = "顔写真が収納されているホルダーをエクスプローラで開きます。　"
                           "すでにエクスプローラが開いている場合は閉じてください。";
const char kNamesListHint[] = "クリックすると黄色のテキストボックスへ名前が転送され保存されます。リ"
                              "スト最上段の空白は削除用です。";
const char kUnfilledName[] = "未登録";
// The page arrows show no caption; a screen reader announces these.
const char kUpArrowName[] = "前のページ";
const char kDownArrowName[] = "次のページ";
// Leading text for ShowErrorBox: this one serves Open, FillNamesList and ChooseName, the next one
// the steps that draw a slot.
const char kOpenLocation[] = "顔写真登録 :  1353   ";
const char kShowLocation[] = "PictureShow :  1364   ";

// Places the names list to the right of a slot's name box. The left edge is fixed at 2520 + 1575 +
// 100 = 4195; the top moves 700 per slot, less than the 1200 between slots, so slot 4 gives 800 +
// 2800 = 3600.
QRect NamesListRect(int slot)
{
    return TwipsRect(kNameBoxLeft + kNameBoxWidth + kNamesListGap,
        kNamesListTop + kNamesListStep * slot, kNamesListWidth, kNamesListHeight);
}

} // namespace

PhotoPanel::PhotoPanel(Session& session, QWidget* parent)
    : QFrame(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("PhotoPanel"));
    setFrameShape(QFrame::Box);
    FillBackground(this, kPanelColour);
    setMouseTracking(true);
    // The panel filters its own events too, so that eventFilter sees the pointer over the bare
    // background and can end the hover. The widget pointers start as null, so events arriving
    // while the children are built match no slot or button.
    installEventFilter(this);
    BuildSlots();
    BuildControls();
}

void PhotoPanel::BuildSlots()
{
    for (int slot = 0; slot < kPhotoSlotCount; ++slot) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("PhotoSlot%1").arg(slot));
        picture->setGeometry(TwipsRect(kSlotLeft, kSlotTops[slot], kSlotWidth, kSlotHeight));
        picture->setFrameShape(QFrame::Box);
        // The pixmap is stretched to the label's size, so the label must have the photo's own
        // proportions; ShowSlot resizes it for that reason.
        picture->setScaledContents(true);
        picture->installEventFilter(this);
        picture->hide();
        m_pictures[std::size_t(slot)] = picture;

        // The first text is the caption plus the slot number, 未登録0 to 未登録4, and stays until
        // PictureShow clears the box.
        auto* box = new QLineEdit(QString::fromUtf8(kUnfilledName) + QString::number(slot), this);
        box->setObjectName(QStringLiteral("NameBox%1").arg(slot));
        box->setGeometry(
            TwipsRect(kNameBoxLeft, kNameBoxTops[slot], kNameBoxWidth, kNameBoxHeight));
        box->setReadOnly(true);
        box->setCursor(Qt::ArrowCursor);
        box->installEventFilter(this);
        SetBoxColour(box, kNameBoxColour);
        m_nameBoxes[std::size_t(slot)] = box;
        // A press on the photo or its box selects the slot: both are named
        // after what the box shows.
        const auto name = [picture, box](const QString& text) {
            MarkPressable(picture, text);
            MarkPressable(box, text);
        };
        name(box->text());
        // PictureShow and ChooseName change the text later, and through this connection the
        // pressable names follow without a call of their own.
        connect(box, &QLineEdit::textChanged, this, name);
    }
}

void PhotoPanel::BuildControls()
{
    // Builds one page arrow. The picture is requested at the size of the label, and the event
    // filter makes the plain label clickable.
    const auto arrow = [this](PictureStore::Named picture, const QRect& rect, const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(rect);
        label->setPixmap(PictureStore::NamedPicture(picture, rect.size()));
        label->setAlignment(Qt::AlignCenter);
        // The background shows round the picture when the arrow flashes.
        label->setMargin(2);
        FillBackground(label, kPanelColour);
        label->installEventFilter(this);
        return label;
    };
    m_upArrow = arrow(PictureStore::Named::PageUp, kUpArrowRect, "PageUpArrow");
    m_downArrow = arrow(PictureStore::Named::PageDown, kDownArrowRect, "PageDownArrow");
    MarkPressable(m_upArrow, QString::fromUtf8(kUpArrowName));
    MarkPressable(m_downArrow, QString::fromUtf8(kDownArrowName));

    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    m_pageLabel->setGeometry(kPageLabelRect);
    m_pageLabel->setAlignment(Qt::AlignCenter);

    m_folderButton = new QLabel(QString::fromUtf8(kFolderCaption), this);
    m_folderButton->setObjectName(QStringLiteral("PhotoFolderButton"));
    MarkPressable(m_folderButton, m_folderButton->text());
    m_folderButton->setGeometry(kFolderButtonRect);
    m_folderButton->setAlignment(Qt::AlignCenter);
    m_folderButton->setFrameShape(QFrame::Box);
    m_folderButton->setMouseTracking(true);
    FillBackground(m_folderButton, kButtonColour);
    m_folderButton->installEventFilter(this);

    m_namesList = new QListWidget(this);
    m_namesList->setObjectName(QStringLiteral("NamesList"));
    m_namesList->setGeometry(NamesListRect(0));
    // A list widget receives its mouse events on the viewport, so tracking and the filter go
    // there; set on the list itself, they would miss the pointer over the entries.
    m_namesList->viewport()->setMouseTracking(true);
    m_namesList->viewport()->installEventFilter(this);
    connect(m_namesList, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { ChooseName(item->text().toStdString()); });
}

bool PhotoPanel::Open()
{
    MakeFolderPath(m_session.folder.photos);
    std::vector<std::string> files;
    const IoResult listed = ListFolderFiles(m_session.folder.photos, &files);
    // Counted before the names are filtered below, so a picture whose name cannot be linked still
    // makes the folder count as having one.
    m_noPicture = !std::any_of(
        files.begin(), files.end(), [](const std::string& f) { return IsPictureFile(f); });
    // A name that could name something outside the folder is never shown,
    // nor one the link file cannot hold: it could be chosen but never linked.
    std::erase_if(files, [](const std::string& f) {
        return !IsPlainFileName(f) || CheckPhotoFileName(f) != PhotoNameFit::Fits;
    });
    m_folderList = BuildPhotoFolderList(std::move(files), m_session.photoLinks);

    FillNamesList();
    m_offset = 0;
    // The first box is yellow with the list beside it, so its photo is the
    // one a name goes to.
    m_selectedSlot = 0;
    // 0 stands for no photo. ChooseName checks the range before it touches the list, so an empty
    // folder leaves no entry to change.
    m_selectedPhoto = m_folderList.empty() ? 0 : 1;
    PaintSelection();
    m_namesList->setGeometry(NamesListRect(0));
    m_namesList->show();
    ShowPageLabel();
    if (!listed.ok())
        ShowErrorBox(kOpenLocation, listed);
    // An undecodable picture may reopen the panel, which then says what it found.
    PictureShow();
    return !m_noPicture;
}

void PhotoPanel::FillNamesList()
{
    MasterFile file;
    const IoResult opened = OpenMasterFile(MasterFilePath(m_session.folder), &file);
    std::vector<std::string> names;
    names.reserve(std::size_t(file.count));
    // Master records are numbered from 1, so the last one read is file.count itself.
    for (int n = 1; n <= file.count; ++n)
        names.push_back(ReadMasterRecord(file, n).name);
    m_namesList->clear();
    for (const std::string& choice : BuildNameChoices(names))
        m_namesList->addItem(ToQString(choice));
    if (!opened.ok())
        ShowErrorBox(kOpenLocation, opened);
}

// Draws the slots in order and stops at the first one that reports false. When a nested Open
// caused that, its own PictureShow has already drawn the slots, and going on here would draw over
// them with a stale photo number.
bool PhotoPanel::PictureShow()
{
    // Override cursors stack, so a nested call sets and restores its own. Each set needs its one
    // restore, which is why the loop ends through `finished` and not through an early return.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool finished = true;
    for (int slot = 0; slot < kPhotoSlotCount && finished; ++slot) {
        // Cleared before the range check, so slots past the last photo end up blank. With 3 photos
        // and offset 0, slots 0 to 2 show photos 1 to 3, and slots 3 and 4 stay empty.
        m_pictures[std::size_t(slot)]->hide();
        m_nameBoxes[std::size_t(slot)]->clear();
        const int photoNumber = m_offset + 1 + slot;
        if (photoNumber <= int(m_folderList.size()))
            finished = ShowSlot(slot, photoNumber);
    }
    QApplication::restoreOverrideCursor();
    return finished;
}

bool PhotoPanel::ShowSlot(int slot, int photoNumber)
{
    const PhotoEntry& entry = m_folderList[std::size_t(photoNumber - 1)];
    const QString path = ToQString(m_session.folder.photos + entry.fileName);
    if (!QFileInfo::exists(path)) {
        // Gone since the listing: reported, the slots so far stay.
        ShowErrorBox(kShowLocation, IoResultFromErrno(ENOENT));
        // True lets the remaining slots be drawn; this one stays hidden with an empty name box.
        return true;
    }
    // A fixed height and the photo's own shape, kept inside the slot.
    const QSize box = TwipsSize(kSlotWidth, kSlotHeight);
    const qreal ratio = devicePixelRatioF();
    QSize shown;
    // The callback turns the picture's size into the size to decode at, and keeps the on-screen
    // size in `shown`. For example, a 400x200 picture in a 100x72 box is shown at 100x50 and, at a
    // pixel ratio of 1.5, decoded at 150x75 so that it stays sharp.
    const DecodedPhoto photo = DecodePhoto(path, [&](QSize size) {
        shown = size.scaled(box, Qt::KeepAspectRatio);
        return QSize(qRound(shown.width() * ratio), qRound(shown.height() * ratio));
    });
    const QImage& image = photo.image;
    if (!image.isNull()) {
        QLabel* picture = m_pictures[std::size_t(slot)];
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(ratio);
        picture->setPixmap(pixmap);
        // Only the size changes, so the photo keeps the slot's top left corner. A label left at
        // the size of the previous photo would distort this one.
        picture->resize(shown);
        picture->show();
    }
    if (image.isNull())
        return AskAboutUndecodable(entry.fileName);
    m_nameBoxes[std::size_t(slot)]->setText(ToQString(SlotCaption(photoNumber, entry.name)));
    return true;
}

// Asks whether to remove the file or end the program. Each path returns false, so the PictureShow
// that led here draws no further slot.
bool PhotoPanel::AskAboutUndecodable(const std::string& fileName)
{
    const int answer = ShowBox(
        SetMessageLines(m_session.messageLines,
            {"指定の画像ファイルを読込できません。", m_session.folder.photos + fileName,
                "読込ファイルの仕様に対応できていないか破損しています。",
                "このファイルを削除します。", "いいえを選択した場合はプログラムを終了します。"}),
        BoxIcon::Question, BoxButtons::YesNo);
    if (answer == kAnswerYes) {
        const IoResult removed = RemoveFile(m_session.folder.photos + fileName);
        if (!removed.ok()) {
            // Reopening would ask about the same file again and again.
            ShowErrorBox(kShowLocation, removed);
            return false;
        }
        // Open replaces m_folderList, and fileName refers to an entry of that list, so it must not
        // be read after this call.
        Open();
        return false;
    }
    Pause(kQuitPauseSeconds);
    // The panel closes nothing itself; ending the program is left to whoever receives the signal.
    emit quitRequested();
    return false;
}

void PhotoPanel::ShowPageLabel()
{
    m_pageLabel->setText(ToQString(PageLabel(m_offset, int(m_folderList.size()))));
}

// Colours every box, not just the old and new one, so exactly one is yellow whatever was shown
// before.
void PhotoPanel::PaintSelection()
{
    for (int slot = 0; slot < kPhotoSlotCount; ++slot)
        SetBoxColour(m_nameBoxes[std::size_t(slot)],
            slot == m_selectedSlot ? kSelectedColour : kNameBoxColour);
}

// Shows a colour for kFlashSeconds and then puts the saved palette back, so a yellow or white box
// returns to what it was.
void PhotoPanel::Flash(QWidget* widget, const QColor& colour)
{
    const QPalette before = widget->palette();
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        SetBoxColour(box, colour);
    else
        FillBackground(widget, colour);
    // Draws at once; a scheduled update could wait until the pause is over and the colour would
    // not be seen.
    widget->repaint();
    Pause(kFlashSeconds);
    widget->setPalette(before);
}

void PhotoPanel::PageUpOnce()
{
    Page(true);
}

void PhotoPanel::PageDownOnce()
{
    Page(false);
}

// Moves the offset by one step and redraws. The arrows are disabled meanwhile because the flash
// and the decoding take time, and eventFilter ignores clicks on a disabled arrow.
void PhotoPanel::Page(bool up)
{
    m_upArrow->setEnabled(false);
    m_downArrow->setEnabled(false);
    const int count = int(m_folderList.size());
    const PageStep step = up ? PageUp(m_offset, count) : PageDown(m_offset, count);
    m_offset = step.offset;
    if (step.hitEnd)
        Flash(up ? m_upArrow : m_downArrow, kEndFlashColour);
    // The yellow box keeps its place, so it now stands for another photo.
    m_selectedPhoto = m_offset + m_selectedSlot + 1;
    ShowPageLabel();
    PictureShow();
    m_upArrow->setEnabled(true);
    m_downArrow->setEnabled(true);
}

// Makes a slot the target of the next chosen name. Without `moveList` the names list stays where
// it is, yet a name clicked there still goes to the newly selected slot.
void PhotoPanel::SelectSlot(int slot, bool moveList)
{
    m_selectedSlot = slot;
    m_selectedPhoto = m_offset + slot + 1;
    PaintSelection();
    if (moveList) {
        m_namesList->setGeometry(NamesListRect(slot));
        m_namesList->show();
        m_namesList->raise();
    }
}

// Links the chosen name to the selected photo, or removes the link when the blank choice is
// clicked. The link file is read first, and a failed read or a name already in use ends the call
// before the box, the list or the file is changed.
void PhotoPanel::ChooseName(const std::string& choice)
{
    const std::string name = choice == kRemoveLinkChoice ? std::string() : choice;
    std::vector<PhotoEntry> onDisk;
    const IoResult read = LoadPhotoLinks(PhotoLinkFilePath(m_session.folder), &onDisk);
    if (!read.ok()) {
        ShowErrorBox(kOpenLocation, read);
        return;
    }
    // The check uses the links on disk, not the session's copy. An empty name skips it, since many
    // photos may be without a person. Choosing the name the photo already has also counts as
    // taken.
    const bool taken = !name.empty()
        && std::any_of(
            onDisk.begin(), onDisk.end(), [&](const PhotoEntry& e) { return e.name == name; });
    if (taken) {
        ShowBox(SetMessageLines(m_session.messageLines,
                    {name + " はすでに割当されています。", "処理を中止します。"}),
            BoxIcon::Question, BoxButtons::Ok);
        return;
    }
    QLineEdit* box = m_nameBoxes[std::size_t(m_selectedSlot)];
    box->setText(ToQString(name));
    // With 3 photos and slot 4 selected at offset 0, the selected photo is 5, so no entry takes
    // the name.
    if (m_selectedPhoto >= 1 && m_selectedPhoto <= int(m_folderList.size()))
        m_folderList[std::size_t(m_selectedPhoto - 1)].name = name;

    // Flash is not used here because the file work is done while the box is coloured; the pause
    // comes after it.
    const QPalette before = box->palette();
    SetBoxColour(box, kLinkedFlashColour);
    box->repaint();
    // The backup has to come before the save, while the file still holds the earlier links.
    const IoResult kept = BackUpDailyFile(
        PhotoLinkFilePath(m_session.folder), m_session.folder.backups, CurrentMoment());
    const IoResult saved = SavePhotoLinks(PhotoLinkFilePath(m_session.folder), m_folderList);
    // Read back so that the session holds what the file now contains; the next Open builds its
    // list from these links.
    const IoResult loaded
        = LoadPhotoLinks(PhotoLinkFilePath(m_session.folder), &m_session.photoLinks);
    Pause(kFlashSeconds);
    box->setPalette(before);
    // Only the first problem is reported. A failed backup comes last and gives just a hint,
    // because the link itself has been saved and loaded by then.
    if (!saved.ok())
        ShowErrorBox(kOpenLocation, saved);
    else if (!loaded.ok())
        ShowErrorBox(kOpenLocation, loaded);
    else if (!kept.ok())
        emit hintRequested(QString::fromUtf8(BackupFailureHint(kept, "顔写真の割当")));
}

void PhotoPanel::OpenPhotoFolder()
{
    OpenWithShellOrSay(m_session.folder.photos, ShellVerb::Explore);
}

// Handles the mouse for the panel and its children. True means the event is used up and the widget
// does not see it; false passes it on.
bool PhotoPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == this)
            emit hoverReset();
        else if (watched == m_folderButton)
            emit hintRequested(QString::fromUtf8(kFolderHint));
        else if (watched == m_namesList->viewport())
            emit hintRequested(QString::fromUtf8(kNamesListHint));
        // Moves are passed on and never reach the click tracker below.
        return false;
    }
    for (int slot = 0; slot < kPhotoSlotCount; ++slot) {
        if (watched == m_nameBoxes[std::size_t(slot)] && IsPress(event)) {
            // A name box reacts to the press itself. The left button also brings the names list
            // beside the box, while other buttons only select.
            SelectSlot(slot, ButtonOf(event) == Qt::LeftButton);
            return true;
        }
        if (watched == m_pictures[std::size_t(slot)]) {
            bool clicked = false;
            // A photo reacts to a completed click as judged by the tracker, and leaves the names
            // list in place. Events the tracker does not take go on to the label.
            if (!m_clicks.Handle(m_pictures[std::size_t(slot)], event, &clicked))
                return false;
            if (clicked)
                SelectSlot(slot, false);
            return true;
        }
    }
    for (QLabel* button : {m_upArrow, m_downArrow, m_folderButton}) {
        if (watched != button)
            continue;
        bool clicked = false;
        if (!m_clicks.Handle(button, event, &clicked))
            return false;
        // A click that comes while the arrows are off is not handled twice.
        if (clicked && button->isEnabled()) {
            if (button == m_upArrow)
                PageUpOnce();
            else if (button == m_downArrow)
                PageDownOnce();
            else
                OpenPhotoFolder();
        }
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace memoran
