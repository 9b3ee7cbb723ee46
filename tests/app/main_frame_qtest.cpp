/*
 * Runs the main frame as a user would, with mouse events sent to its window, and checks layout,
 * screen switching, hints, the question about unsaved edits, and leaving the program. For each
 * test function and data row, init builds a box recorder, a session and a frame, and cleanup takes
 * them down in reverse. The tests set the session's unsavedEdits flag and give the recorder an
 * answer before the action that asks. Afterwards they read the recorded box, the current screen,
 * the bar's pictures and the number of quit calls.
 */
#include "app/main_frame.h"

#include "core/messages.h"
#include "screens/calendar/calendar_screen.h"
#include "screens/calendar/month_list_panel.h"
#include "screens/list/list_screen.h"
#include "screens/reminders/comment_window.h"
#include "screens/reminders/upcoming_window.h"
#include "screens/registration/registration_screen.h"
#include "screens/tools/tools_screen.h"
#include "support/box_recorder.h"
#include "ui/fonts.h"
#include "ui/picture_store.h"
#include "ui/session.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace memoran;
using memoran::test::BoxRecorder;

namespace {

// The three lines are compared character by character with what the frame shows, so their blanks,
// full-width ones included, are part of the expected text.
const char kQuestionLine1[] = "現在表示されているデータは修正保存されていません。";
const char kQuestionLine2[] = "はい　  保存しないで　画面を変更します。";
const char kQuestionLine3[] = "いいえ　画面を変更を中止します。 保存ボタンをクリックしてください。";

// The question's lines start at the second place of the buffer: the first entry stays empty and
// "*" follows the last line. BuildMessage then makes the whole text that the recorded box must
// match.
std::string ExpectedQuestion()
{
    const MessageLineBuffer lines {"", kQuestionLine1, kQuestionLine2, kQuestionLine3, "*"};
    return BuildMessage(lines);
}

const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

// A point on the bar that no picture covers.
const QPoint kPlainBarPoint(915, 20);

} // namespace

class MainFrameTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetUpFonts(); }
    void init();
    void cleanup();

    void frameLayout();
    void placement_data();
    void placement();
    void computerNameFallsBackToHostName();
    void switchWithoutEditsAsksNothing_data();
    void switchWithoutEditsAsksNothing();
    void captionClickActsLikePicture_data();
    void captionClickActsLikePicture();
    void pressOnOneButtonReleaseOnAnotherDoesNothing();
    void unsavedEditsAsk_data();
    void unsavedEditsAsk();
    void switchingClosesTheMonthList_data();
    void switchingClosesTheMonthList();
    void toolsScreenTakesTheFocus();
    void reminderWindowsMakeWay_data();
    void reminderWindowsMakeWay();
    void exitClosesEveryWindowAndQuits();
    void exitWithUnsavedEdits_data();
    void exitWithUnsavedEdits();
    void closeBoxEndsAtOnce();
    void hoverOverCaption_data();
    void hoverOverCaption();
    void hoverElsewhere();
    void screensStayAlive();
    void unsavedMarkerFollowsTheFlag();
    void screenBackgrounds_data();
    void screenBackgrounds();
    void screenHintsReachTheStrip();
    void frameHasTheProgramIcon();

