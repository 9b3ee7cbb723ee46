/*
 * Checks how message texts are built from a numbered line buffer, and which texts belong to which
 * error code. Lines start at index 1, a line that is exactly "*" ends the message, and each line
 * before it is followed by "\r  \r". Table cases drive BuildMessage and ErrorTextFor, while the
 * fixture tests fill a buffer through SetMessageLines or BuildErrorBoxMessage and then look at its
 * slots. Slots past the star keep their older content, so several tests plant leftovers there.
 */
#include "core/messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace memoran {
namespace {

MessageLineBuffer Lines(std::vector<std::string> fromOne)
{
    MessageLineBuffer lines;
    // No expected text in the table contains this string, so reading from index 0 would fail every
    // case.
    lines[0] = "index 0 is never read";
    for (std::size_t i = 0; i < fromOne.size(); ++i)
        lines[i + 1] = fromOne[i];
    return lines;
}

struct BuildCase
{
    // Becomes the test's name suffix through the lambda below, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    std::vector<std::string> lines;
    std::string expected;
};

class BuildMessageTest : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(BuildMessageTest, JoinsLinesUpToTheEndLine)
{
    EXPECT_EQ(BuildMessage(Lines(GetParam().lines)), GetParam().expected);
}

// Gives L1 to L20 with no star, so the message can end only at the twenty-line limit.
std::vector<std::string> TwentyLines()
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 20; ++i)
        lines.push_back(std::string(1, 'L').append(std::to_string(i)));
    return lines;
}

std::string TwentyLinesText()
{
    std::string text;
    for (const std::string& line : TwentyLines())
        text.append(line).append("\r  \r");
    return text;
}

// For example, {"a", "*", "old", "*"} stops at the first star and gives "a\r  \r". An empty line
// still adds its separator, and "**" or " *" counts as ordinary text.
INSTANTIATE_TEST_SUITE_P(Buffers, BuildMessageTest,
    ::testing::Values(BuildCase {"TwoLines", {"a", "b", "*"}, "a\r  \rb\r  \r"},
        BuildCase {"EndLineFirst", {"*", "left", "over"}, ""},
        BuildCase {"LeftoversIgnored", {"a", "*", "old", "*"}, "a\r  \r"},
        BuildCase {"EmptyLineKept", {"", "実行しますか?", "*"}, "\r  \r実行しますか?\r  \r"},
        BuildCase {"OnlyAWholeStarEnds", {"**", " *", "*"}, "**\r  \r *\r  \r"},
        BuildCase {"NoEndLine", TwentyLines(), TwentyLinesText()}),
    [](const auto& info) { return std::string(info.param.name); });

class MessageLinesTest : public ::testing::Test
{
protected:
    MessageLineBuffer m_lines;
};

TEST_F(MessageLinesTest, SetMessageLinesEndsWithStarOverLeftovers)
{
    // Fills slots 1 to 4 first, so the shorter second call has leftovers to deal with: its star
    // replaces "three" in slot 3, and "four" stays in slot 4.
    SetMessageLines(m_lines, {"one", "two", "three", "four"});
    std::string text = SetMessageLines(m_lines, {"保存しました。", "実行しますか?"});
    EXPECT_EQ(text, "保存しました。\r  \r実行しますか?\r  \r");
    EXPECT_EQ(BuildMessage(m_lines), text);
    EXPECT_EQ(m_lines[3], "*");
    EXPECT_EQ(m_lines[4], "four");
}

TEST_F(MessageLinesTest, SetMessageLinesKeepsAtMostTwentyLines)
{
    std::vector<std::string> lines = TwentyLines();
    lines.push_back("L21");
    // The views point into the strings of lines, so the vector must stay alive and unchanged until
    // the call. The 21st entry must be missing from the result.
    std::initializer_list<std::string_view> list = {lines[0], lines[1], lines[2], lines[3],
        lines[4], lines[5], lines[6], lines[7], lines[8], lines[9], lines[10], lines[11], lines[12],
        lines[13], lines[14], lines[15], lines[16], lines[17], lines[18], lines[19], lines[20]};
    EXPECT_EQ(SetMessageLines(m_lines, list), TwentyLinesText());
}

struct KnownCase
{
    int code;
    const char* content;
    const char* remedy;
};

class ErrorTextForTest : public ::testing::TestWithParam<KnownCase>
{
};

TEST_P(ErrorTextForTest, KnownCodesHaveTheirOwnTexts)
{
    // The second argument is the fallback: codes 61, 0 and 1011 return it as content with an empty
    // remedy, while the other codes in the table ignore it.
    ErrorText text = ErrorTextFor(GetParam().code, "platform description");
    EXPECT_EQ(text.content, GetParam().content);
    EXPECT_EQ(text.remedy, GetParam().remedy);
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorTextForTest,
    ::testing::Values(KnownCase {53, "指定のファイルが見つかりません。", ""},
        KnownCase {68, "指定のドライブは存在しないようです。", ""},
        KnownCase {70, "ファイルが使われています。",
            "ファイルを終了させて　再度プログラムを実行してください。"},
        KnownCase {
            75, "パス名が無効です。", "ファイルを開いている場合は閉じてから実行して下さい。"},
        KnownCase {76, "指定のディレクトリは見当たりません。", ""},
        KnownCase {429, "マイクロソフトエクセルで表示する仕様になっています。",
            "互換エクセルでは機能しない場合があります。"},
        KnownCase {61, "platform description", ""}, KnownCase {0, "platform description", ""},
        KnownCase {1011, "platform description", ""}));

TEST_F(MessageLinesTest, ErrorBoxForCode70)
{
    // Slot 9 lies just past the star expected in slot 8, so this shows that the box writes nothing
    // beyond its end line.
    m_lines[9] = "left over";
    std::string text
        = BuildErrorBoxMessage(m_lines, "PictureShow :  1364   ", 70, "書き込みできません。");
    const MessageLineBuffer& lines = m_lines;
    EXPECT_EQ(lines[1], "===== Subroutine　Error ====");
    EXPECT_EQ(lines[2], "エラーの場所： PictureShow :  1364   ");
    EXPECT_EQ(lines[3], "　エラー番号： 70");
    EXPECT_EQ(lines[4], "　エラー内容： ファイルが使われています。");
    EXPECT_EQ(lines[5], "　エラー処置： ファイルを終了させて　再度プログラムを実行してください。");
    EXPECT_EQ(lines[6], "操作で復旧出来ない場合は プログラムの再起動をお願いします。");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "*");
    EXPECT_EQ(lines[9], "left over");
    EXPECT_EQ(text, BuildMessage(m_lines));
    EXPECT_EQ(text.substr(text.size() - 8), "\r  \r\r  \r");
}

TEST_F(MessageLinesTest, ErrorBoxForAnUnknownCode)
{
    BuildErrorBoxMessage(m_lines, "Sub CopyFile :  2142   ", 1011, "ディスクが一杯です。");
    const MessageLineBuffer& lines = m_lines;
    EXPECT_EQ(lines[2], "エラーの場所： Sub CopyFile :  2142   ");
    EXPECT_EQ(lines[3], "　エラー番号： 1011");
    EXPECT_EQ(lines[4], "　エラー内容： ディスクが一杯です。");
    EXPECT_EQ(lines[5], "　エラー処置： ");
    EXPECT_EQ(lines[8], "*");
}

} // namespace
} // namespace memoran
