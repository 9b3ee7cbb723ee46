/*
 * Drives the photo panel of the tools screen through a real frame window, checking how it lists a
 * folder's pictures, ties a person's name to a picture, and imports new pictures. A test first
 * writes its pictures, master names or link file, then clicks through the window, and afterwards
 * compares widgets, message boxes, recorded pauses and the files left on disk. The helpers share
 * the fixture's frame, session and box recorder. The setup has to come before the click on the
 * photo button, because opening the panel is what reads the folder, and a box answer has to be
 * queued before the action that raises the box. File dialogs and the shell are replaced by hooks,
 * so no system window opens.
 */
#include "screens/tools/photo_panel.h"

#include "calc/table_columns.h"
#include "core/atomic_writer.h"
#include "core/data_folder.h"
#include "screens/tools/photo_import.h"
#include "screens/tools/photo_import_testing.h"
#include "screens/tools/tools_screen.h"
#include "store/master_file.h"
#include "store/photo_links.h"
#include "support/box_recorder.h"
#include "support/frame_fixture.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/pause.h"
#include "ui/session.h"
#include "ui/shell_testing.h"
#include "ui/twips.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace memoran;

namespace {

// Background colours of a name box: yellow marks the slot that will receive the next chosen name,
// white the others.
const QColor kYellowBox(255, 255, 0);
const QColor kWhiteBox(255, 255, 255);

// A small photo of the given shape, in the format its extension names.
void DrawPhoto(const std::string& path, int width = 120, int height = 90)
{
    // The dark blue quarter on orange only gives the encoder some content; the tests look at the
    // size or at whether the picture decodes, not at its colours. QVERIFY returns from this helper
    // alone, so after a failed save the calling test still runs on, although it is marked as
    // failed.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::darkBlue);
    // Painting has to end before the image is saved, while the painter is still in scope.
    painter.end();
    QVERIFY(image.save(QString::fromStdString(path)));
}

// Makes a file of an exact size that is not a decodable picture, whatever its extension says. The
// stream is a temporary, so it is flushed and closed by the time the function returns and the size
// can be relied on.
void WriteBytes(const std::string& path, std::size_t size, char fill = 'x')
{
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

// Reads the link file afresh instead of looking at the session's photoLinks, so a test sees what
// was really saved. The load result is not checked; the vector starts empty and is returned as the
// load left it.
std::vector<PhotoEntry> LinksOnDisk(const DataFolder& folder)
{
    std::vector<PhotoEntry> links;
    LoadPhotoLinks(PhotoLinkFilePath(folder), &links);
    return links;
}

// Base is the palette role a line edit uses for its text background; Window would give a different
// colour.
QColor BoxColour(const QLineEdit* box)
{
    return box->palette().color(QPalette::Base);
}

} // namespace

// One object serves the whole run: Qt Test calls the private slots as tests, in order of
// declaration, and uses a slot ending in _data to supply the rows of the test it is named after.
// Helpers therefore sit under plain private, where they are not run as tests. The frame, session
// and box recorder come from the FrameFixture base.
class PhotoPanelTest : public QObject, protected memoran::test::FrameFixture
{
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test function, and again for each data row, so the
    // rows of one test do not share a folder or a frame.
    void init();
    void cleanup();