private:
    // Through the window, as the platform delivers them: the widget under the
    // point gets the event, and moves without a button only with tracking.
    QPoint InFrame(QWidget* widget, QPoint local) const
    {
        // mapTo needs the frame to be an ancestor of the widget. The point {5, 5} on picture 2,
        // which stands at (208, 4) in a bar at (0, 0), becomes (213, 9).
        return widget->mapTo(m_frame.get(), local);
    }
    void HoverOver(QWidget* widget, QPoint local)
    {
        // windowHandle() is null until the native window exists, so this works only after init has
        // shown the frame.
        QTest::mouseMove(m_frame->windowHandle(), InFrame(widget, local));
    }
    void HoverOver(QWidget* widget) { HoverOver(widget, widget->rect().center()); }
    void Click(QWidget* widget, QPoint local)
    {
        // The click goes to the window, not to the widget, so a widget lying over the target would
        // take it and the test would notice.
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {}, InFrame(widget, local));
    }
    void Click(QWidget* widget) { Click(widget, widget->rect().center()); }
    // A corner of the picture that its caption does not cover.
    void ClickPicture(int k) { Click(m_frame->BarPicture(k), {5, 5}); }
    void CheckBarPictures(int on);
    void CheckCaptions(int emphasized);

    // Members are destroyed in reverse order, the frame before the session it was built with. Keep
    // the declarations in this order.
    std::unique_ptr<BoxRecorder> m_boxes;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainFrame> m_frame;
    int m_quits = 0;
};

void MainFrameTest::init()
{
    m_quits = 0;
    m_boxes = std::make_unique<BoxRecorder>();
    m_session = std::make_unique<Session>();
    // The quit callback only counts, so a test can end the program in the frame's eyes and still
    // look at the result.
    m_frame = std::make_unique<MainFrame>(*m_session, [this] { ++m_quits; });
    m_frame->show();
    // Mouse events sent through the window need it to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void MainFrameTest::cleanup()
{
    // The frame goes first, because it was given the session by reference.
    m_frame.reset();
    m_session.reset();
    m_boxes.reset();
}

// Expects one button lit and the others normal: with on = 2, button 2 must have picture 10 * 2 + 3
// = 23 and button 3 picture 32. A failed comparison returns from this helper only; the calling
// test goes on, though it is marked as failed.
void MainFrameTest::CheckBarPictures(int on)
{
    for (int j = 1; j <= MainFrame::kButtonCount; ++j) {
        const int number = j == on ? 10 * j + 3 : 10 * j + 2;
        QCOMPARE(m_frame->BarPictureNumber(j), number);
        QLabel* picture = m_frame->BarPicture(j);
        const QImage shown = picture->pixmap().toImage();
        // Checked first, because two null images compare as equal and would hide a missing
        // picture.
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, PictureStore::Picture(number, picture->size()).toImage());
    }
}

// Buttons count from 1, so 0 stands for no emphasized caption. The emphasized one must be both
// bold and blue.
void MainFrameTest::CheckCaptions(int emphasized)
{
    for (int j = 1; j <= MainFrame::kButtonCount; ++j) {
        QLabel* caption = m_frame->BarCaption(j);
        QCOMPARE(caption->font().bold(), j == emphasized);
        QCOMPARE(caption->palette().color(QPalette::WindowText), j == emphasized ? kBlue : kBlack);
    }
}

