/*
 * Drives the tools screen inside a real main frame and checks what the user sees against what the
 * session holds and what reaches the disk. Mouse input goes to the frame's window, message boxes
 * are answered from a queue filled beforehand, and the shell, the clock and file writes are
 * replaced by test hooks where a test needs them. A test therefore queues its answers and hooks
 * first, clicks, and then reads widgets, session settings, files and the recorded boxes. The
 * frame, the session and the box recorder come from the fixture and are set up again for each test
 * and data row.
 */
#include "screens/tools/tools_screen.h"

#include "app/main_frame.h"
#include "core/atomic_writer_testing.h"
#include "core/data_folder.h"
#include "screens/calendar/calendar_screen.h"
#include "screens/reminders/upcoming_window.h"
#include "screens/tools/transfer_panel.h"
#include "store/settings_file.h"
#include "core/clock_testing.h"
#include "core/messages.h"
#include "support/box_recorder.h"
#include "support/db_file.h"
#include "support/frame_fixture.h"
#include "support/workbook_readers.h"
#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "ui/pause.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/twips.h"
#include "ui/shell_testing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace memoran;

namespace {

// The tests keep their own copies of the colours, so a colour changed in the screen has to be
// changed here too. White is a usable box or a button at rest, grey a disabled range box, cyan the
// save button while saving, red a refused date. The help link rests in kLinkColour and is blue
// under the pointer and while the manual opens.
const QColor kWhiteColour(255, 255, 255);
const QColor kGreyColour(240, 240, 240);
const QColor kCyanColour(0, 255, 255);
const QColor kLinkColour(165, 34, 50);
const QColor kBlueColour(0, 0, 255);
const QColor kRedColour(255, 0, 0);

// One text serves both date boxes of the transfer panel. It is a narrow UTF-8 literal, so it has
// to go through QString::fromUtf8 before it is compared with the frame's hint.
const char kRangeHint[]
    = "デフォルトで1/1～12/31 の範囲に設定されます。12月は翌年の日付になります。"
      "範囲は自由に変更出来ます。";

// The database of the transfer tests, in file order.
const std::vector<memoran::test::DbFileEntry> kTransferDb = {
    {"2021/03/05", "先の人", "誕生日", "20"},
    {"2020/12/31", "前年", "範囲外"},
    {"2021/03/03", "山田太郎", "還暦", "60"},
    {"2021/03/05", "後の人", "結婚記念日", "5"},
    {"2021/03/06", "翌日", "範囲外"},
};

QString CellText(const Grid& grid, int row, int col)
{
    return ToQString(grid.Text(row, col));
}

// The question after a transfer, from its seven lines.
std::string TransferOffer(const char* fileName)
{
    // The result is returned as a std::string of its own, so it stays valid after the local line
    // buffer is gone.
    MessageLineBuffer lines;
    return SetMessageLines(lines,
        {"エクセルへの転送は完了しました。", std::string(fileName) + " として保存しました。",
            "このファイルを起動しますか?", "表計算ソフトが必要です。",
            "すでに起動している場合は二重起動エラーになるので", "終了させてください。",
            "実行しますか?"});
}

// Reads in binary mode so that comparisons cover the exact bytes, line ends included. A file that
// cannot be opened gives an empty string, not an error.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the file into a fresh Settings object and leaves the session's copy alone. Tests compare
// the two to tell a choice that is merely in effect from one that has been saved.
Settings SettingsOnDisk(const DataFolder& folder)
{
    Settings settings;
    ReadSettings(SettingsFilePath(folder), &settings);
    return settings;
}

// A line edit paints its background with the Base role, while the tests read buttons through
// Window and the link's text through WindowText. Asking for the wrong role would compare an
// unrelated colour.
QColor BoxColour(const QLineEdit* box)
{
    return box->palette().color(QPalette::Base);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// with the same name, and init() and cleanup() run around each row, so no row sees the settings or
// files of another.
class ToolsScreenTest : public QObject, protected memoran::test::FrameFixture
{
    Q_OBJECT
private slots:
    // Runs once, ahead of the first init(), so the fonts are ready before a frame is built and
    // before caption widths are measured.
    void initTestCase() { SetUpFonts(); }
    void init();
    void cleanup();

    void enteringShowsOnlyTheHelpLink();
    void panelsExcludeEachOther();
    void savedRange_data();
    void savedRange();
    void checkBoxesTakeEffectAtOnceButAreWrittenOnlyBySave();
    void savingShowsTheBusyColour();
    void aFailedWriteKeepsTheFileAndTheChoices();
    void upcomingButtonPutsTheSavedValuesBack();
    void rokuyoSwitchTakesEffectAtOnceAndIsSavedInTheSettingsIni();
    void rokuyoSwitchIsAFailureOfTheSaveWhenItsFileCannotBeWritten();
    void rangeBoxFollowsTheUpcomingSetting();
    void logicListInTheListArea();
    void manual_data();
    void manual();
    void hover_data();
    void hover();
    void resizeKeepsTheBottomMargin();
    void transferFolderOpensTheDataFolder_data();
    void transferFolderOpensTheDataFolder();
    void transferPanelDefaultRange_data();
    void transferPanelDefaultRange();
    void layoutOptionsLayOutTheEmptyTable();
    void invalidDateIsRefused_data();
    void invalidDateIsRefused();
    void transferWritesTheWorkbookAndOffersIt();
    void eventListTransfer();
    void acceptedOfferOpensTheWorkbook_data();
    void acceptedOfferOpensTheWorkbook();
    void failedSaveReportsAndAsksNothing();
    void workbookInUseIsNotReplaced_data();
    void workbookInUseIsNotReplaced();
    void transferPanelHover();
    void pressableControlsHaveTheirCaptionsAsNames();

private:
    ToolsScreen* Screen() const { return m_frame->Tools(); }
    // Sends the click to the frame's window at the widget's centre, so Qt's own hit testing picks
    // the receiver; a hidden or covered widget would not get it. A 60 by 20 widget at (100, 40) in
    // the frame has its centre at (29, 9), so the click lands at (129, 49).
    void Click(QWidget* widget)
    {
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {},
            widget->mapTo(m_frame.get(), widget->rect().center()));
    }
    // Moves the pointer through the window for the same reason as Click. Hover effects hang on
    // entering and leaving a widget, so a test first moves the pointer somewhere else and then
    // onto its target.
    void HoverOver(QWidget* widget)
    {
        QTest::mouseMove(
            m_frame->windowHandle(), widget->mapTo(m_frame.get(), widget->rect().center()));
    }
    TransferPanel* Transfer() const { return Screen()->Transfer(); }
    // Puts the sample database on disk and loads it into the session. The temporary stream is
    // destroyed at the end of its statement, which flushes and closes the file before it is read
    // back. Call this before opening the transfer panel, because the empty table takes its row
    // count from the loaded entries.
    void WriteTransferDb()
    {
        std::ofstream(m_session->folder.cabinet + kDbFileName, std::ios::binary)
            << memoran::test::DbFileBytes(kTransferDb);
        QVERIFY(LoadAnniversaryDb(DbFilePath(m_session->folder), &m_session->anniversaries).ok());
    }
    // Sets the texts directly, without key events. The panel has to be open already, since a click
    // on the export button puts the default range back and would discard what was typed.
    void TypeRange(const QString& start, const QString& end)
    {
        Transfer()->StartBox()->setText(start);
        Transfer()->EndBox()->setText(end);
    }
    // The range is set after the panel opens because opening fills the box from the session's
    // settings.
    void OpenPanelAndSave(const QString& range)
    {
        Click(Screen()->SettingsButton());
        Screen()->RangeBox()->setText(range);
        Click(Screen()->SaveButton());
    }
};

// Today is fixed to 2026/12/18. The month matters: in December the transfer panel proposes the
// following year, and acceptedOfferOpensTheWorkbook relies on getting 2027 from it. Index 4 is the
// tools screen, so each test starts as if the user had just entered it from the bar.
void ToolsScreenTest::init()
{
    QVERIFY(
        StartFrame(Ymd {std::chrono::year(2026), std::chrono::month(12), std::chrono::day(18)}));
    ReadSettings(SettingsFilePath(m_session->folder), &m_session->settings);
    m_frame->SwitchScreen(4);
}

// The shell hooks capture locals of the test function by reference, so the hook is removed here
// before anything can call it with those locals gone. Qt Test calls cleanup() after a failed test
// as well.
void ToolsScreenTest::cleanup()
{
    SetShellForTesting({});
    StopFrame();
}

void ToolsScreenTest::enteringShowsOnlyTheHelpLink()
{
    QVERIFY(Screen()->HelpLink()->isVisible());
    QVERIFY(Screen()->HelpPicture()->isVisible());
    QVERIFY(!Screen()->SettingsPanel()->isVisible());
    QVERIFY(!Screen()->ListView()->isVisible());
    QCOMPARE(Screen()->HelpLink()->palette().color(QPalette::WindowText), kLinkColour);
    QVERIFY(Screen()->HelpLink()->font().bold());
    // The caption ends before the plate's question mark (its right 570 twips).
    QLabel* link = Screen()->HelpLink();
    // The sum below gives the caption's right edge only if the text starts at the label's left
    // edge, so the alignment is checked first.
    QVERIFY(link->alignment() & Qt::AlignLeft);
    const int textRight = link->x() + QFontMetrics(link->font()).horizontalAdvance(link->text());
    QVERIFY2(textRight
            <= Screen()->findChild<QWidget*>(QStringLiteral("HelpPicture"))->geometry().right()
                - TwipsToPixels(570),
        qPrintable(QString::number(textRight)));
}

void ToolsScreenTest::panelsExcludeEachOther()
{
    Click(Screen()->SettingsButton());
    QVERIFY(Screen()->SettingsPanel()->isVisible());
    QVERIFY(!Screen()->HelpLink()->isVisible());
    Click(Screen()->LogicButton());
    QVERIFY(Screen()->ListView()->isVisible());
    QVERIFY(!Screen()->SettingsPanel()->isVisible());
    Click(Screen()->SettingsButton());
    QVERIFY(!Screen()->ListView()->isVisible());
    Click(Screen()->ExportButton());
    QVERIFY(Screen()->Transfer()->isVisible());
    QVERIFY(!Screen()->SettingsPanel()->isVisible());
    // The logic list takes the list area back in its own place and looks.
    Click(Screen()->LogicButton());
    QVERIFY(!Screen()->Transfer()->isVisible());
    // The transfer table shares this view but stands at 60 + 120 and is 11000 twips wide. Without
    // its own placement the logic list would keep those values after the export button.
    QCOMPARE(Screen()->ListView()->geometry(), TwipsRect(2040, 60 + 210, 7800, 6375));
    QCOMPARE(Screen()->ListGrid().FixedCols(), 0);
    Click(Screen()->ExportButton());
    Click(Screen()->SettingsButton());
    QVERIFY(!Screen()->Transfer()->isVisible());
    // Only entering the screen from the bar brings the help link back.
    QVERIFY(!Screen()->HelpLink()->isVisible());
    // The transfer panel and its table are open when the screen is left, so the checks after the
    // return show that entering closes them.
    Click(Screen()->ExportButton());
    m_frame->SwitchScreen(1);
    m_frame->SwitchScreen(4);
    QVERIFY(Screen()->HelpLink()->isVisible());
    QVERIFY(!Screen()->SettingsPanel()->isVisible());
    QVERIFY(!Screen()->Transfer()->isVisible());
    QVERIFY(!Screen()->ListView()->isVisible());
}

// The text is read as a leading number, rounded, and kept at 1 or more. A half goes to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4. Trailing text is ignored, as in 21日, and text without
// a number ends at 1 just as 0 and -5 do.
void ToolsScreenTest::savedRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("full-width") << QStringLiteral("３０") << 30;
    QTest::newRow("zero") << QStringLiteral("0") << 1;
    QTest::newRow("negative") << QStringLiteral("-5") << 1;
    QTest::newRow("letters") << QStringLiteral("abc") << 1;
    QTest::newRow("half down to even") << QStringLiteral("2.5") << 2;
    QTest::newRow("half up to even") << QStringLiteral("3.5") << 4;
    QTest::newRow("leading number") << QStringLiteral("21日") << 21;
}

