/*
 * Tests the calendar export of the tools screen by sending mouse events to the frame's window and
 * then reading the .ics files and the recorded boxes. A run starts from a master file on disk, a
 * date range and the holiday tick. A bad date or a failed write ends it with one message, while
 * success ends in a question whether to open the file. Answers are queued before the start button
 * is clicked, and a yes goes to a shell function that the test puts in place.
 */
#include "screens/tools/calendar_file_export.h"

#include "app/main_frame.h"
#include "calc/table_columns.h"
#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "screens/tools/tools_screen.h"
#include "store/master_file.h"
#include "support/box_recorder.h"
#include "support/frame_fixture.h"
#include "ui/fonts.h"
#include "ui/shell_testing.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

using namespace memoran;

namespace {

const QString kButtonHint
    = QStringLiteral("記念日をカレンダーアプリ用のファイル(.ics)に書き出します。"
                     "スマートフォンや共有カレンダーに取り込めます。");

// Twips to the nearest pixel at 15 twips each, for values from zero up: 22 gives 29 / 15 = 1, and
// 23 gives 30 / 15 = 2.
int Px(int twips)
{
    return (twips + 7) / 15;
}

std::string Read(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(path, &bytes);
    return bytes;
}

} // namespace

class CalendarFileExportTest : public QObject, protected memoran::test::FrameFixture
{
    Q_OBJECT
private slots:
    // Runs once, before the first init() builds a frame, so the fonts are set up by the time
    // captions are laid out and measured.
    void initTestCase() { SetUpFonts(); }
    void init();
    void cleanup();

    void buttonStandsInTheColumnsFreeSpace();
    void openingResetsTheRangeAndHidesTheOthers();
    void writesTheRangeAndOffersToOpen();
    void yesOpensTheFileAndAFailureIsSaid();
    void holidaysOnlyWhenAsked();
    void anInvalidDateWritesNothing_data();
    void anInvalidDateWritesNothing();
    void aFailedWriteKeepsTheOldFile();

private:
    ToolsScreen* Screen() const { return m_frame->Tools(); }
    CalendarExportPanel* Panel() const { return Screen()->CalendarExport(); }
    // The event goes to the window at the widget's centre, not to the widget itself, so Qt finds
    // the target as it does for a user: a widget that is hidden or covered does not get the click.
    void Click(QWidget* widget)
    {
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {},
            widget->mapTo(m_frame.get(), widget->rect().center()));
    }
    // Moves through the window as well, so that the widget the pointer leaves is told of it, which
    // the checks of the bold captions depend on.
    void HoverOver(QWidget* widget)
    {
        QTest::mouseMove(
            m_frame->windowHandle(), widget->mapTo(m_frame.get(), widget->rect().center()));
    }
    // One saved birthday: 18 on 2026/12/20.
    void SaveFamily()
    {
        // Saves to the master file only and leaves the session's table alone, so the events found
        // later come from the file.
        MasterData master;
        SetUpMasterTable(&master.table);
        master.table.SetText(1, kMasterColCategory, "誕生日");
        master.table.SetText(1, kMasterColName, "山田太郎");
        master.table.SetText(1, kMasterColDate, "2008/12/20");
        master.table.SetText(1, kMasterColFrequency, "自動計算");
        master.table.SetText(1, kMasterColIconNumber, "1");
        QVERIFY(SaveMasterFile(MasterFilePath(m_session->folder), &master).ok());
    }
    void Export(const QString& first, const QString& last)
    {
        // Opening comes first because it resets the range; dates typed earlier would be lost.
        // Boxes appear during the last click, so their answers must be queued before this is
        // called.
        Click(Screen()->CalendarExportButton());
        Panel()->StartBox()->setText(first);
        Panel()->EndBox()->setText(last);
        Click(Panel()->StartButton());
    }
};