void MainFrameTest::frameLayout()
{
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Memoraku"));
    QCOMPARE(m_frame->objectName(), QStringLiteral("MainFrame"));
    // 14000 × 8700 twips at 15 twips a pixel.
    QCOMPARE(m_frame->size(), QSize(933, 580));
    QCOMPARE(m_frame->Bar()->geometry(), QRect(0, 0, 933, 77));
    QCOMPARE(m_frame->BarPicture(1)->geometry(), QRect(4, 4, 200, 40));
    QCOMPARE(m_frame->BarPicture(2)->geometry(), QRect(208, 4, 200, 40));
    QCOMPARE(m_frame->BarPicture(5)->geometry(), QRect(820, 4, 84, 40));
    QCOMPARE(m_frame->BarCaption(1)->pos(), QPoint(56, 16));
    // Only the captions' positions are fixed here; the widths depend on the text and are checked
    // below against the size hint.
    QCOMPARE(m_frame->BarCaption(5)->pos(), QPoint(864, 14));
    const QStringList captions {"記念日カレンダー", "記念日登録", "記念日一覧", "各種設定", "終了"};
    for (int j = 1; j <= MainFrame::kButtonCount; ++j) {
        QLabel* caption = m_frame->BarCaption(j);
        QCOMPARE(caption->text(), captions.at(j - 1));
        QCOMPARE(caption->font().family(), QStringLiteral("Meiryo UI"));
        QCOMPARE(caption->font().pointSizeF(), 12.0);
        // A caption that filled its own background would cover the picture under it.
        QVERIFY(!caption->autoFillBackground());
        // The caption lies over its picture and is wide enough for its text.
        QVERIFY(m_frame->BarPicture(j)->geometry().contains(caption->geometry().topLeft()));
        QVERIFY(caption->width() >= caption->sizeHint().width());
    }
    CheckCaptions(0);
    QCOMPARE(m_frame->HintStrip()->geometry(), QRect(0, 52, 933, 31));
    auto* hint = m_frame->findChild<QLabel*>(QStringLiteral("HintText"));
    QVERIFY(hint);
    QCOMPARE(hint->text(), QStringLiteral("MouseHelp"));
    // The label is wider than the strip, 16 + 1121 = 1137 against 933, and keeps this size
    // whatever the text.
    QCOMPARE(hint->geometry(), QRect(16, 0, 1121, 31));
    QCOMPARE(hint->font().family(), QStringLiteral("Meiryo UI"));
    QCOMPARE(hint->font().pointSizeF(), 9.75);
    QVERIFY(hint->font().bold());
    QCOMPARE(m_frame->HintStrip()->palette().color(QPalette::Window), QColor(255, 255, 255));
    auto* line = m_frame->findChild<QWidget*>(QStringLiteral("BarLine"));
    QVERIFY(line);
    QCOMPARE(line->geometry(), QRect(0, 50, 933, 1));
    // The screens fill the frame below the bar; the calendar comes first.
    QCOMPARE(m_frame->CurrentScreen(), m_frame->Calendar());
    // The screen begins where the bar ends, at y = 77, and gets the remaining 580 - 77 = 503
    // pixels of height.
    QCOMPARE(m_frame->Calendar()->mapTo(m_frame.get(), QPoint(0, 0)), QPoint(0, 77));
    QCOMPARE(m_frame->Calendar()->size(), QSize(933, 580 - 77));
    // On resizing, the bar keeps its height and takes the new width, and the screen gets the rest,
    // 700 - 77 = 623.
    m_frame->resize(1200, 700);
    QCOMPARE(m_frame->Bar()->width(), 1200);
    QCOMPARE(m_frame->CurrentScreen()->size(), QSize(1200, 700 - 77));
}

void MainFrameTest::placement_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("developer");
    QTest::addColumn<QPoint>("expected");
    // The rows fix the matching rule: the whole name has to agree, with case and full-width forms
    // ignored. An empty developer name matches nothing, not even an empty computer name.
    const QPoint normal(6, 5);
    const QPoint developer(1967, 100);
    QTest::newRow("no developer name") << "OFFICE-PC"
                                       << "" << normal;
    QTest::newRow("no names at all") << ""
                                     << "" << normal;
    QTest::newRow("other computer") << "OFFICE-PC"
                                    << "DEVBOX" << normal;
    QTest::newRow("developer machine") << "DEVBOX"
                                       << "DEVBOX" << developer;
    QTest::newRow("lower-case host name") << "devbox"
                                          << "DEVBOX" << developer;
    QTest::newRow("full-width name") << "ＤＥＶＢＯＸ"
                                     << "DEVBOX" << developer;
    QTest::newRow("prefix only") << "DEVBOX2"
                                 << "DEVBOX" << normal;
}

void MainFrameTest::placement()
{
    QFETCH(QString, computer);
    QFETCH(QString, developer);
    QFETCH(QPoint, expected);
    QCOMPARE(MainFramePosition(computer.toStdString(), developer.toStdString()), expected);
    // Made smaller first, so that the size check below shows that PlaceFrame sets the size too,
    // not just the position.
    m_frame->resize(300, 200);
    m_frame->PlaceFrame(computer.toStdString(), developer.toStdString());
    QCOMPARE(m_frame->pos(), expected);
    QCOMPARE(m_frame->size(), QSize(933, 580));
}

