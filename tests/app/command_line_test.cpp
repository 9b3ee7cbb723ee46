/*
 * Checks how a list of arguments is turned into an action, a print flag, a data folder or a
 * refusal with its text. A table of cases feeds one parameterized test, while cases that need an
 * existing folder use a temporary one. Both build their input with Arguments and hand it to
 * ParseCommandLine. Two separate tests fix the usage and version texts.
 */
#include "app/command_line.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace memoran;

namespace {

// Rows fill the fields by position, so their order matters; a short row keeps print false and
// error empty. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores.
struct LineCase
{
    const char* name;
    std::vector<std::string> arguments; // after the program's name
    CommandAction action;
    bool print = false;
    const char* error = ""; // a part of the refusal
};

// Puts the program's name first, as in a real command line: {"--notify"} becomes {"memoran",
// "--notify"}. Empty strings are kept, which the dataDirEmpty row needs.
QStringList Arguments(const std::vector<std::string>& after)
{
    QStringList arguments {QStringLiteral("memoran")};
    for (const std::string& argument : after)
        arguments.append(QString::fromStdString(argument));
    return arguments;
}

class CommandLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(CommandLineTest, ChoosesTheAction)
{
    const LineCase& c = GetParam();
    const CommandLine line = ParseCommandLine(Arguments(c.arguments));
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.print, c.print);
    // Only a part of the refusal is compared. An empty error in a Refuse row would match any text,
    // so such rows should name a part.
    if (c.action == CommandAction::Refuse)
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.error))) << line.error.toStdString();
    else
        EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
}

// The paths rest on the machine: "/" must be a folder, so that in dataDirTwice only the repetition
// can be refused, and /proc/self/status must exist and not be a folder.
const LineCase kLines[] = {
    {"none", {}, CommandAction::RunProgram},
    {"help", {"--help"}, CommandAction::ShowHelp},
    {"shortHelp", {"-h"}, CommandAction::ShowHelp},
    {"version", {"--version"}, CommandAction::ShowVersion},
    {"shortVersion", {"-v"}, CommandAction::ShowVersion},
    // Help wins over what else is asked: nothing runs.
    {"helpBeforeNotify", {"--notify", "--help"}, CommandAction::ShowHelp},
    {"helpBeforeVersion", {"--version", "--help"}, CommandAction::ShowHelp},
    {"notify", {"--notify"}, CommandAction::Notify},
    {"notifyPrint", {"--notify", "--print"}, CommandAction::Notify, true},
    {"printNotify", {"--print", "--notify"}, CommandAction::Notify, true},
    {"printAlone", {"--print"}, CommandAction::Refuse, false, "--print works only with --notify"},
    {"unknownLong", {"--sink"}, CommandAction::Refuse, false, "sink"},
    {"unknownShort", {"-x"}, CommandAction::Refuse, false, "x"},
    // Qt's own options are not taken from the line: the window is not
    // asked for before the line is read.
    {"qtOption", {"-platform", "offscreen"}, CommandAction::Refuse, false, "Unknown option"},
    {"positional", {"notify"}, CommandAction::Refuse, false, "unexpected argument 'notify'"},
    {"dataDirWithoutValue", {"--data-dir"}, CommandAction::Refuse, false, "data-dir"},
    {"dataDirEmpty", {"--data-dir", ""}, CommandAction::Refuse, false, "not an existing folder"},
    {"dataDirMissing", {"--data-dir", "/nonexistent/memoraku"}, CommandAction::Refuse, false,
        "'/nonexistent/memoraku' is not an existing folder"},
    {"dataDirTwice", {"--data-dir", "/", "--data-dir", "/"}, CommandAction::Refuse, false,
        "more than once"},
    {"dataDirFile", {"--data-dir", "/proc/self/status"}, CommandAction::Refuse, false,
        "not an existing folder"},
};

// Names each test after its row, as in Lines/CommandLineTest.ChoosesTheAction/notify, instead of
// by its index.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, ::testing::ValuesIn(kLines),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

class CommandLineFolderTest : public memoran::test::TempFolderTest
{
};

TEST_F(CommandLineFolderTest, DataFolderGoesWithEitherAction)
{
    // Covers both spellings, the value as its own argument and after "=", and the option before
    // and after the others.
    const std::vector<std::vector<std::string>> lines = {
        {"--data-dir", m_root},
        {"--data-dir=" + m_root, "--notify"},
        {"--notify", "--print", "--data-dir", m_root},
    };
    for (const std::vector<std::string>& arguments : lines) {
        const CommandLine line = ParseCommandLine(Arguments(arguments));
        // Stops at the first refused line, since its folder would say nothing.
        ASSERT_NE(line.action, CommandAction::Refuse) << line.error.toStdString();
        EXPECT_EQ(line.dataFolder.toStdString(), m_root);
    }
    EXPECT_TRUE(ParseCommandLine(Arguments({})).dataFolder.isEmpty());
}

TEST(CommandLine, UsageNamesEveryOptionAndTheProgram)
{
    const QString usage = UsageText();
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage: memoran [options]\n")))
        << usage.toStdString();
    for (const char* option : {"--help", "--version", "--notify", "--print", "--data-dir <DIR>"})
        EXPECT_TRUE(usage.contains(QString::fromLatin1(option))) << option;
}

TEST(CommandLine, VersionIsTheProjectVersion)
{
    // The closing newline belongs to the expected text.
    EXPECT_EQ(
        VersionText().toStdString(), std::string("memoran (Memoraku) ") + MEMORAKU_VERSION + "\n");
}

} // namespace