// The corrected number has to arrive in three places: back in the box, in the session and in the
// file. Unsuitable input is corrected without a message, so no box may have been asked for.
void ToolsScreenTest::savedRange()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    OpenPanelAndSave(typed);
    QCOMPARE(Screen()->RangeBox()->text(), QString::number(stored));
    QCOMPARE(int(m_session->settings.upcomingRangeDays), stored);
    QCOMPARE(int(SettingsOnDisk(m_session->folder).upcomingRangeDays), stored);
    QVERIFY(m_boxes->Requests().empty());
}

// The boxes say "hide" while the settings say "show", so a checked box stands for
// DisplaySetting::Off. Each click changes the session at once, and the file follows with the save
// button.
void ToolsScreenTest::checkBoxesTakeEffectAtOnceButAreWrittenOnlyBySave()
{
    Click(Screen()->SettingsButton());
    QVERIFY(!Screen()->HideCommentBox()->isChecked());
    Screen()->HideCommentBox()->click();
    Screen()->HideUpcomingBox()->click();
    QVERIFY(m_session->settings.showComment == DisplaySetting::Off);
    QVERIFY(m_session->settings.showUpcoming == DisplaySetting::Off);
    QVERIFY(!Screen()->RangeBox()->isEnabled());
    QCOMPARE(BoxColour(Screen()->RangeBox()), kGreyColour);
    // Not yet in the file.
    QVERIFY(SettingsOnDisk(m_session->folder).showComment == DisplaySetting::On);
    QVERIFY(SettingsOnDisk(m_session->folder).showUpcoming == DisplaySetting::On);

    Click(Screen()->SaveButton());
    QVERIFY(SettingsOnDisk(m_session->folder).showComment == DisplaySetting::Off);
    QVERIFY(SettingsOnDisk(m_session->folder).showUpcoming == DisplaySetting::Off);
    // Saving must not switch the range box on again while the upcoming list is hidden.
    QVERIFY(!Screen()->RangeBox()->isEnabled());

    Screen()->HideUpcomingBox()->click();
    QVERIFY(Screen()->RangeBox()->isEnabled());
    QCOMPARE(BoxColour(Screen()->RangeBox()), kWhiteColour);
    QVERIFY(m_session->settings.showUpcoming == DisplaySetting::On);
}