void MainFrameTest::computerNameFallsBackToHostName()
{
    // qgetenv returns an empty value both for an unset and for an empty variable, so whether it
    // was set is remembered separately.
    const QByteArray saved = qgetenv("COMPUTERNAME");
    const bool wasSet = qEnvironmentVariableIsSet("COMPUTERNAME");
    qputenv("COMPUTERNAME", "KAZOKU-PC");
    // Both results are taken and the environment is put back before anything is compared: a
    // failing QCOMPARE returns at once and would leave the changed variable to the tests that
    // follow.
    const std::string fromVariable = ComputerName();
    qunsetenv("COMPUTERNAME");
    const std::string fromHost = ComputerName();
    if (wasSet) {
        qputenv("COMPUTERNAME", saved);
    }
    QCOMPARE(fromVariable, std::string("KAZOKU-PC"));
    QCOMPARE(QString::fromStdString(fromHost), QSysInfo::machineHostName());
}

// Button 5 is missing on purpose of the check: it leads to no screen but ends the program.
void MainFrameTest::switchWithoutEditsAsksNothing_data()
{
    QTest::addColumn<int>("k");
    QTest::newRow("calendar") << 1;
    QTest::newRow("registration") << 2;
    QTest::newRow("list") << 3;
    QTest::newRow("tools") << 4;
}

void MainFrameTest::switchWithoutEditsAsksNothing()
{
    QFETCH(int, k);
    // Start somewhere else, so that every row really switches.
    m_frame->SwitchScreen(k == 3 ? 2 : 3);
    ClickPicture(k);
    QCOMPARE(m_frame->CurrentScreen(), m_frame->Screen(k));
    CheckBarPictures(k);
    // The session starts without unsaved edits here, so a recorded box would mean a needless
    // question.
    QVERIFY(m_boxes->Requests().empty());
}

void MainFrameTest::captionClickActsLikePicture_data()
{
    // Uses the rows of the picture test, so both ways of pressing a button are held to the same
    // list.
    switchWithoutEditsAsksNothing_data();
}

void MainFrameTest::captionClickActsLikePicture()
{
    // The caption is a widget of its own lying over the picture, so a click on it does not reach
    // the picture's label by itself.
    QFETCH(int, k);
    m_frame->SwitchScreen(k == 3 ? 2 : 3);
    Click(m_frame->BarCaption(k));
    QCOMPARE(m_frame->CurrentScreen(), m_frame->Screen(k));
    CheckBarPictures(k);
}

// A click is a press and a release on the same button.
void MainFrameTest::pressOnOneButtonReleaseOnAnotherDoesNothing()
{
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // The button therefore has to look at where the release falls.
    QTest::mousePress(
        m_frame->windowHandle(), Qt::LeftButton, {}, InFrame(m_frame->BarPicture(3), {5, 5}));
    QTest::mouseRelease(
        m_frame->windowHandle(), Qt::LeftButton, {}, InFrame(m_frame->BarPicture(2), {5, 5}));
    // Neither of the two buttons may act: the calendar shown at the start stays, with its picture
    // lit.
    QCOMPARE(m_frame->CurrentScreen(), m_frame->Calendar());
    CheckBarPictures(1);
}

void MainFrameTest::unsavedEditsAsk_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("screenAfter");
    QTest::addColumn<int>("flagAfter");
    QTest::addColumn<QString>("markerAfter");
    // flagAfter is only compared with zero: 0 means that the edits flag is cleared, any other
    // value, such as 9, that it is still set.
    QTest::newRow("yes: go on without saving") << kAnswerYes << 1 << 0 << "";
    QTest::newRow("no: stay") << kAnswerNo << 2 << 9 << "*";
}