    void placeholderOnlyOpensEmpty();
    void aFolderWithoutPicturesSaysSo();
    void twelvePhotosPageByOne();
    void fewPhotosFlashTheUpArrow();
    void photosKeepTheirShape();
    void namesListHoldsTheRegisteredNames();
    void clickingAPhotoSelectsItWithoutMovingTheList();
    void pagingKeepsTheYellowBoxsPhoto();
    void hints_data();
    void hints();
    void linkingANameSavesIt();
    void aNameLinkedTwiceIsRefused();
    void removalDropsTheRecord();
    void aDeletedPhotosLinkIsDropped();
    void placeholderNamedLinksAreNeverWritten();
    void undecodableAnsweredYesDeletesIt();
    void undecodableAnsweredNoEndsTheProgram();
    void folderButtonExploresThePhotoFolder_data();
    void folderButtonExploresThePhotoFolder();
    void importSize_data();
    void importSize();
    void importRemembersTheFolder();
    void importCancelledSaysNothing();
    void importOverAnExistingPhotoAsks();
    void importRefusesNamesTheLinksCannotHold_data();
    void importRefusesNamesTheLinksCannotHold();
    void panelOffersOnlyLinkableNames();

private:
    ToolsScreen* Screen() const { return m_frame->Tools(); }
    PhotoPanel* Panel() const { return Screen()->Photos(); }
    // The path ends with a slash, so the tests append file names to it directly.
    std::string Photos() const { return m_session->folder.photos; }
    // Sends the click to the top-level window at the widget's centre instead of to the widget
    // itself. Qt then finds the target by position, so the widget must be visible and uncovered
    // for the click to reach it.
    void Click(QWidget* widget)
    {
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {},
            widget->mapTo(m_frame.get(), widget->rect().center()));
    }
    // Selects a slot by its name box. Press and release are sent separately, and the position is
    // worked out again for the release, after the press has been handled.
    void PressNameBox(int slot)
    {
        QWidget* box = Panel()->NameBox(slot);
        QTest::mousePress(m_frame->windowHandle(), Qt::LeftButton, {},
            box->mapTo(m_frame.get(), box->rect().center()));
        QTest::mouseRelease(m_frame->windowHandle(), Qt::LeftButton, {},
            box->mapTo(m_frame.get(), box->rect().center()));
    }
    // Photos p01.jpg .. pNN.jpg and the placeholder.
    void MakePhotos(int count)
    {
        // The placeholder counts as an entry of the folder: the page label's total is one higher
        // than the number of photos made here. With a count of 0 it is the only picture, which is
        // enough to open the panel without a message box.
        DrawPhoto(Photos() + "No_Data.JPG");
        // The leading zero keeps name order equal to number order up to 99, so p02 comes before
        // p10 and the photo number n can be used as the expected position.
        for (int n = 1; n <= count; ++n)
            DrawPhoto(Photos() + "p" + (n < 10 ? "0" : "") + std::to_string(n) + ".jpg");
    }
    void WriteMaster(const std::vector<std::string>& names)
    {
        MasterData master;
        SetUpMasterTable(&master.table);
        // Table rows count from 1, hence the i + 1. Category and date are the same in each row
        // because the tests using this only look at the names; a repeated name is written as a row
        // of its own.
        for (std::size_t i = 0; i < names.size(); ++i) {
            master.table.SetText(int(i) + 1, kMasterColCategory, "誕生日");
            master.table.SetText(int(i) + 1, kMasterColName, names[i]);
            master.table.SetText(int(i) + 1, kMasterColDate, "1990/05/01");
        }
        QVERIFY(SaveMasterFile(MasterFilePath(m_session->folder), &master).ok());
    }
    // Imports with the file dialog replaced by a hook that records the request and returns the
    // given path at once. An empty path stands for a cancelled dialog. Boxes raised by the import
    // need their answers queued before this call.
    void ImportChoosing(const QString& path)
    {
        SetOpenFileDialogForTesting([this, path](QWidget*, const OpenFileRequest& request) {
            m_requests.push_back(request);
            return path;
        });
        Click(Screen()->ImportButton());
    }
    // What the import asked of the file dialog, in order, so a test can check the start folder and
    // filters of a later import as well.
    std::vector<OpenFileRequest> m_requests;
    // Folder the imported files come from, with a trailing slash. It is separate from the photo
    // folder, so a file found there after an import must have been copied.
    std::string m_source;
};

// Starts a frame on a fixed date, creates the photo and source folders and switches to the tools
// screen. The photo folder is left empty, without even the placeholder, so a test that opens the
// panel chooses its contents first.
void PhotoPanelTest::init()
{
    QVERIFY(
        StartFrame(Ymd {std::chrono::year(2026), std::chrono::month(12), std::chrono::day(18)}));
    std::filesystem::create_directories(Photos());
    m_source = m_session->folder.program + "source/";
    std::filesystem::create_directories(m_source);
    // The test object outlives each test, so requests from the one before would otherwise be
    // counted again.
    m_requests.clear();
    m_frame->SwitchScreen(4);
}

// Runs even when a check has made the test return early. That matters for the hooks: the shell
// hook refers to local variables of its test, so it must not stay installed after that test has
// ended.
void PhotoPanelTest::cleanup()
{
    SetOpenFileDialogForTesting({});
    SetShellForTesting({});
    StopFrame();
}

void PhotoPanelTest::placeholderOnlyOpensEmpty()
{
    // Only the placeholder: the total is 1 and no slot is filled. The label still ends at 05,
    // because its second number is the first position plus four, not the last photo shown.
    MakePhotos(0);
    Click(Screen()->PhotoButton());
    QVERIFY(Panel()->isVisible());
    QVERIFY(!Screen()->HelpLink()->isVisible());
    QCOMPARE(Panel()->PageLabelText()->text(), QStringLiteral("01/1～05/1"));
    for (int slot = 0; slot < kPhotoSlotCount; ++slot) {
        QVERIFY(!Panel()->SlotPicture(slot)->isVisible());
        QCOMPARE(Panel()->NameBox(slot)->text(), QString());
    }
    QVERIFY(m_boxes->Requests().empty());
    // Another panel hides it.
    Click(Screen()->SettingsButton());
    QVERIFY(!Panel()->isVisible());
}

