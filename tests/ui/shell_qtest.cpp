/*
 * Checks how OpenWithShell passes a path on and what result it returns, both through a replacement
 * function and through a child process. For the latter a small script named xdg-open is written to
 * the temporary folder, which goes first on the PATH; the script logs its arguments and the case
 * reads them back. The PATH saved at the start is restored after every case and the replacement
 * and script are removed, so the cases do not depend on their order.
 */
#include "ui/shell.h"
#include "ui/shell_testing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

using namespace memoran;

class ShellTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = qgetenv("PATH");
    }
    // Runs after failed cases too. Removing an opener that was not installed only returns false,
    // which is ignored.
    void cleanup()
    {
        SetShellForTesting({});
        qputenv("PATH", m_path);
        QFile::remove(Opener());
    }

    void testShellTakesEveryRequest()
    {
        std::vector<std::pair<std::string, ShellVerb>> requests;
        // The two verbs get different results, 2 and 42, so a fixed code or a mixed-up request
        // would show. The paths need not exist, as the replacement only records them; a space,
        // Japanese characters and the slash at the end must arrive unchanged.
        SetShellForTesting([&](const std::string& path, ShellVerb verb) {
            requests.emplace_back(path, verb);
            return verb == ShellVerb::Open ? 2 : 42;
        });
        QCOMPARE(OpenWithShell("/tmp/a b.pdf", ShellVerb::Open), 2);
        QCOMPARE(OpenWithShell("/tmp/顔写真書庫/", ShellVerb::Explore), 42);
        QCOMPARE(requests.size(), std::size_t(2));
        QCOMPARE(requests[0].first, std::string("/tmp/a b.pdf"));
        QVERIFY(requests[0].second == ShellVerb::Open);
        QCOMPARE(requests[1].first, std::string("/tmp/顔写真書庫/"));
        QVERIFY(requests[1].second == ShellVerb::Explore);
    }

    // Offscreen no desktop takes a request: the failure code, not a success.
    void testNoDesktopIsAFailure()
    {
        QVERIFY(OpenWithShell("/nonexistent/manual.pdf", ShellVerb::Open) <= kShellSuccessAbove);
    }

    // The opener's exit status decides, not its start: xdg-open exits 3
    // when no program is found for the file, 2 when there is no such file.
    void openerExitStatusIsTheResult_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("result");
        QTest::newRow("opened") << 0 << kShellStarted;
        QTest::newRow("bad arguments") << 1 << 1;
        QTest::newRow("no such file") << 2 << 2;
        QTest::newRow("no program found") << 3 << 3;
        QTest::newRow("the program failed") << 4 << 4;
        // Exit codes 1 to 4 come back as they are and 0 becomes kShellStarted. An unlisted code
        // such as 99 becomes kShellSuccessAbove, the highest value that testNoDesktopIsAFailure
        // still takes for a failure.
        QTest::newRow("anything else") << 99 << kShellSuccessAbove;
    }
    void openerExitStatusIsTheResult()
    {
        QFETCH(int, exitCode);
        QFETCH(int, result);
        InstallOpener(exitCode, 0);
        QCOMPARE(OpenWithShell("/tmp/データ/◆イベント出力.xls", ShellVerb::Open), result);
        // The path alone, whole, as one argument.
        QCOMPARE(OpenerArguments(), QStringLiteral("/tmp/データ/◆イベント出力.xls\n"));
    }

    // While the opener decides, the window's events go on.
    void waitingKeepsTheWindowWorking()
    {
        // The opener sleeps for one second, in which a 20 ms timer can fire about 50 times. Asking
        // for 10 leaves room on a slow machine, while a wait that blocks the event loop would
        // leave ticks at 0.
        InstallOpener(3, 1);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(20);
        QCOMPARE(OpenWithShell(m_dir.path().toStdString() + "/", ShellVerb::Explore), 3);
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    }

    void noOpenerIsNoAssociation()
    {
        // The PATH is the temporary folder alone, and cleanup has removed any script from it, so
        // there is no xdg-open to find.
        qputenv("PATH", QFile::encodeName(m_dir.path()));
        QCOMPARE(OpenWithShell("/tmp/a.pdf", ShellVerb::Open), kShellNoAssociation);
    }

    void relativePathIsMadeAbsolute()
    {
        // Passed on as it is, "-x.pdf" would look like an option to the opener; as an absolute
        // path it begins with a slash.
        InstallOpener(0, 0);
        QCOMPARE(OpenWithShell("-x.pdf", ShellVerb::Open), kShellStarted);
        QCOMPARE(OpenerArguments(), QDir::currentPath() + QStringLiteral("/-x.pdf\n"));
    }

private:
    QString Opener() const { return m_dir.filePath(QStringLiteral("xdg-open")); }
    QString Log() const { return m_dir.filePath(QStringLiteral("arguments")); }
    // A stand-in for xdg-open, first on the PATH: writes its arguments, one a
    // line, waits `seconds` and exits with `exitCode`.
    void InstallOpener(int exitCode, int seconds)
    {
        QFile script(Opener());
        QVERIFY(script.open(QIODevice::WriteOnly));
        // QString::arg replaces only a % followed by a digit, so the %s meant for printf stays.
        // The arguments are logged before the sleep, and "$@" in quotes keeps a path with spaces
        // on one line.
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n/bin/sleep %2\nexit %3\n")
                .arg(Log())
                .arg(seconds)
                .arg(exitCode)
                .toUtf8());
        // Closed here so that the whole text is in the file before anything runs it.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // A log from an earlier row could pass for this run's arguments. Without a log
        // OpenerArguments returns an empty string, which matches no expected path.
        QFile::remove(Log());
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ":" + m_path);
    }
    QString OpenerArguments() const
    {
        QFile log(Log());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QByteArray m_path;
};

QTEST_MAIN(ShellTest)
#include "shell_qtest.moc"