void MainFrameTest::unsavedEditsAsk()
{
    QFETCH(int, answer);
    QFETCH(int, screenAfter);
    QFETCH(int, flagAfter);
    QFETCH(QString, markerAfter);
    m_frame->SwitchScreen(2);
    m_session->unsavedEdits = true;
    // The marker's text changes on a refresh, not with the flag itself, so the test refreshes by
    // hand instead of waiting for the timer.
    m_frame->Registration()->RefreshUnsavedMarker();
    QCOMPARE(m_frame->Registration()->UnsavedMarker()->text(), QStringLiteral("*"));

    // The answer has to be ready before the click, because the question comes up while the click
    // is being handled.
    m_boxes->Answer(answer);
    ClickPicture(1);
    const BoxRequest request = m_boxes->Single();
    QCOMPARE(request.text, ExpectedQuestion());
    QCOMPARE(request.icon, BoxIcon::Question);
    QCOMPARE(request.buttons, BoxButtons::YesNo);
    QCOMPARE(request.title, std::string("Memoran"));
    QCOMPARE(LastAnswer(), answer);
    QCOMPARE(m_session->unsavedEdits, flagAfter != 0);
    // After "no" the registration screen stays current and its picture stays lit, so the bar must
    // not change before the answer is known.
    QCOMPARE(m_frame->CurrentScreen(), m_frame->Screen(screenAfter));
    CheckBarPictures(screenAfter);
    m_frame->Registration()->RefreshUnsavedMarker();
    QCOMPARE(m_frame->Registration()->UnsavedMarker()->text(), markerAfter);
}

void MainFrameTest::switchingClosesTheMonthList_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("answer"); // 0: no unsaved edits, no question
    QTest::addColumn<bool>("listOpenAfter");
    QTest::newRow("calendar") << 1 << 0 << false;
    QTest::newRow("tools") << 4 << 0 << false;
    QTest::newRow("asked, yes") << 3 << kAnswerYes << false;
    // Refusing stops the switch before the list is closed, so here the list has to stay open.
    QTest::newRow("asked, no: nothing after the question") << 4 << kAnswerNo << true;
}

void MainFrameTest::switchingClosesTheMonthList()
{
    QFETCH(int, k);
    QFETCH(int, answer);
    QFETCH(bool, listOpenAfter);
    QWidget* list = m_frame->Calendar()->MonthList();
    list->show();
    // Answer 0 leaves the edits flag unset, and then no box at all may appear; otherwise exactly
    // one is expected.
    if (answer != 0) {
        m_session->unsavedEdits = true;
        m_boxes->Answer(answer);
    }
    m_frame->SwitchScreen(k);
    QCOMPARE(m_boxes->Requests().size(), answer != 0 ? 1u : 0u);
    // isVisible() would be false whenever the calendar itself is hidden, after any real switch.
    // isVisibleTo() asks whether the list would show if the calendar did, so it tells a closed
    // list from a hidden screen.
    QCOMPARE(list->isVisibleTo(m_frame->Calendar()), listOpenAfter);
}

void MainFrameTest::toolsScreenTakesTheFocus()
{
    m_frame->activateWindow();
    // hasFocus() is true only in the active window, so the test waits for activation before it
    // clicks.
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    ClickPicture(4);
    QVERIFY(m_frame->Tools()->hasFocus());
}

void MainFrameTest::exitClosesEveryWindowAndQuits()
{
    // This window has no tie to the frame, while the tool window below is its child; exit has to
    // close both. Being local, they are destroyed before cleanup deletes the frame, so the parent
    // never deletes a window on the stack.
    QWidget other;
    other.setWindowTitle(QStringLiteral("upcoming"));
    other.show();
    QWidget tool(m_frame.get(), Qt::Tool);
    tool.show();
    ClickPicture(5);
    QVERIFY(m_boxes->Requests().empty());
    QVERIFY(!other.isVisible());
    QVERIFY(!tool.isVisible());
    QVERIFY(!m_frame->isVisible());
    QCOMPARE(m_quits, 1);
}