// A folder holding files but no picture, not even the placeholder, brings up one message box, and
// the panel opens all the same once it is answered.
void PhotoPanelTest::aFolderWithoutPicturesSaysSo()
{
    // A text file shows that the check goes by pictures and not by whether the folder is empty.
    WriteBytes(Photos() + "notes.txt", 10);
    QColor during;
    std::vector<BoxRequest> asked;
    // The import button's colour is seen while the box is up.
    SetBoxResponder([&](const BoxRequest& request) {
        during = Screen()->ImportButton()->palette().color(QPalette::Window);
        asked.push_back(request);
        return kAnswerOk;
    });
    Click(Screen()->PhotoButton());
    // The responder refers to local variables, so it is removed before the first check that could
    // leave the function.
    SetBoxResponder({});
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked[0].text,
        std::string("顔写真書庫に顔写真が登録されていません。\r  \r"
                    "顔写真登録で　写真を読み込んでください。\r  \r"));
    QCOMPARE(asked[0].icon, BoxIcon::Critical);
    // The import button is cyan only while the box is up, which is why the colour had to be taken
    // inside the responder; afterwards it is white again.
    QCOMPARE(during, QColor(0, 255, 255));
    QCOMPARE(Screen()->ImportButton()->palette().color(QPalette::Window), kWhiteBox);
    QVERIFY(Panel()->isVisible());
}

// Pages through 13 entries, 12 photos and the placeholder, in five slots. One click on an arrow
// moves the offset by one entry, not by a page of five, and Up is the arrow that raises it.
void PhotoPanelTest::twelvePhotosPageByOne()
{
    MakePhotos(12);
    WriteMaster({"太郎"});
    QVERIFY(WritePhotoLinks(PhotoLinkFilePath(m_session->folder), {{"p02.jpg", "太郎"}}).ok());
    // The file and the session's copy are both set up, so they agree when the panel opens.
    LoadPhotoLinks(PhotoLinkFilePath(m_session->folder), &m_session->photoLinks);
    Click(Screen()->PhotoButton());
    QCOMPARE(Panel()->PageLabelText()->text(), QStringLiteral("01/13～05/13"));
    // A name box shows the photo's two-digit position in the folder, a slash and the linked name,
    // if there is one.
    QCOMPARE(Panel()->NameBox(0)->text(), QStringLiteral("01/"));
    QCOMPARE(Panel()->NameBox(1)->text(), QStringLiteral("02/太郎"));
    QVERIFY(Panel()->SlotPicture(4)->isVisible());

    // Down at the start: stays, flashes red for 0.2 s.
    ClearPauseLog();
    Click(Panel()->DownArrow());
    QCOMPARE(Panel()->Offset(), 0);
    // Pauses are recorded in a log, which is how the flash can be checked after it is over.
    // Clearing the log just before the click makes the single 0.2 belong to that click.
    QCOMPARE(PauseLog(), std::vector<double> {0.2});

    Click(Panel()->UpArrow());
    QCOMPARE(Panel()->Offset(), 1);
    QCOMPARE(Panel()->PageLabelText()->text(), QStringLiteral("02/13～06/13"));
    QCOMPARE(Panel()->NameBox(0)->text(), QStringLiteral("02/太郎"));
    // That makes nine clicks in all, but the offset ends at 8: with 13 entries and 5 slots, 13 - 5
    // = 8 is the highest first position, so the ninth click moves nothing.
    for (int i = 0; i < 8; ++i)
        Click(Panel()->UpArrow());
    // The last page: photos 9 to 12 and an empty fifth slot.
    QCOMPARE(Panel()->Offset(), 8);
    QCOMPARE(Panel()->PageLabelText()->text(), QStringLiteral("09/13～13/13"));
    QCOMPARE(Panel()->NameBox(3)->text(), QStringLiteral("12/"));
    QVERIFY(Panel()->SlotPicture(3)->isVisible());
    QVERIFY(!Panel()->SlotPicture(4)->isVisible());
    QCOMPARE(Panel()->NameBox(4)->text(), QString());
    // At the end of the list the arrow stays usable and is back in the panel's own background
    // colour, with no trace of the flash.
    QVERIFY(Panel()->UpArrow()->isEnabled());
    QCOMPARE(Panel()->UpArrow()->palette().color(QPalette::Window),
        Panel()->palette().color(QPalette::Window));

    // Down from 1 to 0 flashes too.
    for (int i = 0; i < 7; ++i)
        Click(Panel()->DownArrow());
    // Seven steps down from 8 reach 1, so the next click is the one that arrives at 0. Unlike the
    // flash at the start, this one comes together with a real move.
    QCOMPARE(Panel()->Offset(), 1);
    ClearPauseLog();
    Click(Panel()->DownArrow());
    QCOMPARE(Panel()->Offset(), 0);
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
}

// With 3 photos and the placeholder, the 4 entries fit in the five slots, so there is nowhere to
// page to: Up flashes and the offset stays 0.
void PhotoPanelTest::fewPhotosFlashTheUpArrow()
{
    MakePhotos(3);
    Click(Screen()->PhotoButton());
    ClearPauseLog();
    Click(Panel()->UpArrow());
    QCOMPARE(Panel()->Offset(), 0);
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
    QCOMPARE(Panel()->PageLabelText()->text(), QStringLiteral("01/4～05/4"));
    QVERIFY(Panel()->SlotPicture(2)->isVisible());
    QVERIFY(!Panel()->SlotPicture(3)->isVisible());
}