void ToolsScreenTest::savingShowsTheBusyColour()
{
    Click(Screen()->SettingsButton());
    // A default QColor is invalid and equals none of the expected colours, so the comparison fails
    // if the timer has not run by the time the click returns.
    QColor during;
    // Runs inside the save's pause, the first time it lets events through.
    QTimer::singleShot(
        0, this, [&] { during = Screen()->SaveButton()->palette().color(QPalette::Window); });
    // Cleared just before the save, so the log compared below holds this click's pauses and
    // nothing from opening the panel.
    ClearPauseLog();
    Click(Screen()->SaveButton());
    QCOMPARE(during, kCyanColour);
    QCOMPARE(Screen()->SaveButton()->palette().color(QPalette::Window), kWhiteColour);
    QCOMPARE(PauseLog(), std::vector<double> {0.5});
}

// After a failed write the two copies differ: the file still says comments on and 14 days, while
// the session and the box keep comments off and 30 days. The user's choices thus stay in effect
// for the run and can be saved again. The button must also return to white on this path.
void ToolsScreenTest::aFailedWriteKeepsTheFileAndTheChoices()
{
    Click(Screen()->SettingsButton());
    Screen()->HideCommentBox()->click();
    Screen()->RangeBox()->setText(QStringLiteral("30"));
    // The day's version of the settings is kept first; the settings' write fails.
    FailWriteForTesting(3, ENOSPC, 1);
    // The box is asked for while the click is being handled, so its answer has to be queued before
    // the click.
    m_boxes->Answer(kAnswerOk);
    Click(Screen()->SaveButton());
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(QString::fromStdString(box.title), QStringLiteral("エラー発生表示"));
    QVERIFY(box.text.find("設定保存") != std::string::npos);
    QVERIFY(SettingsOnDisk(m_session->folder).showComment == DisplaySetting::On);
    QCOMPARE(int(SettingsOnDisk(m_session->folder).upcomingRangeDays), 14);
    QVERIFY(m_session->settings.showComment == DisplaySetting::Off);
    QCOMPARE(int(m_session->settings.upcomingRangeDays), 30);
    QCOMPARE(Screen()->RangeBox()->text(), QStringLiteral("30"));
    QCOMPARE(Screen()->SaveButton()->palette().color(QPalette::Window), kWhiteColour);
}

void ToolsScreenTest::upcomingButtonPutsTheSavedValuesBack()
{
    Click(Screen()->SettingsButton());
    Screen()->HideCommentBox()->click();
    Screen()->HideUpcomingBox()->click();
    QVERIFY(m_session->settings.showUpcoming == DisplaySetting::Off);
    // Leaving the panel by this button drops unsaved choices. Both settings were switched off in
    // the session but not saved, so the values on disk, both on, come back to the boxes and to the
    // session.
    Click(Screen()->UpcomingButton());
    QVERIFY(!Screen()->HideCommentBox()->isChecked());
    QVERIFY(!Screen()->HideUpcomingBox()->isChecked());
    QVERIFY(m_session->settings.showComment == DisplaySetting::On);
    QVERIFY(m_session->settings.showUpcoming == DisplaySetting::On);
    QVERIFY(!Screen()->SettingsPanel()->isVisible());
}

// This switch is stored apart from the other settings, in Memoran.ini in the program folder. The
// test follows it through the session, the calendar's labels and tooltips, and the exact bytes of
// that file.
void ToolsScreenTest::rokuyoSwitchTakesEffectAtOnceAndIsSavedInTheSettingsIni()
{
    const std::string iniPath = m_session->folder.program + "Memoran.ini";
    const std::string settingsBefore = FileText(SettingsFilePath(m_session->folder));
    Click(Screen()->SettingsButton());
    QCheckBox* box = Screen()->ShowRokuyoBox();
    QCOMPARE(box->text(), QStringLiteral("六曜を表示する"));
    QVERIFY(box->isChecked());
    QVERIFY(box->isVisible());
    QVERIFY(Screen()->SettingsPanel()->rect().contains(box->geometry()));
    // The calendar shows the shown month's 六曜 until the box is cleared.
    CalendarScreen* calendar = m_frame->Calendar();
    calendar->ShowMonth(2026, 12);
    QVERIFY(!calendar->RokuyoLabel(18)->text().isEmpty());
    // The calendar is not the current screen here, so isVisible() would be false for its labels
    // whatever the switch says. isHidden() tells whether the label itself was hidden.
    QVERIFY(!calendar->RokuyoLabel(18)->isHidden());

    box->click();
    QVERIFY(!m_session->displayOptions.showRokuyo);
    QVERIFY(calendar->RokuyoLabel(18)->isHidden());
    // The day's tooltip goes together with the label, so switching the label off leaves nothing to
    // read under the pointer.
    QVERIFY(calendar->DayToolTip(18).isEmpty());
    // Not in a file until saved.
    QVERIFY(!std::filesystem::exists(iniPath));

    Click(Screen()->SaveButton());
    QVERIFY(m_boxes->Requests().empty());
    QCOMPARE(FileText(iniPath), std::string("[Calendar]\nShowRokuyo=false\n"));
    // The three-line settings file, which other installations read, is as the
    // other three settings leave it, with nothing added.
    QCOMPARE(FileText(SettingsFilePath(m_session->folder)), settingsBefore);
    // The cabinet folder holds the database and the workbooks; the display options must not turn
    // up there.
    QVERIFY(!std::filesystem::exists(m_session->folder.cabinet + "Memoran.ini"));

    box->click();
    QVERIFY(!calendar->RokuyoLabel(18)->isHidden());
    Click(Screen()->SaveButton());
    QCOMPARE(FileText(iniPath), std::string("[Calendar]\nShowRokuyo=true\n"));

    // The box shows the session's choice when the panel opens again.
    m_session->displayOptions.showRokuyo = false;
    // The session value was changed behind the box's back, so an unchecked box shows that the
    // click fills the panel from the session and not from the file, which says true.
    Click(Screen()->SettingsButton());
    QVERIFY(!box->isChecked());
}