void MainFrameTest::exitWithUnsavedEdits_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("quits");
    QTest::addColumn<int>("flagAfter");
    // As in unsavedEditsAsk, flagAfter counts only as zero or not zero.
    QTest::newRow("yes ends the program") << kAnswerYes << 1 << 0;
    QTest::newRow("no keeps it running") << kAnswerNo << 0 << 9;
}

void MainFrameTest::exitWithUnsavedEdits()
{
    QFETCH(int, answer);
    QFETCH(int, quits);
    QFETCH(int, flagAfter);
    // A second window shows whether "no" really leaves everything open and "yes" closes more than
    // the frame.
    QWidget other;
    other.show();
    m_session->unsavedEdits = true;
    m_boxes->Answer(answer);
    // Goes through the caption, while exitClosesEveryWindowAndQuits uses the picture, so both
    // halves of the exit button are covered.
    Click(m_frame->BarCaption(5));
    QCOMPARE(m_boxes->Single().text, ExpectedQuestion());
    QCOMPARE(m_quits, quits);
    QCOMPARE(m_session->unsavedEdits, flagAfter != 0);
    QCOMPARE(m_frame->isVisible(), quits == 0);
    QCOMPARE(other.isVisible(), quits == 0);
}

void MainFrameTest::closeBoxEndsAtOnce()
{
    // Set on purpose: unlike the exit button, closing the window asks nothing even with unsaved
    // edits, and still calls quit once.
    m_session->unsavedEdits = true;
    m_frame->close();
    QVERIFY(m_boxes->Requests().empty());
    QCOMPARE(m_quits, 1);
}

void MainFrameTest::hoverOverCaption_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("hint");
    // The hints are compared as whole texts, so a change of wording in the frame has to be made
    // here too.
    QTest::newRow("1") << 1 << "記念日やイベントのカレンダーを表示します。";
    QTest::newRow("2")
        << 2 << "記念日を登録、修正、削除およびカレンダーに表示するアイコンの登録をします。";
    QTest::newRow("3")
        << 3 << "記念日一覧を表示します。年度、キーワードでの検索とエクセルへの出力も可能です。";
    QTest::newRow("4")
        << 4
        << "このアプリの各種設定と説明、顔写真の登録、エクセルへのテンプレート出力およびヘ"
           "ルプ画面を表示します。";
    QTest::newRow("5") << 5 << "このアプリを終了します。";
}

void MainFrameTest::hoverOverCaption()
{
    QFETCH(int, k);
    QFETCH(QString, hint);
    // Another caption first, so that the emphasis has to move.
    HoverOver(m_frame->BarCaption(k == 1 ? 2 : 1));
    HoverOver(m_frame->BarCaption(k));
    QCOMPARE(m_frame->Hint(), hint);
    // Also checks that the caption passed over first has gone back to normal, since only caption k
    // may be bold and blue.
    CheckCaptions(k);
    // The bold caption still shows its whole text.
    QVERIFY(m_frame->BarCaption(k)->width() >= m_frame->BarCaption(k)->sizeHint().width());
}

void MainFrameTest::hoverElsewhere()
{
    HoverOver(m_frame->BarCaption(3));
    const QString captionHint = m_frame->Hint();

    // Over a picture nothing changes.
    HoverOver(m_frame->BarPicture(3), {5, 5});
    QCOMPARE(m_frame->Hint(), captionHint);
    CheckCaptions(3);

    // Over the bar all captions go back to normal; the hint stays.
    HoverOver(m_frame->Bar(), kPlainBarPoint);
    // The point (915, 20) is right of the last picture, which ends at 820 + 84 = 904, and inside
    // the bar, which is 933 wide and 77 high.
    CheckCaptions(0);
    QCOMPARE(m_frame->Hint(), captionHint);

    // Over the hint text too: the text belongs to the strip.
    HoverOver(m_frame->HintStrip(), {600, 10});
    // The strip has a hint of its own, which replaces the one left by the caption.
    QCOMPARE(m_frame->Hint(),
        QStringLiteral("マウスポインターがあるボタンなどの機能を表示します。最初"
                       "のクリックでボタンが反応しない場合は続けてクリックしてく"
                       "ださい。"));
}