void PhotoPanelTest::photosKeepTheirShape()
{
    // At a fixed height of 72 the widths follow from the shape: 400 x 300 gives 72 * 4 / 3 = 96,
    // 100 x 200 gives 36, and the 50 x 50 photo is enlarged to 72 x 72. The three names also cover
    // jpg, bmp and an upper-case extension.
    DrawPhoto(Photos() + "a.jpg", 400, 300);
    DrawPhoto(Photos() + "b.bmp", 100, 200);
    DrawPhoto(Photos() + "c.JPG", 50, 50);
    Click(Screen()->PhotoButton());
    // 1080 twips high (72 px), as wide as the shape asks.
    QCOMPARE(Panel()->SlotPicture(0)->size(), QSize(96, 72));
    QCOMPARE(Panel()->SlotPicture(1)->size(), QSize(36, 72));
    QCOMPARE(Panel()->SlotPicture(2)->size(), QSize(72, 72));
    QVERIFY(!Panel()->SlotPicture(0)->pixmap().isNull());
}

void PhotoPanelTest::namesListHoldsTheRegisteredNames()
{
    MakePhotos(1);
    // The repeated name must appear once, and the list is in sorted order, not in the order of the
    // master file. With the removal entry on top that makes three rows.
    WriteMaster({"山田花子", "佐藤一郎", "山田花子"});
    Click(Screen()->PhotoButton());
    QListWidget* list = Panel()->NamesList();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral(" 削除します"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("佐藤一郎"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("山田花子"));
    QCOMPARE(BoxColour(Panel()->NameBox(0)), kYellowBox);

    // A left press on slot 2 moves the list beside it.
    MakePhotos(4);
    Click(Screen()->PhotoButton());
    PressNameBox(2);
    QCOMPARE(BoxColour(Panel()->NameBox(2)), kYellowBox);
    QCOMPARE(BoxColour(Panel()->NameBox(0)), kWhiteBox);
    // The selected photo is counted from 1 over the whole folder: offset 0 plus slot 2 plus 1 is
    // 3. The second click on the photo button read the folder again, otherwise there would be no
    // third photo to select.
    QCOMPARE(Panel()->SelectedPhoto(), 3);
    QCOMPARE(list->geometry(), TwipsRect(4195, 800 + 1400, 1935, 2535));
}

// Clicking the picture moves the selection just as pressing its name box does, but the names list
// keeps its place; only the press on the name box brings the list along.
void PhotoPanelTest::clickingAPhotoSelectsItWithoutMovingTheList()
{
    MakePhotos(5);
    Click(Screen()->PhotoButton());
    const QRect listPlace = Panel()->NamesList()->geometry();
    Click(Panel()->SlotPicture(3));
    QCOMPARE(Panel()->SelectedPhoto(), 4);
    QCOMPARE(BoxColour(Panel()->NameBox(3)), kYellowBox);
    QCOMPARE(BoxColour(Panel()->NameBox(0)), kWhiteBox);
    QCOMPARE(Panel()->NamesList()->geometry(), listPlace);
}

// The selection belongs to the slot, not to the photo. Slot 1 first shows photo 2, and after two
// steps up it shows 2 + 1 + 1 = 4, so the next chosen name goes to p04.jpg.
void PhotoPanelTest::pagingKeepsTheYellowBoxsPhoto()
{
    MakePhotos(8);
    Click(Screen()->PhotoButton());
    PressNameBox(1);
    Click(Panel()->UpArrow());
    Click(Panel()->UpArrow());
    // The yellow box now shows photo 4, and a name goes there.
    QCOMPARE(Panel()->SelectedPhoto(), 4);
    Panel()->ChooseName("太郎");
    QCOMPARE(LinksOnDisk(m_session->folder).size(), std::size_t(1));
    QCOMPARE(LinksOnDisk(m_session->folder)[0].fileName, std::string("p04.jpg"));
}

void PhotoPanelTest::hints_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    QTest::newRow("顔写真場所")
        << QStringLiteral("folder")
        << QStringLiteral("顔写真が収納されているホルダーをエクスプローラで開きます。　"
                          "すでにエクスプローラが開いている場合は閉じてください。");
    QTest::newRow("names list")
        << QStringLiteral("names")
        << QStringLiteral("クリックすると黄色のテキストボックスへ名前が転送され保存されます。"
                          "リスト最上段の空白は削除用です。");
}

void PhotoPanelTest::hints()
{
    QFETCH(QString, control);
    QFETCH(QString, hint);
    MakePhotos(1);
    Click(Screen()->PhotoButton());
    // The list's mouse events arrive at its viewport, so the pointer is aimed there and not at the
    // list widget around it.
    QWidget* widget = control == QStringLiteral("folder")
        ? static_cast<QWidget*>(Panel()->FolderButton())
        : Panel()->NamesList()->viewport();
    QTest::mouseMove(
        m_frame->windowHandle(), widget->mapTo(m_frame.get(), widget->rect().center()));
    QCOMPARE(m_frame->Hint(), hint);
    // Over the panel itself the screen's bold captions end.
    SetBold(Screen()->PhotoButton(), true);
    QTest::mouseMove(m_frame->windowHandle(), Panel()->mapTo(m_frame.get(), QPoint(5, 300)));
    QVERIFY(!Screen()->PhotoButton()->font().bold());
}

