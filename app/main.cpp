#include "app/calendar_sync.h"
#include "app/command_line.h"
#include "app/desktop_notify.h"
#include "app/main_frame.h"
#include "app/start_up.h"
#include "core/data_folder.h"
#include "ui/box_log.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/qt_translations.h"
#include "ui/session.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {

// Every change was written when it was made; the process end frees the
// tables faster than tearing them down one by one.
[[noreturn]] void EndProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

// Once, before anything reads a file. An installed program keeps its data in
// the user's data folder; the decision needs Qt's idea of that folder, which
// the core cannot ask for.
memoran::DataFolder SettleDataFolder(const memoran::CommandLine& commandLine)
{
    QCoreApplication::setApplicationName(QString::fromUtf8(memoran::kApplicationTitle));
    return memoran::SettleDataFolder(commandLine.dataFolder.toStdString(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    // Before Qt sees the display and before any folder is read: --help,
    // --version and a refused line touch nothing.
    memoran::CommandLine commandLine;
    if (const int status = memoran::AnswerCommandLine(argc, argv, &commandLine); status >= 0)
        return status;
    const memoran::DataFolder folder = SettleDataFolder(commandLine);
    // Before any window, font or guard: the notices run beside the program.
    // Ended without the static destructors: Qt's D-Bus thread may still be
    // reading a message while they unregister its types, and says so on
    // stderr, where --notify promises one line.
    if (commandLine.action == memoran::CommandAction::Notify)
        EndProcess(memoran::RunDesktopNotify(folder, argc, argv, commandLine.print));
    if (commandLine.action == memoran::CommandAction::Sync)
        EndProcess(memoran::RunCalendarSync(folder, argc, argv));
    QApplication app(argc, argv);
    memoran::InstallQtTranslations();
    // The running window belongs to the installed menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.memoraku.memoraku"));
    memoran::SetUpFonts();
    memoran::InstallBoxLogFromEnvironment();
    auto* session = new memoran::Session;
    session->folder = folder;
    // The close box ends the process at once, also while the start-up still
    // runs its pauses and the typed comment: quit() before exec() would be
    // lost, leaving a program without a window that holds the lock.
    auto* frame = new memoran::MainFrame(*session, [] { EndProcess(0); });
    // The frame exists first: the start-up places it, minimises it behind the
    // splash and shows it at the end, as its load would.
    if (memoran::RunStartUp(*frame, *session).endProcess)
        EndProcess(0);
    EndProcess(QApplication::exec());
}