void ToolsScreenTest::rokuyoSwitchIsAFailureOfTheSaveWhenItsFileCannotBeWritten()
{
    // A folder where the file would be: the settings file is written, the
    // display options are not, and the save says so once.
    const std::string iniPath = m_session->folder.program + "Memoran.ini";
    // A directory at the file's path makes the write fail without a test hook, and leaves the
    // settings file beside it writable.
    std::filesystem::create_directory(iniPath);
    Click(Screen()->SettingsButton());
    Screen()->ShowRokuyoBox()->click();
    Screen()->RangeBox()->setText(QStringLiteral("20"));
    m_boxes->Answer(kAnswerOk);
    Click(Screen()->SaveButton());
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(QString::fromStdString(box.title), QStringLiteral("エラー発生表示"));
    QVERIFY(box.text.find("設定保存") != std::string::npos);
    QCOMPARE(int(SettingsOnDisk(m_session->folder).upcomingRangeDays), 20);
    // The directory is still there, so the failed save did not remove what stood in its way.
    QVERIFY(std::filesystem::is_directory(iniPath));
    // The choice stays in effect for this run.
    QVERIFY(!m_session->displayOptions.showRokuyo);
}

void ToolsScreenTest::rangeBoxFollowsTheUpcomingSetting()
{
    // Values are put straight into the session, not into the file, to show which of the two the
    // panel reads when it opens.
    m_session->settings.showUpcoming = DisplaySetting::Off;
    m_session->settings.showComment = DisplaySetting::On;
    m_session->settings.upcomingRangeDays = 9;
    Click(Screen()->SettingsButton());
    QVERIFY(Screen()->HideUpcomingBox()->isChecked());
    QVERIFY(!Screen()->HideCommentBox()->isChecked());
    QVERIFY(!Screen()->RangeBox()->isEnabled());
    QCOMPARE(BoxColour(Screen()->RangeBox()), kGreyColour);
    QCOMPARE(Screen()->RangeBox()->text(), QStringLiteral("9"));

    m_session->settings.showUpcoming = DisplaySetting::On;
    // The panel is already open here. A further click on its button fills the boxes from the
    // session again, which also sets the range box's enabled state and colour.
    Click(Screen()->SettingsButton());
    QVERIFY(Screen()->RangeBox()->isEnabled());
    QCOMPARE(BoxColour(Screen()->RangeBox()), kWhiteColour);
}

void ToolsScreenTest::logicListInTheListArea()
{
    Click(Screen()->LogicButton());
    const Grid& grid = Screen()->ListGrid();
    QCOMPARE(grid.Rows(), 69);
    QCOMPARE(grid.ColWidth(0), 1000);
    QCOMPARE(grid.ColWidth(1), 1800);

    // The grid counts its header row and the view's model does not, so 69 rows in the grid are 68
    // in the model.
    QCOMPARE(Screen()->ListView()->Model()->rowCount(), 68);

    // The sexagenary list refills the same grid, so the reference taken above shows the new
    // contents.
    Click(Screen()->SexagenaryButton());
    // No registrations in this folder: the header row alone.
    QCOMPARE(grid.Rows(), 1);
    QCOMPARE(QString::fromUtf8(grid.Text(0, 2).data(), grid.Text(0, 2).size()),
        QStringLiteral("十干・干支"));
}

// The number is what the replaced shell returns: 42 counts as opened and 31 as a failure that is
// quoted in the message. In the missing row the shell is not reached, so its 0 has no effect.
void ToolsScreenTest::manual_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("shellCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << false << 0
                             << QStringLiteral("選択されたファイルにアクセス出来ません。");
    QTest::newRow("opened") << true << 42 << QString();
    QTest::newRow("shell fails") << true << 31
                                 << QStringLiteral(" にアクセスができませんでした。   Res=31");
}

