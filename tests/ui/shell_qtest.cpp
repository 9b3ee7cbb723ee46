#include "ui/shell.h"
#include "ui/shell_testing.h"

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

using namespace memoran;

class ShellTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SetShellForTesting({}); }

    void testShellTakesEveryRequest()
    {
        std::vector<std::pair<std::string, ShellVerb>> requests;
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
};

QTEST_MAIN(ShellTest)
#include "shell_qtest.moc"
