#include "ui/shell.h"
#include "ui/shell_testing.h"

#include "ui/qt_text.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace memoran {

namespace {

ShellHandler& TestShell()
{
    static ShellHandler shell;
    return shell;
}

} // namespace

int OpenWithShell(const std::string& path, ShellVerb verb)
{
    if (TestShell())
        return TestShell()(path, verb);
    // The desktop's associations decide both: a folder's is the file manager.
    // A local-file URL, never a parsed one: a path is not read as a scheme.
    const bool started = QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
    return started ? kShellStarted : kShellNoAssociation;
}

void SetShellForTesting(ShellHandler shell)
{
    TestShell() = std::move(shell);
}

} // namespace memoran