void ToolsScreenTest::manual()
{
    QFETCH(bool, present);
    QFETCH(int, shellCode);
    QFETCH(QString, message);
    const std::string path = m_session->folder.manual + "【ユーザーマニュアル】Memoraku.pdf";
    if (present)
        std::ofstream(path) << "%PDF-1.4\n";
    std::vector<std::string> opened;
    QColor during;
    // The hook notes the path and samples the link's colour at the moment of opening, which cannot
    // be seen once the click has returned. A verb other than Open gets 0, a failure code, so a
    // wrong verb would show up in the row that expects success.
    SetShellForTesting([&](const std::string& p, ShellVerb verb) {
        opened.push_back(p);
        during = Screen()->HelpLink()->palette().color(QPalette::WindowText);
        return verb == ShellVerb::Open ? shellCode : 0;
    });
    // The link gets back the colour it had when it was clicked.
    HoverOver(Screen()->HelpLink());
    const QColor before = Screen()->HelpLink()->palette().color(QPalette::WindowText);
    // A missing file brings an abort/retry/ignore box, a failing shell a plain OK box, so the
    // queued answer depends on the row. With an empty message no box is expected and none is
    // answered.
    if (!message.isEmpty())
        m_boxes->Answer(present ? kAnswerOk : kAnswerRetry);
    ClearPauseLog();
    Click(Screen()->HelpLink());
    if (present) {
        QCOMPARE(opened, std::vector<std::string> {path});
        QCOMPARE(during, kBlueColour);
        QCOMPARE(PauseLog(), std::vector<double> {0.2});
    } else {
        QVERIFY(opened.empty());
    }
    if (message.isEmpty()) {
        QVERIFY(m_boxes->Requests().empty());
    } else {
        // Single() stands for exactly one box, so after the Retry answer this also shows that the
        // question was not asked a second time.
        const BoxRequest box = m_boxes->Single();
        QVERIFY(QString::fromStdString(box.text).contains(message));
        QVERIFY(box.text.find(path) != std::string::npos);
        if (present) {
            QVERIFY(box.buttons == BoxButtons::Ok);
            QCOMPARE(QString::fromStdString(box.text), QString::fromStdString(path) + message);
        } else {
            QVERIFY(box.buttons == BoxButtons::AbortRetryIgnore);
            QVERIFY(box.text.find(" が存在しません。") != std::string::npos);
            QVERIFY(box.text.find("処理を中止します") != std::string::npos);
        }
    }
    // Retry did not retry; the link is back in its own colour.
    QCOMPARE(Screen()->HelpLink()->palette().color(QPalette::WindowText), before);
}

// The target is a widget's object name, looked up with findChild, so renaming a widget in the
// screen breaks its row. The upcoming button shows a hint but does not turn bold, hence its false.
void ToolsScreenTest::hover_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("bold");
    QTest::newRow("logic") << "LogicButton"
                           << QStringLiteral("記念日DBを生成する計算ロジックを表示します。")
                           << true;
    QTest::newRow("sexagenary") << "SexagenaryButton"
                                << QStringLiteral(
                                       "誕生日を登録している方の十干と干支を表示します。")
                                << true;
    QTest::newRow("upcoming") << "UpcomingButton"
                              << QStringLiteral("直近のイベント一覧を表示します。") << false;
    QTest::newRow("transfer folder")
        << "TransferFolderButton"
        << QStringLiteral("転送したエクセルファイルの保存先をエクスプローラーで開きます。") << true;
    QTest::newRow("help") << "HelpLink"
                          << QStringLiteral(
                                 "このアプリの取扱説明書を開きます。　PDF ビューアーが必要です。")
                          << true;
}

void ToolsScreenTest::hover()
{
    QFETCH(QString, target);
    QFETCH(QString, hint);
    QFETCH(bool, bold);
    QWidget* widget = Screen()->findChild<QWidget*>(target);
    QVERIFY(widget != nullptr);
    HoverOver(Screen()->Background());
    HoverOver(widget);
    QCOMPARE(m_frame->Hint(), hint);
    QCOMPARE(widget->font().bold(), bold);
    if (widget == Screen()->HelpLink())
        QCOMPARE(widget->palette().color(QPalette::WindowText), kBlueColour);
    // Back over the background: every emphasis goes.
    QTest::mouseMove(
        m_frame->windowHandle(), Screen()->Background()->mapTo(m_frame.get(), QPoint(600, 400)));
    // The help link is bold at rest too, so its emphasis is the colour alone and the font check
    // leaves it out.
    if (widget != Screen()->HelpLink())
        QVERIFY(!widget->font().bold());
    QCOMPARE(Screen()->HelpLink()->palette().color(QPalette::WindowText), kLinkColour);
    // The hint outlasts the hover: moving onto the background clears the emphasis but not the
    // text.
    QCOMPARE(m_frame->Hint(), hint);
}

void ToolsScreenTest::resizeKeepsTheBottomMargin()
{
    Click(Screen()->LogicButton());
    GridView* view = Screen()->ListView();
    m_frame->resize(m_frame->width(), 900);
    QCoreApplication::processEvents();
    // The margin is 700 twips at 15 to the pixel, 46 in whole pixels, and one pixel more. With a
    // screen 800 high and the view at 18, the height would be 800 - 18 - 46 - 1 = 735.
    QCOMPARE(view->height(), Screen()->height() - view->y() - 700 / 15 - 1);
    const int last = view->height();
    // With 10 pixels left below the view's top the formula gives 10 - 46 - 1 = -37. A height that
    // is not usable is not applied, so the view keeps its last one.
    Screen()->resize(Screen()->width(), view->y() + 10);
    QCOMPARE(view->height(), last);
}

void ToolsScreenTest::transferFolderOpensTheDataFolder_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("opened") << 42;
    QTest::newRow("no file manager") << 3;
}

void ToolsScreenTest::transferFolderOpensTheDataFolder()
{
    QFETCH(int, result);
    std::vector<std::pair<std::string, ShellVerb>> asked;
    SetShellForTesting([&](const std::string& path, ShellVerb verb) {
        asked.emplace_back(path, verb);
        return result;
    });
    // A result equal to the limit still counts as a failure. The answer is queued for the failing
    // row alone, because the other row shows no box.
    const bool fails = result <= kShellSuccessAbove;
    if (fails)
        m_boxes->Answer(kAnswerOk);
    Click(Screen()->ExportButton());
    Click(Screen()->TransferFolderButton());
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked[0].first, m_session->folder.cabinet);
    // The folder is opened with Explore, while the manual and the workbooks use Open.
    QVERIFY(asked[0].second == ShellVerb::Explore);
    // Its panels stay; a failing shell is said, with its code.
    QVERIFY(Transfer()->isVisible());
    QVERIFY(Screen()->ListView()->isVisible());
    if (fails) {
        const BoxRequest box = m_boxes->Single();
        QCOMPARE(box.text, m_session->folder.cabinet + " にアクセスができませんでした。   Res=3");
        QCOMPARE(box.buttons, BoxButtons::Ok);
        // The recorder is emptied and answered anew, so the count at the end covers the second
        // click alone: one box if the shell fails, none otherwise.
        m_boxes->Clear();
        m_boxes->Answer(kAnswerOk);
    }
    Click(Screen()->SettingsButton());
    Click(Screen()->TransferFolderButton());
    QCOMPARE(asked.size(), std::size_t(2));
    QVERIFY(Screen()->SettingsPanel()->isVisible());
    QCOMPARE(m_boxes->Requests().size(), std::size_t(fails ? 1 : 0));
}

