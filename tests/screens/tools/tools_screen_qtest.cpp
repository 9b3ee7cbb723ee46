#include "screens/tools/tools_screen.h"

#include "app/main_frame.h"
#include "core/atomic_writer_testing.h"
#include "core/program_folder.h"
#include "screens/reminders/upcoming_window.h"
#include "store/settings_file.h"
#include "support/box_recorder.h"
#include "support/frame_fixture.h"
#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/grid_view.h"
#include "ui/pause.h"
#include "ui/session.h"
#include "ui/twips.h"
#include "ui/shell_testing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

using namespace memoran;

namespace {

const QColor kWhiteColour(255, 255, 255);
const QColor kGreyColour(240, 240, 240);
const QColor kCyanColour(0, 255, 255);
const QColor kLinkColour(165, 34, 50);
const QColor kBlueColour(0, 0, 255);

Settings SettingsOnDisk()
{
    Settings settings;
    ReadSettings(&settings);
    return settings;
}

QColor BoxColour(const QLineEdit* box)
{
    return box->palette().color(QPalette::Base);
}

} // namespace

class ToolsScreenTest : public QObject, protected memoran::test::FrameFixture
{
    Q_OBJECT
private slots:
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
    void rangeBoxFollowsTheUpcomingSetting();
    void logicListInTheListArea();
    void manual_data();
    void manual();
    void hover_data();
    void hover();
    void resizeKeepsTheBottomMargin();

private:
    ToolsScreen* Screen() const { return m_frame->Tools(); }
    void Click(QWidget* widget)
    {
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {},
            widget->mapTo(m_frame.get(), widget->rect().center()));
    }
    void HoverOver(QWidget* widget)
    {
        QTest::mouseMove(
            m_frame->windowHandle(), widget->mapTo(m_frame.get(), widget->rect().center()));
    }
    void OpenPanelAndSave(const QString& range)
    {
        Click(Screen()->SettingsButton());
        Screen()->RangeBox()->setText(range);
        Click(Screen()->SaveButton());
    }
};

void ToolsScreenTest::init()
{
    QVERIFY(
        StartFrame(Ymd {std::chrono::year(2026), std::chrono::month(12), std::chrono::day(18)}));
    ReadSettings(&m_session->settings);
    m_frame->SwitchScreen(4);
}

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
    // Only entering the screen from the bar brings the help link back.
    QVERIFY(!Screen()->HelpLink()->isVisible());
    m_frame->SwitchScreen(1);
    m_frame->SwitchScreen(4);
    QVERIFY(Screen()->HelpLink()->isVisible());
    QVERIFY(!Screen()->SettingsPanel()->isVisible());
}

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

void ToolsScreenTest::savedRange()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    OpenPanelAndSave(typed);
    QCOMPARE(Screen()->RangeBox()->text(), QString::number(stored));
    QCOMPARE(int(m_session->settings.upcomingRangeDays), stored);
    QCOMPARE(int(SettingsOnDisk().upcomingRangeDays), stored);
    QVERIFY(m_boxes->Requests().empty());
}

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
    QVERIFY(SettingsOnDisk().showComment == DisplaySetting::On);
    QVERIFY(SettingsOnDisk().showUpcoming == DisplaySetting::On);

    Click(Screen()->SaveButton());
    QVERIFY(SettingsOnDisk().showComment == DisplaySetting::Off);
    QVERIFY(SettingsOnDisk().showUpcoming == DisplaySetting::Off);
    QVERIFY(!Screen()->RangeBox()->isEnabled());

    Screen()->HideUpcomingBox()->click();
    QVERIFY(Screen()->RangeBox()->isEnabled());
    QCOMPARE(BoxColour(Screen()->RangeBox()), kWhiteColour);
    QVERIFY(m_session->settings.showUpcoming == DisplaySetting::On);
}

void ToolsScreenTest::savingShowsTheBusyColour()
{
    Click(Screen()->SettingsButton());
    QColor during;
    // Runs inside the save's pause, the first time it lets events through.
    QTimer::singleShot(
        0, this, [&] { during = Screen()->SaveButton()->palette().color(QPalette::Window); });
    ClearPauseLog();
    Click(Screen()->SaveButton());
    QCOMPARE(during, kCyanColour);
    QCOMPARE(Screen()->SaveButton()->palette().color(QPalette::Window), kWhiteColour);
    QCOMPARE(PauseLog(), std::vector<double> {0.5});
}

void ToolsScreenTest::aFailedWriteKeepsTheFileAndTheChoices()
{
    Click(Screen()->SettingsButton());
    Screen()->HideCommentBox()->click();
    Screen()->RangeBox()->setText(QStringLiteral("30"));
    FailWriteForTesting(3, ENOSPC);
    m_boxes->Answer(kAnswerOk);
    Click(Screen()->SaveButton());
    const BoxRequest box = m_boxes->Single();
    QCOMPARE(QString::fromStdString(box.title), QStringLiteral("エラー発生表示"));
    QVERIFY(box.text.find("設定保存") != std::string::npos);
    QVERIFY(SettingsOnDisk().showComment == DisplaySetting::On);
    QCOMPARE(int(SettingsOnDisk().upcomingRangeDays), 14);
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
    Click(Screen()->UpcomingButton());
    QVERIFY(!Screen()->HideCommentBox()->isChecked());
    QVERIFY(!Screen()->HideUpcomingBox()->isChecked());
    QVERIFY(m_session->settings.showComment == DisplaySetting::On);
    QVERIFY(m_session->settings.showUpcoming == DisplaySetting::On);
    QVERIFY(!Screen()->SettingsPanel()->isVisible());
}

void ToolsScreenTest::rangeBoxFollowsTheUpcomingSetting()
{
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

    QCOMPARE(Screen()->ListView()->Model()->rowCount(), 68);

    Click(Screen()->SexagenaryButton());
    // No registrations in this folder: the header row alone.
    QCOMPARE(grid.Rows(), 1);
    QCOMPARE(QString::fromUtf8(grid.Text(0, 2).data(), grid.Text(0, 2).size()),
        QStringLiteral("十干・干支"));
}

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
    const std::string path = ManualFolder() + "【ユーザーマニュアル】Memoraku.pdf";
    if (present)
        std::ofstream(path) << "%PDF-1.4\n";
    std::vector<std::string> opened;
    QColor during;
    SetShellForTesting([&](const std::string& p, ShellVerb verb) {
        opened.push_back(p);
        during = Screen()->HelpLink()->palette().color(QPalette::WindowText);
        return verb == ShellVerb::Open ? shellCode : 0;
    });
    // The link gets back the colour it had when it was clicked.
    HoverOver(Screen()->HelpLink());
    const QColor before = Screen()->HelpLink()->palette().color(QPalette::WindowText);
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
    if (widget != Screen()->HelpLink())
        QVERIFY(!widget->font().bold());
    QCOMPARE(Screen()->HelpLink()->palette().color(QPalette::WindowText), kLinkColour);
    QCOMPARE(m_frame->Hint(), hint);
}

void ToolsScreenTest::resizeKeepsTheBottomMargin()
{
    Click(Screen()->LogicButton());
    GridView* view = Screen()->ListView();
    m_frame->resize(m_frame->width(), 900);
    QCoreApplication::processEvents();
    QCOMPARE(view->height(), Screen()->height() - view->y() - 700 / 15 - 1);
    const int last = view->height();
    Screen()->resize(Screen()->width(), view->y() + 10);
    QCOMPARE(view->height(), last);
}

QTEST_MAIN(ToolsScreenTest)
#include "tools_screen_qtest.moc"
