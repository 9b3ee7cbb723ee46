#include "ui/shell.h"
#include "ui/shell_testing.h"

#include "ui/boxes.h"
#include "ui/qt_text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace memoran {

namespace {

// The desktop's opener: it finds the program for a file (or the file manager
// for a folder) and says by its exit status whether there was one.
const QString kOpener = QStringLiteral("xdg-open");

// Under GNOME, KDE and the like the opener hands the file over and exits at
// once; without a desktop it runs the program itself and exits only with it.
// Past this wait it has found one: counted as opened and left running.
constexpr int kOpenerPatienceMs = 8000;

ShellHandler& TestShell()
{
    static ShellHandler shell;
    return shell;
}

// The opener's exit status as a result code: 0 is success; its failures
// (1 bad arguments, 2 no such file, 3 no program found, 4 the program
// failed) keep their numbers, which stay at or below 32.
int ResultOfExit(QProcess::ExitStatus status, int exitCode)
{
    if (status != QProcess::NormalExit)
        return kShellSuccessAbove;
    if (exitCode == 0)
        return kShellStarted;
    return std::min(exitCode, kShellSuccessAbove);
}

} // namespace

int OpenWithShell(const std::string& path, ShellVerb verb)
{
    if (TestShell())
        return TestShell()(path, verb);
    // The desktop's associations decide both: a folder's is the file manager.
    // An absolute path, so that no argument is read as an option or a URL.
    const QString target = QFileInfo(ToQString(path)).absoluteFilePath();

    // No parent while it runs: one that outlasts the wait is left alone (and
    // not killed when the program ends), deleting itself when it exits.
    auto* opener = new QProcess;
    opener->setProgram(kOpener);
    opener->setArguments({target});
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->start();
    if (!opener->waitForStarted()) {
        delete opener;
        return kShellNoAssociation;
    }

    // The window goes on drawing and taking input while the opener decides.
    QEventLoop wait;
    bool finished = false;
    QObject::connect(opener, &QProcess::finished, &wait, [&] {
        finished = true;
        wait.quit();
    });
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, &wait, &QEventLoop::quit);
    patience.start(kOpenerPatienceMs);
    if (opener->state() != QProcess::NotRunning)
        wait.exec();
    else
        finished = true;

    if (!finished) {
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        return kShellStarted;
    }
    const int result = ResultOfExit(opener->exitStatus(), opener->exitCode());
    delete opener;
    return result;
}

bool OpenWithShellOrSay(const std::string& path, ShellVerb verb)
{
    const int code = OpenWithShell(path, verb);
    if (code > kShellSuccessAbove)
        return true;
    ShowShellFailure(path, code);
    return false;
}

void ShowShellFailure(const std::string& path, int code)
{
    ShowBox(path + kShellFailureText + std::to_string(code), BoxIcon::None, BoxButtons::Ok);
}

void SetShellForTesting(ShellHandler shell)
{
    TestShell() = std::move(shell);
}

} // namespace memoran