// The two rows lie on either side of the rule for the proposed year, which changes with December.
// The year is fixed to 2020 in the test, so 11/30 still gives 2020 and 12/15 gives 2021.
void ToolsScreenTest::transferPanelDefaultRange_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("December proposes next year")
        << 12 << 15 << QStringLiteral("2021/01/01") << QStringLiteral("2021/12/31");
    QTest::newRow("November keeps this year")
        << 11 << 30 << QStringLiteral("2020/01/01") << QStringLiteral("2020/12/31");
}

void ToolsScreenTest::transferPanelDefaultRange()
{
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, start);
    QFETCH(QString, end);
    WriteTransferDb();
    // The clock is moved after the frame has started in 2026, so the expected dates also show that
    // the range is worked out when the panel opens.
    SetTodayForTesting(Ymd {std::chrono::year(2020), std::chrono::month(unsigned(month)),
        std::chrono::day(unsigned(day))});
    Click(Screen()->LogicButton());
    Click(Screen()->ExportButton());
    QVERIFY(Transfer()->isVisible());
    QVERIFY(Screen()->ListView()->isVisible());
    QVERIFY(!Screen()->HelpLink()->isVisible());
    QCOMPARE(Transfer()->StartBox()->text(), start);
    QCOMPARE(Transfer()->EndBox()->text(), end);
    QVERIFY(Transfer()->BloodPressureOption()->isChecked());
    // The empty blood-pressure table, one row per database entry.
    const Grid& grid = Screen()->ListGrid();
    // Five database entries and the header make 6 rows. The cells stay blank until a transfer is
    // started.
    QCOMPARE(grid.Rows(), int(kTransferDb.size()) + 1);
    QCOMPARE(grid.Cols(), 8);
    QCOMPARE(CellText(grid, 0, 7), QStringLiteral("イベント"));
    QCOMPARE(CellText(grid, 1, 0), QString());
    QCOMPARE(Screen()->ListView()->width(), TwipsToPixels(11000));
    QCOMPARE(Screen()->ListView()->pos(), TwipsPoint(2040, 60 + 120));
    // The panel stands over the table.
    QCOMPARE(Transfer()->geometry(), TwipsRect(4000, 60 + 2500, 3615, 1455));
    // childAt() returns the innermost widget at the point, which may be a control inside the
    // panel, so an ancestor counts as a hit too.
    QWidget* onTop = Screen()->childAt(Transfer()->geometry().center());
    QVERIFY(onTop == Transfer() || Transfer()->isAncestorOf(onTop));

    // Reopening resets a changed range.
    TypeRange(QStringLiteral("1999/01/01"), QStringLiteral("1999/02/01"));
    Click(Screen()->ExportButton());
    QCOMPARE(Transfer()->StartBox()->text(), start);
}

void ToolsScreenTest::layoutOptionsLayOutTheEmptyTable()
{
    WriteTransferDb();
    Click(Screen()->ExportButton());
    TypeRange(QStringLiteral("2021/03/01"), QStringLiteral("2021/03/05"));
    m_boxes->Answer(kAnswerNo);
    // A real transfer fills the table first, so there is something for the layout options to
    // clear.
    Click(Transfer()->StartButton());
    QCOMPARE(CellText(Screen()->ListGrid(), 3, 7), QStringLiteral("山田太郎 還暦"));

    Click(Transfer()->EventListOption());
    const Grid& grid = Screen()->ListGrid();
    QVERIFY(Transfer()->Layout() == TransferLayout::EventList);
    QCOMPARE(grid.Cols(), 6);
    QCOMPARE(grid.Rows(), int(kTransferDb.size()) + 1);
    QCOMPARE(CellText(grid, 0, 4), QStringLiteral("基準日"));
    // The row count cannot show that the table was laid out afresh, since five days plus the
    // header and five entries plus the header both make 6. The blank cell, which held 2021/03/03
    // before, does.
    QCOMPARE(CellText(grid, 3, 0), QString());
    QCOMPARE(Screen()->ListView()->width(), TwipsToPixels(8000));

    Click(Transfer()->BloodPressureOption());
    QCOMPARE(grid.Cols(), 8);
    QCOMPARE(Screen()->ListView()->width(), TwipsToPixels(11000));
    // The range boxes keep the transferred range.
    QCOMPARE(Transfer()->StartBox()->text(), QStringLiteral("2021/03/01"));
}

// 2021 is not a leap year, so 02/29 is well formed but not a date. If both boxes are wrong the
// start alone is refused, and the user hears of the end on the next try.
void ToolsScreenTest::invalidDateIsRefused_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("startRefused");
    QTest::newRow("start") << QStringLiteral("2021/02/29") << QStringLiteral("2021/03/01") << true;
    QTest::newRow("end") << QStringLiteral("2021/03/01") << QStringLiteral("三月五日") << false;
    QTest::newRow("both: the start first") << QString() << QStringLiteral("x") << true;
}

void ToolsScreenTest::invalidDateIsRefused()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, startRefused);
    WriteTransferDb();
    Click(Screen()->ExportButton());
    TypeRange(start, end);
    QLineEdit* refused = startRefused ? Transfer()->StartBox() : Transfer()->EndBox();
    QLineEdit* other = startRefused ? Transfer()->EndBox() : Transfer()->StartBox();
    QColor during;
    QColor otherDuring;
    // The red shows only during the short pause, so a zero timer reads both boxes from inside it.
    // After the click both are white again.
    QTimer::singleShot(0, this, [&] {
        during = BoxColour(refused);
        otherDuring = BoxColour(other);
    });
    m_boxes->Answer(kAnswerOk);
    ClearPauseLog();
    Click(Transfer()->StartButton());

    const BoxRequest box = m_boxes->Single();
    QCOMPARE(QString::fromStdString(box.text), QStringLiteral("不適切な日付です。"));
    QVERIFY(box.buttons == BoxButtons::Ok);
    QVERIFY(box.icon == BoxIcon::None);
    QCOMPARE(during, kRedColour);
    QCOMPARE(otherDuring, kWhiteColour);
    QCOMPARE(BoxColour(refused), kWhiteColour);
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
    // Nothing built or written; the boxes keep what was typed.
    QCOMPARE(Transfer()->StartBox()->text(), start);
    QCOMPARE(Transfer()->EndBox()->text(), end);
    QCOMPARE(CellText(Screen()->ListGrid(), 1, 0), QString());
    QVERIFY(!std::filesystem::exists(m_session->folder.cabinet + "◆血圧記録出力.xls"));
}