void CalendarFileExportTest::init()
{
    // The panel's first range is reckoned from this day: 2026/12/18 to 2027/12/18.
    QVERIFY(
        StartFrame(Ymd {std::chrono::year(2026), std::chrono::month(12), std::chrono::day(18)}));
    m_frame->SwitchScreen(4);
}

void CalendarFileExportTest::cleanup()
{
    // The function set by a test refers to that test's local variables, so it must not outlive the
    // test. Done here, it is also taken away when a check fails half-way.
    SetShellForTesting({});
    StopFrame();
}

void CalendarFileExportTest::buttonStandsInTheColumnsFreeSpace()
{
    QLabel* button = Screen()->CalendarExportButton();
    QCOMPARE(button->text(), QStringLiteral("カレンダー書き出し"));
    QCOMPARE(button->accessibleName(), button->text());
    // Both edges are turned into pixels and then subtracted, so the right and bottom edges land on
    // their own rounded places: x 8, y 332, width 129 - 8 = 121, height 365 - 332 = 33.
    QCOMPARE(button->geometry(), QRect(Px(120), Px(4980), Px(1935) - Px(120), Px(5475) - Px(4980)));
    for (QLabel* other :
        {Screen()->LogicButton(), Screen()->SexagenaryButton(), Screen()->SettingsButton(),
            Screen()->PhotoButton(), Screen()->ImportButton(), Screen()->UpcomingButton(),
            Screen()->ExportButton(), Screen()->TransferFolderButton()})
        QVERIFY2(!other->geometry().intersects(button->geometry()), qPrintable(other->text()));
    QVERIFY(Screen()->Background()->rect().contains(button->geometry()));
    // The caption fits even in bold.
    QFont bold = button->font();
    bold.setBold(true);
    // The caption turns bold under the pointer, and bold text is usually wider, so the room is
    // measured for that case.
    QVERIFY(QFontMetrics(bold).horizontalAdvance(button->text()) < button->contentsRect().width());

    // Starts from a place off the button, so that the next move enters it wherever the pointer was
    // before.
    HoverOver(Screen()->Background());
    HoverOver(button);
    QCOMPARE(m_frame->Hint(), kButtonHint);
    QVERIFY(button->font().bold());
    HoverOver(Screen()->Background());
    QVERIFY(!button->font().bold());

    // The panel's own controls: their captions as accessible names, hints.
    Click(button);
    QCOMPARE(Panel()->StartButton()->accessibleName(), QStringLiteral("書き出し開始"));
    QCOMPARE(Panel()->HolidayBox()->accessibleName(), Panel()->HolidayBox()->text());
    HoverOver(Panel()->StartBox());
    QCOMPARE(m_frame->Hint(),
        QStringLiteral("今日から1年先までが最初の範囲です。範囲は自由に変更出来ます。"));
    HoverOver(Panel()->StartButton());
    QVERIFY(Panel()->StartButton()->font().bold());
    // A bare spot of the panel, below its boxes.
    QTest::mouseMove(
        m_frame->windowHandle(), Panel()->mapTo(m_frame.get(), QPoint(Px(4700), Px(1550))));
    // The pointer is now on the panel itself, at pixel (313, 103), so the bold must end without
    // another control being entered.
    QVERIFY(!Panel()->StartButton()->font().bold());
}

void CalendarFileExportTest::openingResetsTheRangeAndHidesTheOthers()
{
    // Opens another panel first, so that there is something for the export panel to hide.
    Click(Screen()->SettingsButton());
    Click(Screen()->CalendarExportButton());
    QVERIFY(Panel()->isVisible());
    QVERIFY(!Screen()->SettingsPanel()->isVisible());
    QVERIFY(!Screen()->HelpLink()->isVisible());
    QCOMPARE(Panel()->StartBox()->text(), QStringLiteral("2026/12/18"));
    QCOMPARE(Panel()->EndBox()->text(), QStringLiteral("2027/12/18"));
    QVERIFY(Panel()->HolidayBox()->isChecked());
    // Fully inside the screen's background, clear of the button column.
    QVERIFY(Screen()->Background()->rect().contains(Panel()->geometry()));
    QVERIFY(Panel()->x() > Screen()->CalendarExportButton()->geometry().right());

    // An edit that is thrown away: after the panel was hidden and opened again, the start must be
    // today once more.
    Panel()->StartBox()->setText(QStringLiteral("2020/01/01"));
    Click(Screen()->LogicButton());
    QVERIFY(!Panel()->isVisible());
    Click(Screen()->CalendarExportButton());
    QCOMPARE(Panel()->StartBox()->text(), QStringLiteral("2026/12/18"));
}

