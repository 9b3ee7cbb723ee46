/*
 * Checks that Pause lasts at least as long as asked, lets events run meanwhile, and at scale zero
 * skips the wait but logs the seconds asked. Scale and log outlive a test, so cleanup resets both
 * after each test function and each data row.
 */
#include "ui/pause.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace memoran;

class PauseTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        SetPauseScale(1);
        ClearPauseLog();
    }

    void returnsAfterTheRequestedTime();
    void processesEventsWhileWaiting_data();
    void processesEventsWhileWaiting();
    void zeroScaleRecordsTheSecondsAsked();
};

// A lower bound on the wait, not a benchmark.
void PauseTest::returnsAfterTheRequestedTime()
{
    QElapsedTimer clock;
    clock.start();
    Pause(0.05);
    QVERIFY2(clock.elapsed() >= 50, qPrintable(QString::number(clock.elapsed())));
}

void PauseTest::processesEventsWhileWaiting_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("real wait") << 1.0;
    QTest::newRow("zero scale") << 0.0;
}

void PauseTest::processesEventsWhileWaiting()
{
    QFETCH(double, scale);
    SetPauseScale(scale);
    bool fired = false;
    // A zero timer fires only from a running event loop, so the flag turns true only if Pause
    // itself handles events, at scale 0 too.
    QTimer::singleShot(0, [&fired] { fired = true; });
    Pause(0.05);
    QVERIFY(fired);
}

void PauseTest::zeroScaleRecordsTheSecondsAsked()
{
    SetPauseScale(0);
    QCOMPARE(PauseScale(), 0.0);
    Pause(600); // would outlast the test timeout if it waited
    Pause(0.2);
    QCOMPARE(PauseLog(), (std::vector<double> {600, 0.2}));
    ClearPauseLog();
    QVERIFY(PauseLog().empty());
}

QTEST_MAIN(PauseTest)
#include "pause_qtest.moc"