// Follows a link all the way: a click on the name in the list, the name box, the file, the
// session's copy and the reopened panel. At offset 1, slot 1 holds photo 1 + 1 + 1 = 3, hence
// p03.jpg.
void PhotoPanelTest::linkingANameSavesIt()
{
    MakePhotos(6);
    WriteMaster({"太郎", "花子"});
    Click(Screen()->PhotoButton());
    Click(Panel()->UpArrow());
    PressNameBox(1);
    QCOMPARE(Panel()->SelectedPhoto(), 3);
    ClearPauseLog();
    QListWidget* list = Panel()->NamesList();
    QListWidgetItem* item = list->findItems(QStringLiteral("花子"), Qt::MatchExactly).value(0);
    QVERIFY(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    // Right after the choice the box holds the bare name; the position number in front returns
    // when the panel is filled again. Reopening also goes back to offset 0, so the same photo is
    // then in slot 2.
    QCOMPARE(Panel()->NameBox(1)->text(), QStringLiteral("花子"));
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
    QCOMPARE(BoxColour(Panel()->NameBox(1)), kYellowBox);
    const std::vector<PhotoEntry> links = LinksOnDisk(m_session->folder);
    QCOMPARE(links.size(), std::size_t(1));
    QCOMPARE(links[0].fileName, std::string("p03.jpg"));
    QCOMPARE(links[0].name, std::string("花子"));
    QCOMPARE(m_session->photoLinks.size(), std::size_t(1));

    // Reopened, the link shows under its photo.
    Click(Screen()->PhotoButton());
    QCOMPARE(Panel()->NameBox(2)->text(), QStringLiteral("03/花子"));
}

// A name may belong to one photo only. A second use raises a box and changes neither the name box
// nor the file, so the first photo keeps its link.
void PhotoPanelTest::aNameLinkedTwiceIsRefused()
{
    MakePhotos(3);
    QVERIFY(WritePhotoLinks(PhotoLinkFilePath(m_session->folder), {{"p01.jpg", "太郎"}}).ok());
    LoadPhotoLinks(PhotoLinkFilePath(m_session->folder), &m_session->photoLinks);
    Click(Screen()->PhotoButton());
    PressNameBox(2);
    m_boxes->Answer(kAnswerOk);
    // ChooseName takes the name directly, without a click in the list, so the test needs no master
    // file holding it.
    Panel()->ChooseName("太郎");
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(
        box.text, std::string("太郎 はすでに割当されています。\r  \r処理を中止します。\r  \r"));
    QCOMPARE(box.icon, BoxIcon::Question);
    QCOMPARE(Panel()->NameBox(2)->text(), QStringLiteral("03/"));
    QCOMPARE(LinksOnDisk(m_session->folder).size(), std::size_t(1));
    QCOMPARE(LinksOnDisk(m_session->folder)[0].fileName, std::string("p01.jpg"));
}

void PhotoPanelTest::removalDropsTheRecord()
{
    MakePhotos(3);
    QVERIFY(WritePhotoLinks(
        PhotoLinkFilePath(m_session->folder), {{"p01.jpg", "太郎"}, {"p02.jpg", "花子"}})
                .ok());
    LoadPhotoLinks(PhotoLinkFilePath(m_session->folder), &m_session->photoLinks);
    Click(Screen()->PhotoButton());
    PressNameBox(0);
    Panel()->ChooseName(kRemoveLinkChoice);
    // Removing a link empties the box completely, including the position number.
    QCOMPARE(Panel()->NameBox(0)->text(), QString());
    const std::vector<PhotoEntry> links = LinksOnDisk(m_session->folder);
    QCOMPARE(links.size(), std::size_t(1));
    QCOMPARE(links[0].name, std::string("花子"));
    // Now free, the name can go to another photo.
    PressNameBox(2);
    Panel()->ChooseName("太郎");
    QCOMPARE(LinksOnDisk(m_session->folder).size(), std::size_t(2));
    QCOMPARE(LinksOnDisk(m_session->folder)[1].fileName, std::string("p03.jpg"));
}

// Deleting a photo outside the program leaves its record in the file when the panel opens. The
// record goes only when the next choice writes the links again, since that takes them from the
// photos now in the folder.
void PhotoPanelTest::aDeletedPhotosLinkIsDropped()
{
    MakePhotos(3);
    QVERIFY(WritePhotoLinks(
        PhotoLinkFilePath(m_session->folder), {{"p01.jpg", "太郎"}, {"p02.jpg", "花子"}})
                .ok());
    LoadPhotoLinks(PhotoLinkFilePath(m_session->folder), &m_session->photoLinks);
    std::filesystem::remove(Photos() + "p01.jpg");
    Click(Screen()->PhotoButton());
    // Still two records: opening the panel has not rewritten the file. With p01.jpg gone, slot 1
    // now shows p03.jpg, which therefore gets the name below.
    QCOMPARE(LinksOnDisk(m_session->folder).size(), std::size_t(2));
    // A choice about another slot rewrites the file from the folder.
    PressNameBox(1);
    Panel()->ChooseName("次郎");
    const std::vector<PhotoEntry> links = LinksOnDisk(m_session->folder);
    QCOMPARE(links.size(), std::size_t(2));
    QCOMPARE(links[0].fileName, std::string("p02.jpg"));
    QCOMPARE(links[0].name, std::string("花子"));
    QCOMPARE(links[1].fileName, std::string("p03.jpg"));
    QCOMPARE(links[1].name, std::string("次郎"));
}

void PhotoPanelTest::placeholderNamedLinksAreNeverWritten()
{
    DrawPhoto(Photos() + "No_Data.JPG");
    // This file is listed as photo 1, unlike the placeholder itself, yet its link is kept out of
    // the file because its name begins like the placeholder's. The chosen name therefore exists in
    // the panel's list only.
    DrawPhoto(Photos() + "No_Data2.jpg");
    Click(Screen()->PhotoButton());
    QCOMPARE(Panel()->NameBox(0)->text(), QStringLiteral("01/"));
    Panel()->ChooseName("太郎");
    QCOMPARE(Panel()->FolderList()[0].name, std::string("太郎"));
    QVERIFY(LinksOnDisk(m_session->folder).empty());
}

// A picture that cannot be decoded raises a Yes/No box. Yes deletes the file and fills the panel
// again without it, and the program goes on.
void PhotoPanelTest::undecodableAnsweredYesDeletesIt()
{
    MakePhotos(2);
    WriteBytes(Photos() + "broken.jpg", 500, '\x7f');
    m_boxes->Answer(kAnswerYes);
    Click(Screen()->PhotoButton());
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(box.text,
        "指定の画像ファイルを読込できません。\r  \r" + Photos()
            + "broken.jpg\r  \r読込ファイルの仕様に対応できていないか破損しています。\r  \r"
              "このファイルを削除します。\r  \rいいえを選択した場合はプログラムを終了します。\r  "
              "\r");
    QCOMPARE(box.icon, BoxIcon::Question);
    QCOMPARE(box.buttons, BoxButtons::YesNo);
    QVERIFY(!std::filesystem::exists(Photos() + "broken.jpg"));
    // Reopened without it.
    QCOMPARE(Panel()->FolderList().size(), std::size_t(2));
    QCOMPARE(Panel()->PageLabelText()->text(), QStringLiteral("01/3～05/3"));
    QCOMPARE(Panel()->NameBox(1)->text(), QStringLiteral("02/"));
    QVERIFY(m_frame->isVisible());
}

void PhotoPanelTest::undecodableAnsweredNoEndsTheProgram()
{
    // The name sorts before p01.jpg, so the bad file is met first, in slot 0, and the test can see
    // that filling stops there.
    WriteBytes(Photos() + "a_broken.gif", 500, '\x7f');
    MakePhotos(1);
    m_boxes->Answer(kAnswerNo);
    ClearPauseLog();
    Click(Screen()->PhotoButton());
    QCOMPARE(m_boxes->Requests().size(), std::size_t(1));
    QVERIFY(std::filesystem::exists(Photos() + "a_broken.gif"));
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
    // The slots after it stay unfilled.
    QVERIFY(!Panel()->SlotPicture(1)->isVisible());
    QVERIFY(!Panel()->NameBox(1)->text().startsWith(QStringLiteral("02/")));
    // The window closes only after the click has returned, so the check keeps running the event
    // loop until the frame is hidden or the wait times out.
    QTRY_VERIFY(!m_frame->isVisible());
}

void PhotoPanelTest::folderButtonExploresThePhotoFolder_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("opened") << kShellStarted;
    QTest::newRow("no file manager") << 3;
}

