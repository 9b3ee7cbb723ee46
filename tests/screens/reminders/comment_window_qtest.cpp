/*
 * Drives a real comment window and checks that it types out one text picked from the session's
 * table, asks for the upcoming list when the setting is on, reacts to hovering and places itself
 * against its frame. ShowComment() returns after the typing has ended, so anything that has to
 * happen meanwhile is put on a zero timer before the call and runs from the event loop inside it.
 * Waits are checked through the pause log, which init() clears. The window is built on the session
 * and has to go before the session is replaced.
 */
#include "screens/reminders/comment_window.h"

#include "calc/calculation_tables.h"
#include "ui/fonts.h"
#include "ui/pause.h"
#include "ui/qt_text.h"
#include "ui/session.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <set>

using namespace memoran;

namespace {

// Moves the pointer over `widget` through its window, as a real move comes.
void HoverOver(QWidget* widget, QPoint local)
{
    QWidget* window = widget->window();
    // Enter and leave events depend on a window that is really on screen. QFAIL returns from this
    // helper alone; the calling test runs on to its next check.
    if (!QTest::qWaitForWindowExposed(window))
        QFAIL("the window is not shown");
    QTest::mouseMove(window->windowHandle(), widget->mapTo(window, local));
}

void HoverOver(QWidget* widget)
{
    HoverOver(widget, widget->rect().center());
}

} // namespace

class CommentWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetUpFonts(); }
    void init();
    void cleanup();

    void typesAChosenTextOneCharacterAtATime();
    void choosesAmongAllTexts();
    void backWhileTyping_data();
    void backWhileTyping();
    void backBoldWhileHovered();
    void placedBesideTheFrame();

private:
    std::unique_ptr<Session> m_session;
    std::unique_ptr<CommentWindow> m_window;
};

void CommentWindowTest::init()
{
    // At scale 0 the tests still read the nominal waits, such as 0.05 and 0.2, from the log;
    // clearing it keeps one test's waits out of the next one's counts.
    SetPauseScale(0);
    ClearPauseLog();
    m_session = std::make_unique<Session>();
    BuildCalculationTables(&m_session->calculationTables);
    m_window = std::make_unique<CommentWindow>(*m_session);
}

void CommentWindowTest::cleanup()
{
    // The window was built on the session, and the next init() replaces the session, so the window
    // goes first.
    m_window.reset();
}

void CommentWindowTest::typesAChosenTextOneCharacterAtATime()
{
    // Every text the label shows between two waits.
    std::vector<QString> shown;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        const QString text = m_window->TextLabel()->text();
        if (shown.empty() || shown.back() != text)
            shown.push_back(text);
    });
    // An interval of 0 fires whenever the event loop turns, which during ShowComment() happens
    // inside its waits. Without that the list would stay empty.
    sampler.start(0);
    m_window->ShowComment();
    sampler.stop();

    // Texts are numbered from 1, so commentCount itself is a valid index into the table.
    const int n = m_window->CommentNumber();
    QVERIFY(n >= 1 && n <= m_session->calculationTables.commentCount);
    const QString text = ToQString(m_session->calculationTables.commentTable[std::size_t(n)]);
    QCOMPARE(m_window->TextLabel()->text(), text);
    QCOMPARE(m_window->windowTitle(), QString::fromUtf8("ワンポイントコメント"));
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->BackButton()->isVisible());
    QVERIFY(!m_window->Typing());
    // One wait of 0.05 s after each character, and each text a prefix one
    // character longer than the one before.
    QCOMPARE(int(std::count(PauseLog().begin(), PauseLog().end(), 0.05)), int(text.size()));
    QVERIFY(shown.size() >= 2);
    for (std::size_t i = 0; i < shown.size(); ++i)
        QVERIFY(text.startsWith(shown[i]));
    for (std::size_t i = 1; i < shown.size(); ++i)
        QVERIFY(shown[i].size() > shown[i - 1].size());
    // The sampler may miss a step, so more than half of the texts is enough; a text of 20
    // characters needs at least 11 samples.
    QVERIFY(shown.size() > std::size_t(text.size()) / 2);
}

