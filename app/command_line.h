#pragma once

#include <QString>
#include <QStringList>

namespace memoran {

// What the command line asks the process to do.
enum class CommandAction {
    RunProgram, // the window
    Notify, // --notify: the coming occasions as desktop notices
    Sync, // --sync: the occasions published to the calendar server
    ShowHelp, // --help: the usage on stdout
    ShowVersion, // --version
    Refuse, // an unknown option or a wrong use: the usage on stderr, exit 2
};

struct CommandLine
{
    CommandAction action = CommandAction::RunProgram;
    bool print = false; // --print, with --notify: the notices as text lines
    QString dataFolder; // --data-dir; empty: none given
    QString error; // why the line was refused
};

// The exit status of a refused command line, as other tools use for a
// wrong usage.
inline constexpr int kUsageExitCode = 2;

// Reads the arguments (the program's name first, as argv) without a Qt
// application: --help and --version must work without a display, and a
// refused line must leave every file alone.
CommandLine ParseCommandLine(const QStringList& arguments);

// The --help text; it names every option with its description.
QString UsageText();
// The --version line: "memoran 0.1".
QString VersionText();

// Parses argv and answers --help, --version and a refused line on the
// terminal. Returns the exit status when the process is done, or -1 when it
// goes on to `*commandLine`'s action.
int AnswerCommandLine(int argc, char** argv, CommandLine* commandLine);

} // namespace memoran