void CalendarFileExportTest::writesTheRangeAndOffersToOpen()
{
    SaveFamily();
    // A no ends the run at the question, so no file is opened.
    m_boxes->Answer(kAnswerNo);
    // Full-width digits, one-digit parts and the range given backwards.
    Export(QStringLiteral("２０２７／１／５"), QStringLiteral("2026/12/1"));
    // The panel writes back the range it used: the digits made half-width, the parts padded to two
    // places and the ends swapped, so the 2027/1/5 typed first becomes the end 2027/01/05.
    QCOMPARE(Panel()->StartBox()->text(), QStringLiteral("2026/12/01"));
    QCOMPARE(Panel()->EndBox()->text(), QStringLiteral("2027/01/05"));

    const std::string path = m_session->folder.cabinet + "◆記念日カレンダー.ics";
    const std::string bytes = Read(path);
    QVERIFY(bytes.find("SUMMARY:山田太郎 誕生日\r\n") != std::string::npos);
    QVERIFY(bytes.find("DTSTART;VALUE=DATE:20261220\r\n") != std::string::npos);
    // The 18th birthday and the coming of age on it are the range's occasions.
    QVERIFY(bytes.find("SUMMARY:山田太郎 成人誕生日\r\n") != std::string::npos);
    std::size_t events = 0;
    // The search goes on one byte after the last hit, which counts each BEGIN:VEVENT once.
    for (std::size_t at = bytes.find("BEGIN:VEVENT"); at != std::string::npos;
         at = bytes.find("BEGIN:VEVENT", at + 1))
        ++events;
    // Holidays go to a file of their own and do not add to this count.
    QCOMPARE(events, std::size_t(2));

    const BoxRequest box = m_boxes->Single();
    QCOMPARE(box.icon, BoxIcon::Question);
    QCOMPARE(box.buttons, BoxButtons::YesNo);
    // The one holiday from 2026/12/01 to 2027/01/05 is 元日, January 1; 成人の日, the second Monday of
    // January, falls on the 11th, past the end.
    for (const char* line : {"カレンダーへの書き出しは完了しました。",
             "◆記念日カレンダー.ics として保存しました。(2件)",
             "◆祝日カレンダー.ics として保存しました。(1件)", "実行しますか?"})
        QVERIFY2(box.text.find(line) != std::string::npos, line);
}

void CalendarFileExportTest::yesOpensTheFileAndAFailureIsSaid()
{
    SaveFamily();
    // One result for each side of kShellSuccessAbove: values up to and including it count as
    // failures.
    for (const int result : {kShellStarted, kShellNoAssociation}) {
        // Requests from the first pass would spoil the count of boxes in the second.
        m_boxes->Clear();
        std::vector<std::string> opened;
        SetShellForTesting([&](const std::string& path, ShellVerb verb) {
            opened.push_back(path + (verb == ShellVerb::Open ? " open" : " explore"));
            return result;
        });
        m_boxes->Answer(kAnswerYes);
        // A failure raises a second box after the question, and that one needs an answer too.
        if (result <= kShellSuccessAbove)
            m_boxes->Answer(kAnswerOk);
        Export(QStringLiteral("2026/12/18"), QStringLiteral("2027/12/18"));
        // The holiday tick is on after opening, yet only the anniversary file is handed to the
        // shell, and with the verb Open.
        QCOMPARE(opened,
            std::vector<std::string> {m_session->folder.cabinet + "◆記念日カレンダー.ics open"});
        QCOMPARE(m_boxes->Requests().size(), std::size_t(result <= kShellSuccessAbove ? 2 : 1));
        if (result <= kShellSuccessAbove)
            QVERIFY(m_boxes->Requests()[1].text.find("を開けませんでした。") != std::string::npos);
    }
}

