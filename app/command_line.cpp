/*
 * Turns argv into a CommandLine and answers the cases that need no application: help, version and
 * a refused line. AnswerCommandLine converts the arguments, lets ParseCommandLine choose one
 * action or a refusal, and then either prints and returns an exit status or returns -1 so that the
 * caller carries on. Options() feeds both the parser and the help text, so the two cannot drift
 * apart.
 */
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <array>
#include <cstdio>

#ifndef MEMORAKU_VERSION
#error "MEMORAKU_VERSION comes from the project's version in CMake"
#endif

namespace memoran {

namespace {

constexpr char kExecutableName[] = "memoran";
constexpr char kDescription[]
    = "Memoraku keeps the anniversaries of a family and shows them on a calendar.\n"
      "Without options it opens the program's window.";

// The options that choose what the process does, in the order they win when
// several are given; a new mode is one more row here and in Options().
struct ActionOption
{
    const char* name;
    CommandAction action;
};
constexpr std::array kActionOptions = {
    ActionOption {"help", CommandAction::ShowHelp},
    ActionOption {"version", CommandAction::ShowVersion},
    ActionOption {"notify", CommandAction::Notify},
    ActionOption {"sync", CommandAction::Sync},
};

QList<QCommandLineOption> Options()
{
    return {
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
            QStringLiteral("Show this help and exit.")),
        QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
            QStringLiteral("Show the version and exit.")),
        QCommandLineOption(QStringLiteral("notify"),
            QStringLiteral(
                "Post the coming anniversaries as desktop notifications and exit, without a "
                "window.")),
        QCommandLineOption(QStringLiteral("sync"),
            QStringLiteral("Publish the anniversaries to the calendar server set up in the "
                           "program and exit, without a window.")),
        QCommandLineOption(QStringLiteral("print"),
            QStringLiteral("With --notify: print the coming anniversaries on standard "
                           "output instead of posting them.")),
        QCommandLineOption(QStringLiteral("data-dir"),
            QStringLiteral("Keep the data in DIR (its DataCabinet/ and photo folder) "
                           "instead of the usual folder; as MEMORAKU_HOME does."),
            QStringLiteral("DIR")),
    };
}

void AddOptions(QCommandLineParser* parser)
{
    parser->setApplicationDescription(QString::fromUtf8(kDescription));
    parser->addOptions(Options());
}

CommandLine Refused(QString error)
{
    // Starts from a fresh CommandLine, so print and dataFolder keep their defaults even when they
    // were read before the fault was found.
    CommandLine refused;
    refused.action = CommandAction::Refuse;
    refused.error = std::move(error);
    return refused;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    AddOptions(&parser);
    if (!parser.parse(arguments))
        return Refused(parser.errorText());
    // Checked before the actions, so a stray word is refused even beside --help.
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty())
        return Refused(QStringLiteral("unexpected argument '%1'").arg(extra.first()));

    CommandLine line;
    // The first row that is set wins: `--sync --version` shows the version, because that row
    // stands above sync. With no row set the action stays RunProgram.
    for (const ActionOption& option : kActionOptions) {
        if (parser.isSet(QString::fromLatin1(option.name))) {
            line.action = option.action;
            break;
        }
    }
    // Leaves before the checks below, so `--help --print` shows the help and is not refused.
    if (line.action == CommandAction::ShowHelp || line.action == CommandAction::ShowVersion)
        return line;

    line.print = parser.isSet(QStringLiteral("print"));
    if (line.print && line.action != CommandAction::Notify)
        return Refused(QStringLiteral("--print works only with --notify"));
    if (parser.isSet(QStringLiteral("data-dir"))) {
        const QStringList folders = parser.values(QStringLiteral("data-dir"));
        // value() would quietly take the last of several folders; values() lets a repeated option
        // be noticed.
        if (folders.size() > 1)
            return Refused(QStringLiteral("--data-dir is given more than once"));
        // An empty dataFolder means that none was given, so an empty value has to be refused below
        // and not passed on.
        line.dataFolder = folders.first();
        // A mistyped folder would otherwise start an empty family there.
        if (line.dataFolder.isEmpty() || !QFileInfo(line.dataFolder).isDir())
            return Refused(
                QStringLiteral("--data-dir: '%1' is not an existing folder").arg(line.dataFolder));
    }
    return line;
}

QString UsageText()
{
    QCommandLineParser parser;
    AddOptions(&parser);
    // Without an application object Qt cannot name the executable.
    QString help = parser.helpText();
    // Replaces only the text before the first line break; the break itself and the description
    // after it stay.
    help.replace(0, help.indexOf(QLatin1Char('\n')),
        QStringLiteral("Usage: %1 [options]").arg(QString::fromLatin1(kExecutableName)));
    return help;
}

QString VersionText()
{
    // The macro must expand to a quoted string. For "0.1" the line reads `memoran (Memoraku) 0.1`.
    return QStringLiteral("%1 (Memoraku) %2\n")
        .arg(QString::fromLatin1(kExecutableName), QStringLiteral(MEMORAKU_VERSION));
}

int AnswerCommandLine(int argc, char** argv, CommandLine* commandLine)
{
    // No application object exists yet, so the arguments are decoded from argv here, in the
    // locale's encoding.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    *commandLine = ParseCommandLine(arguments);
    // The flush brings a failed write, such as one to a full disk, to light as status 1.
    const auto write = [](std::FILE* stream, const QString& text) {
        const QByteArray bytes = text.toLocal8Bit();
        std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream);
        return std::fflush(stream) == 0 ? 0 : 1;
    };
    switch (commandLine->action) {
    case CommandAction::ShowHelp:
        return write(stdout, UsageText());
    case CommandAction::ShowVersion:
        return write(stdout, VersionText());
    case CommandAction::Refuse:
        write(stderr,
            QStringLiteral("%1: %2\n\n")
                    .arg(QString::fromLatin1(kExecutableName), commandLine->error)
                + UsageText());
        // The result of the write is dropped: a refused line gives this status even when stderr
        // cannot be written.
        return kUsageExitCode;
    // These actions are listed instead of caught by a default, so a compiler that checks enum
    // switches can report a new one that is left out.
    case CommandAction::RunProgram:
    case CommandAction::Notify:
    case CommandAction::Sync:
        break;
    }
    return -1;
}

} // namespace memoran