void ToolsScreenTest::transferWritesTheWorkbookAndOffersIt()
{
    WriteTransferDb();
    bool shellAsked = false;
    // The offer is answered with No, so the flag must stay false. The hook also keeps a real
    // program from being started if that ever changes.
    SetShellForTesting([&](const std::string&, ShellVerb) {
        shellAsked = true;
        return 42;
    });
    Click(Screen()->ExportButton());
    // Full-width digits and the range typed the other way round.
    TypeRange(QStringLiteral("２０２１／３／５"), QStringLiteral("2021/03/01"));
    m_boxes->Answer(kAnswerNo);
    Click(Transfer()->StartButton());

    // The boxes are rewritten with what was used: half-width digits and slashes, the earlier date
    // first.
    QCOMPARE(Transfer()->StartBox()->text(), QStringLiteral("2021/03/01"));
    QCOMPARE(Transfer()->EndBox()->text(), QStringLiteral("2021/03/05"));
    const BoxRequest offer = m_boxes->Single();
    QCOMPARE(offer.text, TransferOffer("◆血圧記録出力.xls"));
    QVERIFY(offer.icon == BoxIcon::Question);
    QVERIFY(offer.buttons == BoxButtons::YesNo);
    QVERIFY(!shellAsked);

    const Grid& grid = Screen()->ListGrid();
    QCOMPARE(grid.Rows(), 6);
    QCOMPARE(grid.FixedRows(), 1);
    QCOMPARE(grid.FixedCols(), 1);
    QCOMPARE(CellText(grid, 1, 0), QStringLiteral("2021/03/01"));
    QCOMPARE(CellText(grid, 1, 1), QStringLiteral("月"));
    QCOMPARE(CellText(grid, 3, 7), QStringLiteral("山田太郎 還暦"));
    // Two entries fall on 2021/03/05, but this layout has one row a day and one event cell. The
    // later entry in file order, 後の人, takes the cell, and 先の人 does not appear.
    QCOMPARE(CellText(grid, 5, 7), QStringLiteral("後の人 結婚記念日"));
    QCOMPARE(Screen()->ListView()->Model()->rowCount(), 5);

    // No leaves the workbook in the data folder.
    std::string listing;
    // The workbook is read back with a separate reader, not through the grid. The first line of
    // the listing gives the sheet's name, its rows and its columns; after it comes one line for
    // each row, tabs between the cells.
    QVERIFY(memoran::test::ReadWithXlrd(m_session->folder.cabinet + "◆血圧記録出力.xls", &listing));
    QCOMPARE(QString::fromStdString(listing),
        QStringLiteral("sheet\t表示出力\t6\t8\n"
                       "日付\t曜\t温度\t体温\t血圧 最高\t血圧 最低\t脈拍\tイベント\n"
                       "2021/03/01\t月\t\t\t\t\t\t\n"
                       "2021/03/02\t火\t\t\t\t\t\t\n"
                       "2021/03/03\t水\t\t\t\t\t\t山田太郎 還暦\n"
                       "2021/03/04\t木\t\t\t\t\t\t\n"
                       "2021/03/05\t金\t\t\t\t\t\t後の人 結婚記念日\n"));
}

// This layout has a row for each event instead of each day, so both entries of 2021/03/05 appear,
// in file order. Rows go by date, which puts 03/03 first although the file starts with 03/05. The
// base date is the event's date less the elapsed years: 2021/03/03 less 60 is 1961/03/03.
void ToolsScreenTest::eventListTransfer()
{
    WriteTransferDb();
    Click(Screen()->ExportButton());
    Click(Transfer()->EventListOption());
    TypeRange(QStringLiteral("2021/03/01"), QStringLiteral("2021/03/05"));
    m_boxes->Answer(kAnswerNo);
    Click(Transfer()->StartButton());
    QCOMPARE(m_boxes->Single().text, TransferOffer("◆イベント出力.xls"));
    // A transfer writes the workbook of the chosen layout and leaves the other layout's file
    // alone.
    QVERIFY(!std::filesystem::exists(m_session->folder.cabinet + "◆血圧記録出力.xls"));

    std::string listing;
    QVERIFY(memoran::test::ReadWithXlrd(m_session->folder.cabinet + "◆イベント出力.xls", &listing));
    QCOMPARE(QString::fromStdString(listing),
        QStringLiteral("sheet\t表示出力\t4\t6\n"
                       "日付\t曜\t氏名\tイベント\t基準日\t経過年\n"
                       "2021/03/03\t水\t山田太郎\t還暦\t1961/03/03\t60\n"
                       "2021/03/05\t金\t先の人\t誕生日\t2001/03/05\t20\n"
                       "2021/03/05\t金\t後の人\t結婚記念日\t2016/03/05\t5\n"));
    QCOMPARE(Screen()->ListGrid().Rows(), 4);

    // A range without events: the header row alone.
    TypeRange(QStringLiteral("2022/01/01"), QStringLiteral("2022/12/31"));
    // The first offer is dropped from the recorder and a new answer queued, since the second
    // transfer asks again. It writes to the same file name and replaces the first workbook.
    m_boxes->Clear();
    m_boxes->Answer(kAnswerNo);
    Click(Transfer()->StartButton());
    QVERIFY(memoran::test::ReadWithXlrd(m_session->folder.cabinet + "◆イベント出力.xls", &listing));
    QCOMPARE(QString::fromStdString(listing),
        QStringLiteral("sheet\t表示出力\t1\t6\n日付\t曜\t氏名\tイベント\t基準日\t経過年\n"));
    // Database entries are single dates, not yearly repeats: those of 2021 do not come back in the
    // 2022 range.
    QCOMPARE(Screen()->ListGrid().Rows(), 1);
}

void ToolsScreenTest::acceptedOfferOpensTheWorkbook_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("opened") << 42;
    QTest::newRow("no spreadsheet program") << 3;
    QTest::newRow("no opener at all") << 31;
}

