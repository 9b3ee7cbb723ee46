/*
 * Checks the fixed texts that BuildCalculationTables writes: the names and readings of the
 * sexagenary cycle, the comments on occasions, and the rows of the calculation rules. The fixture
 * builds the tables anew before each test, and the tests then only read them, apart from the one
 * that builds a second time. Parameterized cases pin chosen texts exactly, while loops over the
 * whole tables check counts, grouping and format.
 */
#include "calc/calculation_tables.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace memoran {
namespace {

class CalculationTablesTest : public testing::Test
{
protected:
    void SetUp() override { BuildCalculationTables(&m_tables); }
    // Not const, so that BuildingAgainGivesSameTables can hand the filled tables to the builder
    // again.
    CalculationTables& Tables() { return m_tables; }

    CalculationTables m_tables;
};

// Joins the fixture with a parameter of any case type, so each kind of case needs only an alias.
template<typename Case>
class CalculationTablesCaseTest : public CalculationTablesTest,
                                  public testing::WithParamInterface<Case>
{
};

// Gives one part more than there are bars, empty ones included: "|||" gives four empty parts, and
// an empty text gives one.
std::vector<std::string> SplitAtBar(const std::string& text)
{
    // Starts with one empty part, so that back is valid from the first character on.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '|')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

struct SignCase
{
    int year;
    const char* stem;
    const char* stemReading;
    const char* branch;
    const char* branchReading;
};

void PrintTo(const SignCase& c, std::ostream* os)
{
    *os << c.year;
}

using SexagenaryTest = CalculationTablesCaseTest<SignCase>;

// Indexed exactly as the readers do.
TEST_P(SexagenaryTest, StemAndBranchOfYear)
{
    const SignCase& c = GetParam();
    const CalculationTables& app = Tables();
    // The last digit of the year picks the stem: 2024 gives 4, which is 甲, with its reading ten
    // places on at 14.
    const int stem = c.year % 10;
    // Gives 1 to 12, with 子 at 1: 2024 gives 2032 % 12 + 1 = 5, which is 辰. The reading lies 13
    // places on, here at 18.
    const int branch = (c.year + 8) % 12 + 1;
    EXPECT_EQ(app.stemTable[stem], c.stem);
    EXPECT_EQ(app.stemTable[stem + 10], c.stemReading);
    EXPECT_EQ(app.branchTable[branch], c.branch);
    EXPECT_EQ(app.branchTable[branch + 13], c.branchReading);
}

// 1984 and 2020 give the first branch, 2031 the last, so both ends of the branch range are read.
INSTANTIATE_TEST_SUITE_P(Years, SexagenaryTest,
    testing::Values(SignCase {2024, "甲", "きのえ", "辰", "たつ"},
        SignCase {1984, "甲", "きのえ", "子", "ね"}, SignCase {2020, "庚", "かのえ", "子", "ね"},
        SignCase {2021, "辛", "かのと", "丑", "うし"},
        SignCase {1989, "己", "つちのと", "巳", "み"}, SignCase {2031, "辛", "かのと", "亥", "い"},
        SignCase {1966, "丙", "ひのえ", "午", "うま"}));

// Stems repeat after 10 years and branches after 12, so a pair returns only after 60, their least
// common multiple. Each new name is compared with all the names before it.
TEST_F(CalculationTablesTest, SixtyYearCycleHasSixtyDistinctNames)
{
    const CalculationTables& app = Tables();
    std::vector<std::string> names;
    for (int y = 1984; y < 1984 + 60; ++y) {
        std::string name = app.stemTable[y % 10] + app.branchTable[(y + 8) % 12 + 1];
        for (const std::string& seen : names)
            EXPECT_NE(name, seen) << y;
        names.push_back(name);
    }
    // One full cycle later, 1984 and 2044 have the same pair.
    EXPECT_EQ(app.stemTable[1984 % 10] + app.branchTable[(1984 + 8) % 12 + 1],
        app.stemTable[2044 % 10] + app.branchTable[(2044 + 8) % 12 + 1]);
}

// Branches count from 1, so place 0 stays empty, and so does 13, the place 0 of the readings that
// follow.
TEST_F(CalculationTablesTest, EmptyPlacesOfBranchTable)
{
    EXPECT_EQ(Tables().branchTable[0], "");
    EXPECT_EQ(Tables().branchTable[13], "");
}

// Both lists start at index 1 and leave 0 empty, so a count is also the index of the last text and
// loops must include it.
TEST_F(CalculationTablesTest, Counts)
{
    EXPECT_EQ(Tables().commentCount, 53);
    EXPECT_EQ(Tables().logicCount, 68);
    EXPECT_EQ(Tables().commentTable[0], "");
    EXPECT_EQ(Tables().logicList[0], "");
    for (int k = 1; k <= 53; ++k)
        EXPECT_FALSE(Tables().commentTable[k].empty()) << k;
    for (int k = 1; k <= 68; ++k)
        EXPECT_FALSE(Tables().logicList[k].empty()) << k;
}

struct CommentCase
{
    int index;
    const char* text;
};

void PrintTo(const CommentCase& c, std::ostream* os)
{
    *os << "comment " << c.index;
}

using CommentTextTest = CalculationTablesCaseTest<CommentCase>;

// Exact means spaces too: comments 3 and 18 end with one.
TEST_P(CommentTextTest, Exact)
{
    EXPECT_EQ(Tables().commentTable[GetParam().index], GetParam().text);
}

// Holds the first and last comment of each group: 1 and 12, 13 and 41, 42 and 53. Neighbouring
// literals are joined into one text, so a line breaks only where \r stands.
INSTANTIATE_TEST_SUITE_P(Texts, CommentTextTest,
    testing::Values(CommentCase {1, "法要:逝去されてから1年目は一周忌です。"},
        CommentCase {3, "法要:逝去されてから6年目は七回忌です。 "},
        CommentCase {8,
            "法要:逝去されてから32年目は三十三回忌です。 "
            "\r多くの宗派では弔い上げとされ、最後の法要とする場合があります。"},
        CommentCase {12, "法要:逝去されてから99年目は百回回忌です。"},
        CommentCase {13, "結婚:1年目は紙婚式　1年目に際し想いを真っ白な紙に記して見ましょう。"},
        CommentCase {14,
            "結婚:2年目は綿婚式　質素倹約を心がけ、贅沢を戒める気持ちを\r持ちましょう。"
            "\r藁婚式ともいいます。"},
        CommentCase {18,
            "結婚:6年目は鉄婚式　家族も増え責任も重くなっている時期、鉄のように\r強い結びつき"
            "が大切です。 "},
        CommentCase {30,
            "結婚:30年目は真珠婚式　真珠は　健康や長寿を表すとことから\rそろそろ健康面にも留意"
            "して末永い幸せを迎えましょう。"},
        CommentCase {35,
            "結婚:55年目はエメラルド婚　結婚55周年目のエメラルド婚式は、幸せを\r守るパワー"
            "ストーンであるエメラルドに例えられ\r「深く静かで尊い夫婦の生活を願う」\rという"
            "意味が込められています。"},
        CommentCase {41,
            "結婚:85年目はワイン　長い年月をかけて深みと味わいを増していく\rワインのように、"
            "長きに渡って共に歩んできた夫婦の絆や愛を再確認する\rという意味が込められていま"
            "す。"},
        CommentCase {42,
            "長寿祝い:還暦(かんれき) 60年 60年で十干十二支が一巡　赤子に戻って出直す。\r象徴"
            "の色：赤、朱"},
        CommentCase {45,
            "長寿祝い:傘寿(さんじゅ) 80 年傘の略字を分解すると八十となることに由来\r象徴の色："
            "金茶"},
        CommentCase {50,
            "長寿祝い:百寿(ももじゅ) 100年 100歳であることから百寿(ひゃくじゅ)。\r紀寿(きじゅ)"
            "とも。 紀は一世紀を表す。\r象徴の色：白"},
        CommentCase {53, "長寿祝い:大還暦(だいかんれき) 120年\r2回目の還暦"}));

// Lines are joined by a lone CR: no LF, no CR pair, no CR at either end.
TEST_F(CalculationTablesTest, LinesJoinedBySingleCarriageReturn)
{
    for (int k = 1; k <= 53; ++k) {
        const std::string& text = Tables().commentTable[k];
        EXPECT_EQ(text.find('\n'), std::string::npos) << k;
        EXPECT_EQ(text.find("\r\r"), std::string::npos) << k;
        // front and back need a text that is not empty, a condition that Counts checks for these
        // same indexes.
        EXPECT_NE(text.front(), '\r') << k;
        EXPECT_NE(text.back(), '\r') << k;
    }
}

// The three groups of comments, by their leading word.
TEST_F(CalculationTablesTest, CommentGroups)
{
    auto starts = [](const std::string& text, const std::string& head) {
        // A text shorter than the head compares as different, so it needs no length check.
        return text.compare(0, head.size(), head) == 0;
    };
    // The groups follow each other without a gap: 12 memorial services, 29 wedding anniversaries
    // and 12 longevity celebrations make the 53.
    for (int k = 1; k <= 12; ++k)
        EXPECT_TRUE(starts(Tables().commentTable[k], "法要:")) << k;
    for (int k = 13; k <= 41; ++k)
        EXPECT_TRUE(starts(Tables().commentTable[k], "結婚:")) << k;
    for (int k = 42; k <= 53; ++k)
        EXPECT_TRUE(starts(Tables().commentTable[k], "長寿祝い:")) << k;
}

struct LogicCase
{
    int index;
    const char* text;
};

void PrintTo(const LogicCase& c, std::ostream* os)
{
    *os << "row " << c.index;
}

using LogicRowTest = CalculationTablesCaseTest<LogicCase>;

// A row is one text with its four columns separated by bars, so a changed remark or a lost bar at
// the end fails here.
TEST_P(LogicRowTest, Exact)
{
    EXPECT_EQ(Tables().logicList[GetParam().index], GetParam().text);
}

// Rows 1, 23 and 54 are column headings, 22 and 53 empty rows between the blocks; the others are
// taken from inside the three blocks and from their edges.
INSTANTIATE_TEST_SUITE_P(Rows, LogicRowTest,
    testing::Values(LogicCase {1, "イベント|年齢|内容・長寿祝い|備考"},
        LogicCase {2, "誕生日|6|小学入学|遅生まれは＋１"}, LogicCase {6, "誕生日|3|七五三 女|"},
        LogicCase {7, "誕生日|5|七五三 男|"}, LogicCase {9, "誕生日|20|成人式|2022年は18,19,20歳"},
        LogicCase {10, "誕生日|60|還暦|"}, LogicCase {21, "誕生日|120|大還暦|"},
        LogicCase {22, "|||"}, LogicCase {23, "イベント|経過年|記念日名|備考"},
        LogicCase {24, "結婚記念日|1|紙婚式|"},
        LogicCase {49, "結婚記念日|70|ブルースターサファイア婚|"},
        LogicCase {52, "結婚記念日|85|ワイン|"}, LogicCase {53, "|||"},
        LogicCase {54, "イベント|経過年|法要名|備考"}, LogicCase {55, "法要|1|一周忌|"},
        LogicCase {60, "法要|22|二十三回忌|二十五回忌をする場合は行わない"},
        LogicCase {61, "法要|24|二十五回忌|二十三、二十七回忌をする場合は行わない"},
        LogicCase {68, "法要|99|百回忌|"}));

// A row without a remark still ends in a bar: "誕生日|60|還暦|" has an empty fourth column, not three
// columns.
TEST_F(CalculationTablesTest, EveryLogicRowHasFourColumns)
{
    for (int k = 1; k <= 68; ++k)
        EXPECT_EQ(SplitAtBar(Tables().logicList[k]).size(), 4u) << k;
    EXPECT_EQ(SplitAtBar(Tables().logicList[22]), std::vector<std::string>(4));
    EXPECT_EQ(SplitAtBar(Tables().logicList[53]), std::vector<std::string>(4));
}

// The event column names the block each row belongs to.
TEST_F(CalculationTablesTest, LogicBlocks)
{
    // The lambda returns a copy of the first column, so the text outlives the temporary list it is
    // taken from.
    auto event = [this](int k) { return SplitAtBar(Tables().logicList[k])[0]; };
    // The blocks have 20, 29 and 14 rows; with three headings and two empty rows that makes 68.
    for (int k = 2; k <= 21; ++k)
        EXPECT_EQ(event(k), "誕生日") << k;
    for (int k = 24; k <= 52; ++k)
        EXPECT_EQ(event(k), "結婚記念日") << k;
    for (int k = 55; k <= 68; ++k)
        EXPECT_EQ(event(k), "法要") << k;
}

TEST_F(CalculationTablesTest, BuildingAgainGivesSameTables)
{
    // These must be copies: a reference would compare the rebuilt table with itself.
    const auto comments = Tables().commentTable;
    const auto logic = Tables().logicList;
    const auto stems = Tables().stemTable;
    BuildCalculationTables(&Tables());
    EXPECT_EQ(Tables().commentTable, comments);
    EXPECT_EQ(Tables().logicList, logic);
    EXPECT_EQ(Tables().stemTable, stems);
    // A build that added to the tables instead of refilling them would raise the counts.
    EXPECT_EQ(Tables().commentCount, 53);
    EXPECT_EQ(Tables().logicCount, 68);
}

} // namespace
} // namespace memoran