void PhotoPanelTest::folderButtonExploresThePhotoFolder()
{
    QFETCH(int, result);
    // The placeholder keeps the box about an empty photo folder from appearing, so a box recorded
    // here can only come from the folder button.
    MakePhotos(0);
    std::vector<std::pair<std::string, ShellVerb>> asked;
    // The hook returns the row's result as the shell's answer. Any value other than kShellStarted
    // counts as a failure, and the message repeats it after Res=.
    SetShellForTesting([&](const std::string& path, ShellVerb verb) {
        asked.emplace_back(path, verb);
        return result;
    });
    Click(Screen()->PhotoButton());
    if (result != kShellStarted)
        m_boxes->Answer(kAnswerOk);
    Click(Panel()->FolderButton());
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked[0].first, Photos());
    QVERIFY(asked[0].second == ShellVerb::Explore);
    if (result != kShellStarted)
        QCOMPARE(m_boxes->Single().text, Photos() + " にアクセスができませんでした。   Res=3");
    else
        QVERIFY(m_boxes->Requests().empty());
}

void PhotoPanelTest::importSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("shown");
    // The limit is 100 * 1024 = 102400 bytes and is itself still allowed. One byte more is refused
    // although the size shown rounds to 100.00, and 1048576 / 1024 gives 1,024.00, which also
    // checks the thousands separator.
    QTest::newRow("102400 bytes") << 102400 << true << QString();
    QTest::newRow("102401 bytes") << 102401 << false << QStringLiteral("100.00");
    QTest::newRow("1 MB") << 1048576 << false << QStringLiteral("1,024.00");
}