void CalendarFileExportTest::holidaysOnlyWhenAsked()
{
    SaveFamily();
    const std::string holidays = m_session->folder.cabinet + "◆祝日カレンダー.ics";
    // The steps of Export() are written out because the tick has to be taken off between the
    // opening and the start.
    Click(Screen()->CalendarExportButton());
    Panel()->HolidayBox()->setChecked(false);
    Panel()->StartBox()->setText(QStringLiteral("2027/01/01"));
    Panel()->EndBox()->setText(QStringLiteral("2027/01/31"));
    m_boxes->Answer(kAnswerNo);
    Click(Panel()->StartButton());
    // Without the tick the file must not appear at all, not even an empty one, and the closing
    // question must not mention holidays.
    QVERIFY(!std::filesystem::exists(holidays));
    QVERIFY(m_boxes->Single().text.find("祝日") == std::string::npos);

    m_boxes->Clear();
    // The panel is still open with January 2027 in its boxes, so the second run differs from the
    // first in the tick alone.
    Panel()->HolidayBox()->setChecked(true);
    m_boxes->Answer(kAnswerNo);
    Click(Panel()->StartButton());
    const std::string bytes = Read(holidays);
    QVERIFY(bytes.find("SUMMARY:元日\r\n") != std::string::npos);
    QVERIFY(bytes.find("SUMMARY:成人の日\r\n") != std::string::npos);
}

void CalendarFileExportTest::anInvalidDateWritesNothing_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // February 30 has the form of a date but is no day of the calendar; あした has not even the form.
    // The other end is valid each time, so each end is shown to be checked by itself.
    QTest::newRow("start") << "2027/02/30"
                           << "2027/03/01";
    QTest::newRow("end") << "2027/01/01"
                         << "あした";
}

void CalendarFileExportTest::anInvalidDateWritesNothing()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    SaveFamily();
    m_boxes->Answer(kAnswerOk);
    Export(first, last);
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(box.text, std::string("不適切な日付です。"));
    QCOMPARE(PauseLog(), std::vector<double> {0.2});
    // SaveFamily gave the export something to write, so the missing file is due to the date.
    QVERIFY(!std::filesystem::exists(m_session->folder.cabinet + "◆記念日カレンダー.ics"));
    // Looked at after the message was answered: neither box may be left in another colour,
    // whichever of them held the bad date.
    for (QLineEdit* box : {Panel()->StartBox(), Panel()->EndBox()})
        QCOMPARE(box->palette().color(QPalette::Base), QColor(255, 255, 255));
}

void CalendarFileExportTest::aFailedWriteKeepsTheOldFile()
{
    SaveFamily();
    const std::string path = m_session->folder.cabinet + "◆記念日カレンダー.ics";
    // Written before the failure is set up, or this write would be the one to meet it.
    QVERIFY(WriteFileAtomic(path, "old").ok());
    FailWriteForTesting(10);
    m_boxes->Answer(kAnswerOk);
    Export(QStringLiteral("2026/12/18"), QStringLiteral("2027/12/18"));
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(box.title, std::string("エラー発生表示"));
    QVERIFY(box.text.find("カレンダー書き出し") != std::string::npos);
    // The old content must be there whole, neither cut short nor mixed with the new calendar.
    QCOMPARE(Read(path), std::string("old"));
    // The start button must be back to its white background even though the run ended in an error.
    QCOMPARE(Panel()->StartButton()->palette().color(QPalette::Window), QColor(255, 255, 255));
}

QTEST_MAIN(CalendarFileExportTest)
#include "calendar_file_export_qtest.moc"