void ToolsScreenTest::acceptedOfferOpensTheWorkbook()
{
    QFETCH(int, result);
    WriteTransferDb();
    std::vector<std::pair<std::string, ShellVerb>> asked;
    SetShellForTesting([&](const std::string& path, ShellVerb verb) {
        asked.emplace_back(path, verb);
        return result;
    });
    Click(Screen()->ExportButton());
    // Answers are used in the order they are queued: Yes goes to the offer, and the OK, queued for
    // failing rows alone, goes to the error box that follows it.
    m_boxes->Answer(kAnswerYes);
    const bool fails = result <= kShellSuccessAbove;
    if (fails)
        m_boxes->Answer(kAnswerOk);
    Click(Transfer()->StartButton());
    QCOMPARE(asked.size(), std::size_t(1));
    const std::string path = m_session->folder.cabinet + "◆血圧記録出力.xls";
    QCOMPARE(asked[0].first, path);
    QVERIFY(asked[0].second == ShellVerb::Open);
    // Saved either way; a desktop that could not open it is said.
    QCOMPARE(m_boxes->Requests().size(), std::size_t(fails ? 2 : 1));
    if (fails) {
        QCOMPARE(m_boxes->Requests()[1].text,
            path + " にアクセスができませんでした。   Res=" + std::to_string(result));
    }
    // The default range of 2027 (today is 2026/12/18): a row for each day.
    QCOMPARE(Screen()->ListGrid().Rows(), 366);
    // Row 0 is the header and 2027 has 365 days, so 12/31 stands in row 365, the last of 366.
    QCOMPARE(CellText(Screen()->ListGrid(), 365, 0), QStringLiteral("2027/12/31"));
}

void ToolsScreenTest::failedSaveReportsAndAsksNothing()
{
    WriteTransferDb();
    const std::string path = m_session->folder.cabinet + "◆血圧記録出力.xls";
    // Text stands in for an older workbook, so a single line read back later shows whether the
    // file was touched.
    std::ofstream(path) << "the previous workbook";
    Click(Screen()->ExportButton());
    TypeRange(QStringLiteral("2021/03/01"), QStringLiteral("2021/03/05"));
    FailWriteForTesting(100, ENOSPC);
    m_boxes->Answer(kAnswerOk);
    Click(Transfer()->StartButton());
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(QString::fromStdString(box.title), QStringLiteral("エラー発生表示"));
    // The first digit of the number in this text is full-width and the others are not. The search
    // is by bytes, so the literal has to keep that mixture.
    QVERIFY2(box.text.find("Sub CopyFile :  ４142   ") != std::string::npos, box.text.c_str());
    std::ifstream in(path);
    std::string kept;
    std::getline(in, kept);
    QCOMPARE(kept, std::string("the previous workbook"));
    // The built table stays on screen with its header cells.
    QCOMPARE(Screen()->ListGrid().Rows(), 6);
    QCOMPARE(Screen()->ListGrid().FixedCols(), 1);
}

// A workbook open in LibreOffice (its lock file beside it) or read-only is
// not replaced: the error box, and no question.
void ToolsScreenTest::workbookInUseIsNotReplaced_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("open in LibreOffice") << true;
    QTest::newRow("read-only") << false;
}

void ToolsScreenTest::workbookInUseIsNotReplaced()
{
    QFETCH(bool, locked);
    WriteTransferDb();
    const std::string path = m_session->folder.cabinet + "◆血圧記録出力.xls";
    std::ofstream(path) << "the previous workbook";
    // LibreOffice puts its lock file in the same folder, named after the document with .~lock.
    // before it and # behind it. The other row takes away the write permission and leaves the
    // content readable for the check at the end.
    if (locked)
        std::ofstream(m_session->folder.cabinet + ".~lock.◆血圧記録出力.xls#")
            << "1,user,host,date,;";
    else
        std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    Click(Screen()->ExportButton());
    TypeRange(QStringLiteral("2021/03/01"), QStringLiteral("2021/03/05"));
    m_boxes->Answer(kAnswerOk);
    Click(Transfer()->StartButton());
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(QString::fromStdString(box.title), QStringLiteral("エラー発生表示"));
    QVERIFY2(box.text.find("Sub CopyFile :  ４142   ") != std::string::npos, box.text.c_str());
    // Both causes give the same wording, so the user is told that the file is in use in the
    // read-only case as well.
    QVERIFY2(box.text.find("ファイルが使われています。") != std::string::npos, box.text.c_str());
    std::ifstream in(path);
    std::string kept;
    std::getline(in, kept);
    QCOMPARE(kept, std::string("the previous workbook"));
}

void ToolsScreenTest::transferPanelHover()
{
    Click(Screen()->ExportButton());
    HoverOver(Screen()->Background());
    HoverOver(Transfer()->StartBox());
    QCOMPARE(m_frame->Hint(), QString::fromUtf8(kRangeHint));
    // The pointer goes to another control between the two date boxes, so the end box is entered on
    // its own and has to give the hint itself.
    HoverOver(Screen()->ExportButton());
    HoverOver(Transfer()->EndBox());
    QCOMPARE(m_frame->Hint(), QString::fromUtf8(kRangeHint));

    // "転送開始" turns bold and leaves the hint as it was.
    HoverOver(Screen()->TransferFolderButton());
    // The hint now comes from the folder button, not from the date boxes. The start button has
    // none of its own, so this text has to remain.
    const QString before = m_frame->Hint();
    HoverOver(Transfer()->StartButton());
    QVERIFY(Transfer()->StartButton()->font().bold());
    QCOMPARE(m_frame->Hint(), before);
    // Over the panel itself the emphasis goes, as over the other panels.
    QTest::mouseMove(m_frame->windowHandle(), Transfer()->mapTo(m_frame.get(), QPoint(3, 3)));
    QVERIFY(!Transfer()->StartButton()->font().bold());
    // The folder button was passed on the way and had turned bold, so its emphasis has to be gone
    // as well.
    QVERIFY(!Screen()->TransferFolderButton()->font().bold());
}

// The transfer panel is not opened here, so its controls must carry their names before they are
// first shown.
void ToolsScreenTest::pressableControlsHaveTheirCaptionsAsNames()
{
    const std::pair<QWidget*, QString> controls[] = {
        {Screen()->ExportButton(), QStringLiteral("エクセル出力")},
        {Screen()->TransferFolderButton(), QStringLiteral("転送先を開く")},
        {Transfer()->StartButton(), QStringLiteral("転送開始")},
        {Transfer()->BloodPressureOption(), QStringLiteral("血圧記録")},
        {Transfer()->EventListOption(), QStringLiteral("イベント一覧")},
    };
    for (const auto& [widget, caption] : controls)
        QCOMPARE(widget->accessibleName(), caption);
}

// Makes a main() that starts a QApplication and runs the class. The class with Q_OBJECT is defined
// in a .cpp file, so its moc output has to be included below it; without that the program does not
// link.
QTEST_MAIN(ToolsScreenTest)
#include "tools_screen_qtest.moc"