void PhotoPanelTest::importSize()
{
    QFETCH(int, size);
    QFETCH(bool, copied);
    QFETCH(QString, shown);
    // The content is not a picture, and the copy is still made when the size allows: the import
    // does not decode the file.
    WriteBytes(m_source + "face.jpg", std::size_t(size));
    m_boxes->Answer(kAnswerOk);
    ImportChoosing(QString::fromStdString(m_source + "face.jpg"));
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(std::filesystem::exists(Photos() + "face.jpg"), copied);
    if (copied) {
        QCOMPARE(std::filesystem::file_size(Photos() + "face.jpg"), std::uintmax_t(size));
        QCOMPARE(box.text,
            "読み込んだ画像データ　face.jpg を\r  \r" + Photos()
                + "　へ\r  \rコピーしました。\r  \r");
        QCOMPARE(box.icon, BoxIcon::Information);
    } else {
        QCOMPARE(box.text,
            "読み込んだ画像データ　face.jpg のサイズは\r  \r" + shown.toStdString()
                + " kBです。\r  \r100kB 以上だと動作が遅くなるので読込出来ません。\r  \r"
                  "お手数ですが　ペイントなど　お手持ちのアプリで\r  \r"
                  "50kB程度にリサイズしてください。\r  \r");
        QCOMPARE(box.icon, BoxIcon::Critical);
        // A refused file does not change the remembered folder, so the file that stores it is not
        // created.
        QVERIFY(!std::filesystem::exists(m_session->folder.program + "MyFileDir.csv"));
    }
}

void PhotoPanelTest::importRemembersTheFolder()
{
    MakePhotos(0);
    // Opening the panel first shows that an import hides it.
    Click(Screen()->PhotoButton());
    DrawPhoto(m_source + "face.jpg");
    m_boxes->Answer(kAnswerOk);
    ImportChoosing(QString::fromStdString(m_source + "face.jpg"));
    QVERIFY(!Panel()->isVisible());
    QCOMPARE(m_requests.size(), std::size_t(1));
    // Nothing is remembered yet, so the dialog starts at the root folder.
    QCOMPARE(m_requests[0].startFolder, QStringLiteral("/"));
    QCOMPARE(m_requests[0].selectedFilter, QString::fromUtf8(kImageFilter));
    QVERIFY(m_requests[0].filters.startsWith(QString::fromUtf8(kImageFilter) + ";;"));
    std::string bytes;
    QVERIFY(ReadWholeFile(m_session->folder.program + "MyFileDir.csv", &bytes).ok());
    // The folder is stored as one line with its trailing slash, without the file name.
    QCOMPARE(bytes, m_source + "\r\n");

    // The next import starts there; the copy is the picture itself.
    m_boxes->Answer(kAnswerYes);
    // Two answers are queued because face.jpg is already in the photo folder: Yes to overwriting
    // it, then OK to the report of the copy.
    m_boxes->Answer(kAnswerOk);
    ImportChoosing(QString::fromStdString(m_source + "face.jpg"));
    QCOMPARE(m_requests.back().startFolder, QString::fromStdString(m_source));
    QVERIFY(!QImage(QString::fromStdString(Photos() + "face.jpg")).isNull());
}

void PhotoPanelTest::importCancelledSaysNothing()
{
    // Cancelling raises no box and leaves no remembered folder behind.
    ImportChoosing(QString());
    QCOMPARE(m_requests.size(), std::size_t(1));
    QVERIFY(m_boxes->Requests().empty());
    QVERIFY(!std::filesystem::exists(m_session->folder.program + "MyFileDir.csv"));
}

void PhotoPanelTest::importOverAnExistingPhotoAsks()
{
    // The two files differ in size, so the size alone tells which one is in the photo folder: 10
    // bytes after No, 20 after Yes.
    WriteBytes(Photos() + "face.jpg", 10, 'o');
    WriteBytes(m_source + "face.jpg", 20, 'n');
    m_boxes->Answer(kAnswerNo);
    ImportChoosing(QString::fromStdString(m_source + "face.jpg"));
    QCOMPARE(m_boxes->Single().buttons, BoxButtons::YesNo);
    QCOMPARE(std::filesystem::file_size(Photos() + "face.jpg"), std::uintmax_t(10));

    // Without clearing, the box from the first import would be counted among the two expected from
    // the second.
    m_boxes->Clear();
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    ImportChoosing(QString::fromStdString(m_source + "face.jpg"));
    QCOMPARE(m_boxes->Requests().size(), std::size_t(2));
    QCOMPARE(std::filesystem::file_size(Photos() + "face.jpg"), std::uintmax_t(20));
}