void CommentWindowTest::choosesAmongAllTexts()
{
    // Each start of the program makes a new window; they do not all choose alike.
    std::set<int> chosen;
    for (int i = 0; i < 12; ++i) {
        CommentWindow window(*m_session);
        // Typing is not what this test is after.
        m_session->calculationTables.commentCount = 53;
        window.ShowComment();
        chosen.insert(window.CommentNumber());
    }
    // Twelve windows that all started from the same choice would leave one number in the set. The
    // set is sorted, so its two ends are the smallest and largest choice.
    QVERIFY(chosen.size() >= 4);
    QVERIFY(*chosen.begin() >= 1);
    QVERIFY(*chosen.rbegin() <= 53);
}

void CommentWindowTest::backWhileTyping_data()
{
    QTest::addColumn<int>("showUpcoming");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("upcomingFollows");
    QTest::newRow("upcoming on, left") << int(DisplaySetting::On) << int(Qt::LeftButton) << true;
    QTest::newRow("upcoming on, right") << int(DisplaySetting::On) << int(Qt::RightButton) << true;
    QTest::newRow("upcoming off") << int(DisplaySetting::Off) << int(Qt::LeftButton) << false;
    // A setting that is neither on nor off has to behave like off.
    QTest::newRow("hand-edited value")
        << int(DisplaySetting::Other) << int(Qt::LeftButton) << false;
}

void CommentWindowTest::backWhileTyping()
{
    QFETCH(int, showUpcoming);
    QFETCH(int, button);
    QFETCH(bool, upcomingFollows);
    m_session->settings.showUpcoming = DisplaySetting(showUpcoming);
    QSignalSpy upcoming(m_window.get(), &CommentWindow::upcomingRequested);
    bool typingWhenPressed = false;
    // Queued before ShowComment(), this runs in one of the typing waits. typingWhenPressed proves
    // that the press did not come too late.
    QTimer::singleShot(0, this, [&] {
        typingWhenPressed = m_window->Typing();
        QTest::mousePress(m_window->BackButton(), Qt::MouseButton(button));
    });
    m_window->ShowComment();
    QVERIFY(typingWhenPressed);
    QVERIFY(!m_window->isVisible());
    // The typing ran on unseen to the end.
    const int n = m_window->CommentNumber();
    QCOMPARE(m_window->TextLabel()->text(),
        ToQString(m_session->calculationTables.commentTable[std::size_t(n)]));
    // The log keeps the nominal length, so the one 0.2 s wait can be told apart from the 0.05 s
    // waits between characters.
    QVERIFY(std::count(PauseLog().begin(), PauseLog().end(), 0.2) == 1);
    QCOMPARE(upcoming.count(), upcomingFollows ? 1 : 0);
}

void CommentWindowTest::backBoldWhileHovered()
{
    m_window->show();
    HoverOver(m_window->BackButton());
    QVERIFY(m_window->BackButton()->font().bold());
    HoverOver(m_window->Picture());
    QVERIFY(!m_window->BackButton()->font().bold());
    HoverOver(m_window->BackButton());
    // Leaving towards the window's own background is checked apart from leaving towards another
    // widget.
    HoverOver(m_window.get(), {3, 3});
    QVERIFY(!m_window->BackButton()->font().bold());
}

void CommentWindowTest::placedBesideTheFrame()
{
    QWidget frame;
    frame.move(40, 30);
    frame.show();
    m_session->calculationTables.commentCount = 0;
    auto* window = new CommentWindow(*m_session, &frame);
    window->ShowComment();
    // 1200 and 3500 twips.
    QCOMPARE(window->pos(), frame.pos() + QPoint(80, 233));
    QVERIFY(window->isWindow());
}

QTEST_MAIN(CommentWindowTest)
#include "comment_window_qtest.moc"