void MainFrameTest::screensStayAlive()
{
    // A QPointer turns null when its object is deleted, so a screen that was destroyed and built
    // anew is noticed even at the same address.
    QPointer<QWidget> screens[]
        = {m_frame->Calendar(), m_frame->Registration(), m_frame->List(), m_frame->Tools()};
    m_frame->List()->setProperty("kept", 42);
    // Visits each screen and returns to the list, so the property set above has to survive leaving
    // and coming back.
    for (int k : {3, 2, 4, 1, 3}) {
        ClickPicture(k);
        QCOMPARE(m_frame->CurrentScreen(), m_frame->Screen(k));
    }
    for (int k = 1; k <= MainFrame::kScreenCount; ++k) {
        QVERIFY(screens[k - 1]);
        QCOMPARE(m_frame->Screen(k), screens[k - 1].data());
    }
    QCOMPARE(m_frame->List()->property("kept").toInt(), 42);
    // One child of each screen type also rules out a second copy made during the switches.
    QCOMPARE(m_frame->findChildren<CalendarScreen*>().size(), 1);
    QCOMPARE(m_frame->findChildren<RegistrationScreen*>().size(), 1);
    QCOMPARE(m_frame->findChildren<ListScreen*>().size(), 1);
    QCOMPARE(m_frame->findChildren<ToolsScreen*>().size(), 1);
}

void MainFrameTest::unsavedMarkerFollowsTheFlag()
{
    RegistrationScreen* form2 = m_frame->Registration();
    QTimer* timer = form2->UnsavedMarkerTimer();
    // The timer stands still until it is started explicitly, then ticks every 500 ms without end.
    QVERIFY(!timer->isActive());
    form2->StartUnsavedMarkerTimer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 500);
    QCOMPARE(timer->isSingleShot(), false);

    m_session->unsavedEdits = true;
    // The flag is set before the wait, so the first tick caught has to bring up the marker. No
    // refresh is called here; that is what shows the timer does the work.
    QSignalSpy ticks(timer, &QTimer::timeout);
    QVERIFY(ticks.wait(5000)); // waits for the tick; the length of the wait is no criterion
    QCOMPARE(form2->UnsavedMarker()->text(), QStringLiteral("*"));
    QCOMPARE(form2->UnsavedMarker()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    m_session->unsavedEdits = false;
    form2->RefreshUnsavedMarker();
    QCOMPARE(form2->UnsavedMarker()->text(), QString());
}

void MainFrameTest::screenBackgrounds_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QRect>("rect");
    // A point no control covers; null for the screen's centre.
    QTest::addColumn<QPoint>("free");
    // The rectangles are in the screen's own coordinates and may reach past it: this panel is 825
    // high on a screen of 503. A null point selects the centre, so (0, 0) cannot be given as a
    // free point.
    QTest::newRow("calendar") << 1 << "Background" << QColor(242, 205, 99) << QRect(0, 0, 929, 825)
                              << QPoint();
    // The table stands over the centre; left of it the strip shows.
    QTest::newRow("registration") << 2 << "Background" << QColor(240, 169, 185)
                                  << QRect(0, 0, 929, 577) << QPoint(5, 300);
    QTest::newRow("list") << 3 << "Background" << QColor(190, 217, 148) << QRect(0, -2, 929, 577)
                          << QPoint();
    QTest::newRow("tools") << 4 << "Background" << QColor(177, 206, 222) << QRect(0, 4, 929, 577)
                           << QPoint();
}