// The link stores the photo's name in 60 bytes of code page 932: a name it
// would cut or turn into "?" would be copied and then never found again.
void PhotoPanelTest::importRefusesNamesTheLinksCannotHold_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason"); // empty: copied
    const QString tooLong = QStringLiteral(
        "ファイル名が長すぎて顔写真の登録に使えません（全角30文字、半角60文字まで）。");
    // 38 full-width characters at two bytes each plus 4 for the extension make 80 bytes.
    QTest::newRow("over 60 bytes") << QStringLiteral(
        "とても長い名前の写真ファイルです家族旅行で撮った花子の七五三の記念写真その一.jpg")
                                   << tooLong;
    // 57 + 4 = 61, one byte over the limit.
    QTest::newRow("61 bytes") << QString(57, QLatin1Char('a')) + QStringLiteral(".jpg") << tooLong;
    QTest::newRow("accent") << QStringLiteral(
        "café.jpg") << QStringLiteral("ファイル名に顔写真の登録に使えない文字「é」があります。");
    // The emoji takes two UTF-16 units, so the message has to quote the pair as one character.
    QTest::newRow("emoji") << QStringLiteral(
        "絵文字😀.jpg") << QStringLiteral("ファイル名に顔写真の登録に使えない文字「😀」があります。");
    // 28 characters of two bytes are 56, and .jpg makes 60. In UTF-8 the same name takes 28 * 3 +
    // 4 = 88 bytes, so this row fails if the limit is counted in the wrong encoding.
    QTest::newRow("60 bytes exactly")
        << QString(28, QChar(0x5199)) + QStringLiteral(".jpg") << QString();
}

void PhotoPanelTest::importRefusesNamesTheLinksCannotHold()
{
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    const std::string name = fileName.toStdString();
    DrawPhoto(m_source + name);
    // One answer serves both outcomes, as a copy and a refusal each end in a single box.
    m_boxes->Answer(kAnswerOk);
    ImportChoosing(QString::fromStdString(m_source + name));
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(std::filesystem::exists(Photos() + name), reason.isEmpty());
    if (reason.isEmpty()) {
        QCOMPARE(box.icon, BoxIcon::Information);
        return;
    }
    QCOMPARE(box.text,
        "読み込んだ画像データ　" + name + " は\r  \r" + reason.toStdString()
            + "\r  \rお手数ですが　ファイル名を変更してから読み込んでください。\r  \r");
    QCOMPARE(box.icon, BoxIcon::Critical);
    QVERIFY(!std::filesystem::exists(m_session->folder.program + "MyFileDir.csv"));
}

// Files put into the folder by hand: only those a link can name are offered,
// so a name chosen always makes a link that is found again.
void PhotoPanelTest::panelOffersOnlyLinkableNames()
{
    MakePhotos(2);
    DrawPhoto(Photos()
        + "とても長い名前の写真ファイルです家族旅行で撮った花子の七五三の記念写真その一.jpg");
    DrawPhoto(Photos() + "café.jpg");
    // 花子.jpg as a folder copied from another system names it: raw code page 932.
    DrawPhoto(Photos() + "\x89\xd4\x8e\x71.jpg");
    WriteMaster({"太郎", "花子"});
    Click(Screen()->PhotoButton());
    QVERIFY(m_boxes->Requests().empty());
    // The total is the two good photos and the placeholder: names left out are not counted either,
    // and they are passed over without a message.
    QCOMPARE(Panel()->PageLabelText()->text(), QStringLiteral("01/3～05/3"));
    QCOMPARE(Panel()->NameBox(0)->text(), QStringLiteral("01/"));
    QCOMPARE(Panel()->NameBox(1)->text(), QStringLiteral("02/"));
    QCOMPARE(Panel()->NameBox(2)->text(), QString());

    // A good link beside them survives the rewrite.
    PressNameBox(1);
    QListWidget* list = Panel()->NamesList();
    QListWidgetItem* item = list->findItems(QStringLiteral("花子"), Qt::MatchExactly).value(0);
    QVERIFY(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QVERIFY(m_boxes->Requests().empty());
    const std::vector<PhotoEntry> links = LinksOnDisk(m_session->folder);
    QCOMPARE(links.size(), std::size_t(1));
    QCOMPARE(links[0].fileName, std::string("p02.jpg"));
}

// Supplies main and runs the test object in it. The class is declared in a source file, so the moc
// output for it has to be included here as well, or its meta-object would be undefined when
// linking.
QTEST_MAIN(PhotoPanelTest)
#include "photo_panel_qtest.moc"