void MainFrameTest::screenBackgrounds()
{
    QFETCH(int, k);
    QFETCH(QString, panel);
    QFETCH(QColor, colour);
    QFETCH(QRect, rect);
    QFETCH(QPoint, free);
    QWidget* screen = m_frame->Screen(k);
    const QStringList names {"CalendarScreen", "RegistrationScreen", "ListScreen", "ToolsScreen"};
    QCOMPARE(screen->objectName(), names.at(k - 1));
    QCOMPARE(screen->font().family(), QStringLiteral("Meiryo UI"));
    QCOMPARE(screen->font().pointSizeF(), 9.0);
    // Searches direct children only, so a widget of the same name deeper in the screen is not
    // taken by mistake.
    auto* background = screen->findChild<QWidget*>(panel, Qt::FindDirectChildrenOnly);
    QVERIFY(background);
    QCOMPARE(background->geometry(), rect);
    QVERIFY(background->autoFillBackground());
    QCOMPARE(background->palette().color(QPalette::Window), colour);
    // What the panel leaves free of the screen has the same colour.
    QVERIFY(screen->autoFillBackground());
    // The panels do not cover the screen: 929 of 933 columns leave four at the right, and the
    // tools panel starts at y = 4, which leaves four rows at the top.
    QCOMPARE(screen->palette().color(QPalette::Window), colour);
    // The screen has to be current before it is grabbed, so that the picture shows it as laid out
    // in the frame.
    m_frame->SwitchScreen(k);
    const QImage shot = screen->grab().toImage();
    const QPoint at = free.isNull() ? QPoint(shot.width() / 2, shot.height() / 2) : free;
    QCOMPARE(shot.pixelColor(at), colour);
}

void MainFrameTest::screenHintsReachTheStrip()
{
    // Emitting the signal by hand tests only the link from the screen to the strip. An empty text
    // must clear the hint, not leave the old one standing.
    emit m_frame->Calendar()->hintRequested(QStringLiteral("カレンダーの年を表示しています。"));
    QCOMPARE(m_frame->Hint(), QStringLiteral("カレンダーの年を表示しています。"));
    emit m_frame->Calendar()->hintRequested(QString());
    QCOMPARE(m_frame->Hint(), QString());
}

void MainFrameTest::frameHasTheProgramIcon()
{
    const QIcon icon = m_frame->windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    // Drawn, not blank: the calendar page's red top edge.
    const QImage image = icon.pixmap(QSize(64, 64)).toImage();
    // The point is tied to the drawing at 64 by 64, so a changed icon needs a new point or colour
    // here.
    QCOMPARE(image.pixelColor(32, 14), QColor(0xE9, 0x4E, 0x3C));
}

void MainFrameTest::reminderWindowsMakeWay_data()
{
    QTest::addColumn<QString>("action");
    // The last character of a "screen" row is the number of the bar button to click.
    QTest::newRow("switch to the calendar") << "screen 1";
    QTest::newRow("switch to the list") << "screen 3";
    QTest::newRow("the month list opens") << "month list";
}

void MainFrameTest::reminderWindowsMakeWay()
{
    QFETCH(QString, action);
    m_frame->show();
    m_frame->Upcoming()->show();
    m_frame->Comment()->show();
    if (action == "month list") {
        // What "本月のデータを表示する" says first.
        emit m_frame->Calendar()->monthListOpening();
    } else {
        // "screen 3" ends in "3", so button 3 is clicked. The calendar row clicks the button of
        // the screen that is already shown, and the windows have to go even then.
        ClickPicture(action.back().digitValue());
    }
    QVERIFY(!m_frame->Upcoming()->isVisible());
    QVERIFY(!m_frame->Comment()->isVisible());
}

// As the class is declared in this .cpp file, its moc output is included below, after the full
// declaration.
QTEST_MAIN(MainFrameTest)
#include "main_frame_qtest.moc"
