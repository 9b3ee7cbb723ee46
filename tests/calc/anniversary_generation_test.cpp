/*
 * Checks how registrations in a master grid are expanded into dated entries in an anniversaries
 * grid. The usual path is Generate, which fills the master, runs the generation and reads the rows
 * back as Entry values to compare. Both grids live in one static holder that the GenerationTest
 * fixture fills in SetUp and empties in TearDown, so the helpers that reach the grids work only
 * inside tests built on that fixture. Edge cases come from a tab-separated file, the other cases
 * from tables in the code. WindowTest compares a generation limited to a range of dates with the
 * full one filtered to the same range.
 */
#include "calc/anniversary_generation.h"

#include "calc/occasion_table.h"
#include "core/grid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <memory>
#include <vector>

namespace memoran {
namespace {

// Filled from brace lists here and in ReadEdgeCases, so the member order is part of its use. Dates
// and icon numbers are text, which lets a case hold values that do not parse.
struct Registration
{
    std::string category;
    std::string name;
    std::string date;
    std::string frequency;
    std::string icon;
};

// Columns 1 to 5 of a generated row, in column order, because Entries fills it by position.
struct Entry
{
    std::string date;
    std::string name;
    std::string label;
    std::string elapsed;
    std::string icon;
};

// The two tables of a test, fresh for each.
struct Tables
{
    Grid master;
    Grid anniversaries;
};

// Returns the pointer itself by reference so that the fixture can replace or reset it. It is null
// outside a running GenerationTest, and Master and Anniversaries dereference it without a check.
std::unique_ptr<Tables>& CurrentTables()
{
    static std::unique_ptr<Tables> tables;
    return tables;
}

Grid& Master()
{
    return CurrentTables()->master;
}

Grid& Anniversaries()
{
    return CurrentTables()->anniversaries;
}

// The master as the registration screen leaves it: 8 columns, the icon number
// text in column 6, spare empty rows at the end.
void SetMaster(const std::vector<Registration>& regs, int spareRows = 5)
{
    Grid& master = Master();
    // One row more than the registrations and spares, for the header: one registration with 5
    // spares gives 7 rows.
    master.Reset(int(regs.size()) + spareRows + 1, 8);
    for (int i = 0; i < int(regs.size()); ++i) {
        const Registration& reg = regs[std::size_t(i)];
        master.SetText(i + 1, 0, std::to_string(i + 1));
        master.SetText(i + 1, 1, reg.category);
        master.SetText(i + 1, 2, reg.name);
        master.SetText(i + 1, 3, reg.date);
        master.SetText(i + 1, 4, reg.frequency);
        master.SetText(i + 1, 6, reg.icon);
    }
}

// The generated entries; checks the running number of column 0 on the way.
std::vector<Entry> Entries()
{
    const Grid& table = Anniversaries();
    std::vector<Entry> entries;
    for (int r = 1; r < table.Rows(); ++r) {
        // An EXPECT, not an ASSERT, so a wrong number is reported and the rows are still
        // collected. Numbers start at 1 because row 0 is the header.
        EXPECT_EQ(table.Text(r, 0), std::to_string(r));
        entries.push_back({std::string(table.Text(r, 1)), std::string(table.Text(r, 2)),
            std::string(table.Text(r, 3)), std::string(table.Text(r, 4)),
            std::string(table.Text(r, 5))});
    }
    return entries;
}

// The anniversaries grid is not cleared here, so a second call in one test runs on top of the
// first one's output. EarlierGenerationDropped relies on that.
std::vector<Entry> Generate(const std::vector<Registration>& regs)
{
    SetMaster(regs);
    GenerateAnniversaries(Master(), &Anniversaries());
    return Entries();
}

class GenerationTest : public testing::Test
{
protected:
    void SetUp() override { CurrentTables() = std::make_unique<Tables>(); }
    void TearDown() override { CurrentTables().reset(); }
};

// Uses WithParamInterface rather than TestWithParam, since GenerationTest already brings in
// testing::Test and a second copy of that base would be ambiguous.
template<typename Case>
class GenerationCaseTest : public GenerationTest, public testing::WithParamInterface<Case>
{
};

// One entry of a registration's output, by its 0-based place in that output.
struct Expected
{
    int position;
    std::string date;
    std::string label;
    std::string elapsed;
};

// The count covers the whole output, while the entries are only the positions worth checking, so a
// case with 142 results can list two or three of them.
struct EdgeCase
{
    std::string title;
    Registration reg;
    int count;
    std::vector<Expected> entries;
};

// Found by GoogleTest through the argument's namespace; a failure then shows the title instead of
// the bytes of the struct.
void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.title;
}

// Empty fields are kept, so positions stay fixed: "a||b" gives "a", "" and "b", and a separator at
// the end adds an empty last part. An empty line gives one empty part.
std::vector<std::string> SplitAt(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        // For the last part, end is npos and the length is far too large; substr cuts it off at
        // the end of the line.
        parts.push_back(line.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The cases of generation_cases.tsv; a line it cannot read goes into `bad`.
std::vector<EdgeCase> ReadEdgeCases(std::vector<std::string>* bad)
{
    std::vector<EdgeCase> cases;
    std::ifstream in(MEMORAKU_SOURCE_DIR "/tests/calc/generation_cases.tsv");
    if (!in)
        bad->push_back("generation_cases.tsv cannot be opened");
    std::string line;
    // The number counts skipped lines too, so that it matches the line in an editor.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line.front() == '#')
            continue;
        const std::vector<std::string> fields = SplitAt(line, '\t');
        EdgeCase c;
        // Seven fields are the minimum: title, five registration fields and the count. Each
        // further field is one expected entry, written position|date|label|elapsed.
        bool ok = fields.size() >= 7;
        if (ok) {
            c.title = fields[0];
            c.reg = {fields[1], fields[2], fields[3], fields[4], fields[5]};
            // Reads a leading number and ignores what follows it; text without one makes the line
            // unreadable.
            ok = std::sscanf(fields[6].c_str(), "%d", &c.count) == 1;
        }
        // The first bad entry ends the loop through ok, and then the whole line goes into bad, not
        // just that entry.
        for (std::size_t f = 7; ok && f < fields.size(); ++f) {
            const std::vector<std::string> parts = SplitAt(fields[f], '|');
            Expected e {};
            ok = parts.size() == 4 && std::sscanf(parts[0].c_str(), "%d", &e.position) == 1;
            if (ok) {
                e.date = parts[1];
                e.label = parts[2];
                e.elapsed = parts[3];
                c.entries.push_back(std::move(e));
            }
        }
        if (ok)
            cases.push_back(std::move(c));
        else
            bad->push_back("line " + std::to_string(number) + ": " + line);
    }
    return cases;
}

// Read once and kept for the life of the program. The lines collected in bad are not reported
// here, because the list is built outside any test; EveryLineIsACase reads the file again to
// report them.
const std::vector<EdgeCase>& EdgeCases()
{
    static std::vector<std::string> bad;
    static const std::vector<EdgeCase> cases = ReadEdgeCases(&bad);
    return cases;
}

// Without this test an unreadable line would merely be missing from the edge cases, and a missing
// file would leave none at all, with no word of the reason.
TEST(GenerationCasesFile, EveryLineIsACase)
{
    std::vector<std::string> bad;
    const std::vector<EdgeCase> cases = ReadEdgeCases(&bad);
    // The message is evaluated only when the check fails, so front is never called on an empty
    // list.
    EXPECT_TRUE(bad.empty()) << bad.front();
    EXPECT_FALSE(cases.empty());
}

using EdgeTest = GenerationCaseTest<EdgeCase>;

TEST_P(EdgeTest, Entries)
{
    const EdgeCase& c = GetParam();
    const std::vector<Entry> entries = Generate({c.reg});
    // Stops the test on a wrong count, since the positions below would then point at other
    // entries.
    ASSERT_EQ(int(entries.size()), c.count);
    for (const Expected& e : c.entries) {
        // Guards the index below against a position in the file that lies beyond the count.
        ASSERT_LT(e.position, int(entries.size()));
        const Entry& got = entries[std::size_t(e.position)];
        EXPECT_EQ(got.date, e.date) << "position " << e.position;
        EXPECT_EQ(got.label, e.label) << "position " << e.position;
        EXPECT_EQ(got.elapsed, e.elapsed) << "position " << e.position;
    }
}

// Titles become test names, so in the file they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EdgeTest, testing::ValuesIn(EdgeCases()),
    [](const auto& info) { return info.param.title; });

// A yearly registration gives its base date and the 30 years after it, here 2019 to 2049, each
// with the registered category as label.
TEST_F(GenerationTest, YearlyEventEveryEntry)
{
    const std::vector<Entry> entries = Generate({{"手術", "父", "2019/07/07", "毎年", "4"}});
    ASSERT_EQ(entries.size(), 31u);
    for (int i = 0; i <= 30; ++i) {
        const Entry& e = entries[std::size_t(i)];
        EXPECT_EQ(e.date, std::to_string(2019 + i) + "/07/07");
        EXPECT_EQ(e.label, "手術");
        EXPECT_EQ(e.elapsed, std::to_string(i));
        EXPECT_EQ(e.name, "父");
        EXPECT_EQ(e.icon, "4");
    }
}

// The expected number of entries for one pair of category and frequency; the date stays the same
// for all cases.
struct CountCase
{
    const char* title;
    const char* category;
    const char* frequency;
    int count;
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.title;
}

using CountTest = GenerationCaseTest<CountCase>;

TEST_P(CountTest, EntriesPerRegistration)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(int(Generate({{c.category, "X", "1990/06/15", c.frequency, ""}}).size()), c.count);
    // One row more than the entries, for the header, even when the count is 0.
    EXPECT_EQ(Anniversaries().Rows(), c.count + 1);
}

// The automatic counts are fixed occasions plus yearly ones: 22 + 120 for a birthday, 30 + 100 for
// a wedding, 14 + 100 for a death. Yearly and single registrations do not depend on the category.
// The frequency must match exactly: a trailing space already gives no entries.
INSTANTIATE_TEST_SUITE_P(Kinds, CountTest,
    testing::Values(CountCase {"Birthday", "誕生日", "自動計算", 142},
        CountCase {"Wedding", "結婚", "自動計算", 130},
        CountCase {"Death", "逝去", "自動計算", 114}, CountCase {"Yearly", "手術", "毎年", 31},
        CountCase {"Single", "手術", "単独", 1},
        CountCase {"AutomaticOther", "手術", "自動計算", 0},
        CountCase {"BirthdayYearly", "誕生日", "毎年", 31},
        CountCase {"WeddingSingle", "結婚", "単独", 1},
        CountCase {"UnknownFrequency", "誕生日", "毎月", 0},
        CountCase {"FrequencyWithSpace", "誕生日", "自動計算 ", 0},
        CountCase {"NoFrequency", "誕生日", "", 0}, CountCase {"EmptyRow", "", "", 0}),
    [](const auto& info) { return std::string(info.param.title); });

std::vector<std::string> Repeat(const std::string& label, int times)
{
    return std::vector<std::string>(std::size_t(times), label);
}

// Takes the first list by value, so appending changes only the copy.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> Labels(const std::vector<Entry>& entries)
{
    std::vector<std::string> labels;
    for (const Entry& e : entries)
        labels.push_back(e.label);
    return labels;
}

std::vector<std::string> ElapsedTexts(const std::vector<Entry>& entries)
{
    std::vector<std::string> texts;
    for (const Entry& e : entries)
        texts.push_back(e.elapsed);
    return texts;
}

// Builds the elapsed column of an automatic registration: the fixed years in the given order, then
// the yearly run with both ends included. Numbers({0, 7}, 1, 3) gives 0, 7, 1, 2, 3.
std::vector<std::string> Numbers(std::initializer_list<int> fixed, int yearlyFrom, int yearlyTo)
{
    std::vector<std::string> texts;
    for (int n : fixed)
        texts.push_back(std::to_string(n));
    for (int i = yearlyFrom; i <= yearlyTo; ++i)
        texts.push_back(std::to_string(i));
    return texts;
}

// The output follows the order of the occasions, not of the dates: after 23 years comes 3. A
// milestone year also appears twice, so 60 is found once as 還暦 and again in the yearly run.
TEST_F(GenerationTest, BirthdayOrder)
{
    const std::vector<Entry> entries = Generate({{"誕生日", "A", "1990/06/15", "自動計算", ""}});
    // Compared byte for byte, including the kind of space: the labels for 5歳 and 7歳 have a
    // full-width space before the last character, the one for 3歳 an ordinary space.
    const std::vector<std::string> milestones = {
        "誕生日",
        "小学校入学",
        "中学入学",
        "高校入学",
        "大学入学",
        "大学卒業",
        "七五三 3歳 女",
        "七五三 5歳　男",
        "七五三 7歳　女",
        "成人誕生日",
        "還暦(かんれき)",
        "古希 (こき)",
        "喜寿(きじゅ)",
        "傘寿(さんじゅ)",
        "半寿(はんじゅ)",
        "米寿 (べいじゅ)",
        "卒寿 (そつじゅ)",
        "白寿 (はくじゅ)",
        "百寿 (ももじゅ)",
        "茶寿 (ちゃじゅ)",
        "皇寿 (こうじゅ)",
        "大還暦(だいかんれき)",
    };
    EXPECT_EQ(Labels(entries), Concat(milestones, Repeat("誕生日", 120)));
    // The yearly run starts at 1 because year 0 is already the first entry.
    EXPECT_EQ(ElapsedTexts(entries),
        Numbers(
            {0, 7, 13, 16, 19, 23, 3, 5, 7, 20, 60, 70, 77, 80, 81, 88, 90, 99, 100, 108, 111, 120},
            1, 120));
}

// The named years are each of 1 to 15, then every fifth up to 85. The yearly entries carry their
// own label, 結婚記念日, not the category.
TEST_F(GenerationTest, WeddingOrder)
{
    const std::vector<Entry> entries = Generate({{"結婚", "B", "1990/06/15", "自動計算", ""}});
    const std::vector<std::string> occasions = {
        "結婚",
        "紙婚式",
        "綿婚式",
        "革婚式",
        "花婚式",
        "木婚式",
        "鉄婚式",
        "銅婚式",
        "ゴム婚式",
        "陶器婚式",
        "錫婚式",
        "鋼鉄婚式",
        "絹婚式",
        "レース婚式",
        "象牙婚式",
        "水晶婚式",
        "磁器婚式",
        "銀婚式",
        "真珠婚式",
        "珊瑚婚式",
        "ルビー婚式",
        "サファイア婚式",
        "金婚式",
        "エメラルド婚",
        "ダイヤモンド婚",
        "プラチナ婚",
        "ブルースターサファイア婚",
        "ダイヤと金",
        "樫",
        "ワイン",
    };
    EXPECT_EQ(Labels(entries), Concat(occasions, Repeat("結婚記念日", 100)));
    EXPECT_EQ(ElapsedTexts(entries),
        Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 25, 30, 35, 40, 45, 50,
                    55, 60, 65, 70, 75, 80, 85},
            1, 100));
}

// From 三回忌 on, the number in the name counts the death itself, so the elapsed years are one less:
// 三回忌 at 2, 五十回忌 at 49, 百回忌 at 99. 一周忌 is at 1.
TEST_F(GenerationTest, DeathOrder)
{
    const std::vector<Entry> entries = Generate({{"逝去", "C", "1990/06/15", "自動計算", ""}});
    const std::vector<std::string> services = {
        "逝去",
        "一周忌",
        "三回忌",
        "七回忌",
        "十三回忌",
        "十七回忌",
        "二十三回忌",
        "二十七回忌",
        "三十三回忌",
        "三十七回忌",
        "四十三回忌",
        "四十七回忌",
        "五十回忌",
        "百回忌",
    };
    EXPECT_EQ(Labels(entries), Concat(services, Repeat("命日", 100)));
    EXPECT_EQ(ElapsedTexts(entries),
        Numbers({0, 1, 2, 6, 12, 16, 22, 26, 32, 36, 42, 46, 49, 99}, 1, 100));
}

// Entries keep the order of the master rows, though D's date is the latest of the three. D takes
// index 0, A 1 to 142 and B 143 to 272, and the running number goes on across registrations.
TEST_F(GenerationTest, MasterOrderAndNumbering)
{
    const std::vector<Entry> entries = Generate({
        {"手術", "D", "2019/07/07", "単独", ""},
        {"誕生日", "A", "1990/06/15", "自動計算", ""},
        {"結婚", "B", "2015/10/10", "自動計算", ""},
    });
    ASSERT_EQ(entries.size(), 1u + 142u + 130u);
    EXPECT_EQ(entries[0].name, "D");
    for (std::size_t i = 1; i <= 142; ++i)
        EXPECT_EQ(entries[i].name, "A") << i;
    for (std::size_t i = 143; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].name, "B") << i;
    EXPECT_EQ(entries[143].date, "2015/10/10");
    EXPECT_EQ(entries[143].label, "結婚");
}

// A day or month that does not exist, an empty date, a date in another notation and a two-digit
// year each drop their own registration only. The rows after them are still generated and the
// numbering has no gap, which Entries checks.
TEST_F(GenerationTest, InvalidBaseDatesSkipped)
{
    const std::vector<Entry> entries = Generate({
        {"誕生日", "bad1", "2015/02/30", "自動計算", ""},
        {"手術", "bad2", "", "毎年", ""},
        {"引越し", "bad3", "2015年4月1日", "単独", ""},
        {"結婚", "bad4", "15/04/01", "自動計算", ""},
        {"逝去", "good", "2010/05/20", "自動計算", ""},
        {"手術", "bad5", "2019/13/01", "毎年", ""},
        {"誕生日", "good2", "2001/01/01", "自動計算", ""},
    });
    ASSERT_EQ(entries.size(), 114u + 142u);
    EXPECT_EQ(entries.front().name, "good");
    EXPECT_EQ(entries.back().name, "good2");
}

TEST_F(GenerationTest, EmptyMasterGivesHeaderOnly)
{
    // 200 empty rows and no registration: empty rows are passed over and do not become entries.
    SetMaster({}, 200);
    GenerateAnniversaries(Master(), &Anniversaries());
    EXPECT_EQ(Anniversaries().Rows(), 1);
    EXPECT_EQ(Anniversaries().Text(0, 1), "日付");

    // A master without even a header row must work too, and still leaves the header in the output.
    Master().Reset(0, 0);
    GenerateAnniversaries(Master(), &Anniversaries());
    EXPECT_EQ(Anniversaries().Rows(), 1);
}

// The first run leaves 285 rows, one of them coloured and one hidden. The second must shrink the
// table to 2 rows and carry over neither the colour nor the hiding.
TEST_F(GenerationTest, EarlierGenerationDropped)
{
    Generate({{"誕生日", "A", "1990/06/15", "自動計算", ""},
        {"誕生日", "B", "1991/06/15", "自動計算", ""}});
    Anniversaries().SetBackColor(5, 1, 5, 3, Rgb(255, 0, 0));
    Anniversaries().SetRowHidden(7, true);
    const std::vector<Entry> entries = Generate({{"手術", "D", "2019/07/07", "単独", ""}});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Anniversaries().Rows(), 2);
    EXPECT_EQ(Anniversaries().Cols(), 6);
    EXPECT_EQ(Anniversaries().Style(1, 1), CellStyle {});
    EXPECT_FALSE(Anniversaries().RowHidden(1));
}

// The registered icon text and the number expected in its place in the output.
struct IconCase
{
    const char* text;
    const char* shown;
};

// The quotes make the empty text and the leading space of " 7" visible in a failure message.
void PrintTo(const IconCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

using IconTest = GenerationCaseTest<IconCase>;

// The text is read as a leading number: blanks before it and letters after it are ignored, leading
// zeros vanish, and text without a number gives 0.
TEST_P(IconTest, NumericValueInEveryEntry)
{
    const std::vector<Entry> entries
        = Generate({{"誕生日", "A", "1990/06/15", "自動計算", GetParam().text}});
    ASSERT_EQ(entries.size(), 142u);
    for (const Entry& e : entries)
        EXPECT_EQ(e.icon, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, IconTest,
    testing::Values(IconCase {"3", "3"}, IconCase {"", "0"}, IconCase {"20", "20"},
        IconCase {" 7", "7"}, IconCase {"12abc", "12"}, IconCase {"abc", "0"},
        IconCase {"05", "5"}));

// 80 birthdays of 142 entries each make 11360. The last, P79, starts in 2029 and ends 120 years
// later in 2149, with icon 79 % 20 + 1 = 20.
TEST_F(GenerationTest, LargeMasterProducesEveryEntry)
{
    std::vector<Registration> regs;
    for (int i = 0; i < 80; ++i)
        regs.push_back({"誕生日", "P" + std::to_string(i), std::to_string(1950 + i) + "/06/15",
            "自動計算", std::to_string(i % 20 + 1)});
    const std::vector<Entry> entries = Generate(regs);
    ASSERT_EQ(entries.size(), 11360u);
    EXPECT_EQ(Anniversaries().Rows(), 11361);
    const Entry& last = entries.back();
    EXPECT_EQ(last.name, "P79");
    EXPECT_EQ(last.date, "2149/06/15");
    EXPECT_EQ(last.label, "誕生日");
    EXPECT_EQ(last.elapsed, "120");
    EXPECT_EQ(last.icon, "20");
    // The first 79 registrations fill indexes 0 to 11217, so this is P79's base date.
    EXPECT_EQ(entries[142 * 79].date, "2029/06/15");
}

TEST_F(GenerationTest, HeadersAndDisplay)
{
    Grid& table = Anniversaries();
    // Hidden beforehand, so the check at the end shows that the generation makes the table
    // visible.
    table.SetVisible(false);
    Generate({{"誕生日", "A", "1990/06/15", "自動計算", ""}});
    const char* headers[] = {"", "日付", "氏名", "区分", "経過年", "アイコンNo"};
    ASSERT_EQ(table.Cols(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(table.Text(0, c), headers[c]);
        EXPECT_EQ(table.ColWidth(c), c == 0 ? 900 : 1800) << c;
        EXPECT_FALSE(table.ColHidden(c)) << c;
        if (c >= 1) {
            EXPECT_EQ(table.Style(0, c).align, Align::Center) << c;
        }
    }
    EXPECT_EQ(table.ColAlign(0), Align::Right);
    EXPECT_EQ(table.ColFormat(1), "yyyy/mm/dd");
    EXPECT_EQ(table.RowHeight(0), 350);
    EXPECT_EQ(table.RowHeight(1), 400);
    // Row 142 is the last entry, so the height reaches the end of the table.
    EXPECT_EQ(table.RowHeight(142), 400);
    EXPECT_EQ(table.FixedRows(), 1);
    EXPECT_TRUE(table.Visible());
    EXPECT_EQ(table.Style(1, 1).align, Align::Default);
}

// The view hears of a generation once, never cell by cell.
TEST_F(GenerationTest, OneBatch)
{
    SetMaster({{"誕生日", "A", "1990/06/15", "自動計算", ""}});
    int resets = 0;
    int cells = 0;
    // Attached after the master is filled and just before the run, so only the changes of this one
    // generation are counted.
    Anniversaries().AddListener([&](const GridChange& change) {
        if (change.kind == GridChange::Kind::Reset)
            ++resets;
        if (change.kind == GridChange::Kind::Cell)
            ++cells;
    });
    GenerateAnniversaries(Master(), &Anniversaries());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(cells, 0);
}

// The date is in its short form on purpose: the generation must not write a padded 2015/04/01 back
// into the master.
TEST_F(GenerationTest, MasterLeftUnchanged)
{
    SetMaster({{"誕生日", "A", "2015/4/1", "自動計算", "3"}});
    GenerateAnniversaries(Master(), &Anniversaries());
    const Grid& master = Master();
    EXPECT_EQ(master.Rows(), 7);
    EXPECT_EQ(master.Text(1, 3), "2015/4/1");
    EXPECT_EQ(master.Text(1, 6), "3");
}

// Both ends belong to the window. Dates are numbers of the form year * 10000 + month * 100 + day,
// so comparing the numbers compares the dates; 10101 is 1 January of year 1.
struct WindowCase
{
    const char* title;
    std::int32_t first;
    std::int32_t last;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.title;
}

class WindowTest : public GenerationCaseTest<WindowCase>
{
};

// An occasion as an export reads it, with the registration it comes from.
std::vector<std::string> Described(const OccasionTable& table, std::size_t r, int masterRow)
{
    const Occasion& o = table.rows[r];
    // Lent to the table's calls below; the results are copied into strings before these two go out
    // of scope.
    std::string date, elapsed;
    return {std::string(table.WrittenDateText(o, date)), std::string(table.Name(o)),
        std::string(table.Label(o)), std::string(table.ElapsedText(o, elapsed)),
        std::to_string(o.icon), std::to_string(masterRow)};
}

// A window generates exactly the occasions of the full generation that fall
// in it, in the same order, from the same registrations.
TEST_P(WindowTest, KeepsTheFullGenerationsOccasionsOfTheDays)
{
    // The mix covers base dates on 29 February, a short date, a date with spaces around it, one
    // that does not exist, and a base year of 9950, whose later anniversaries pass the year 9999.
    SetMaster({{"誕生日", "閏年の人", "2000/02/29", "自動計算", "1"},
        {"誕生日", "短い日付", "2015/4/1", "自動計算", "2"},
        {"誕生日", "特例の人", "2003/01/01", "自動計算", "3"},
        {"結婚", "山田夫妻", "1996/02/29", "自動計算", "4"},
        {"逝去", "祖父", "1990/12/31", "自動計算", "5"},
        {"通院", "山田", "2020/02/29", "毎年", "6"},
        {"引越し", "伊藤", " 2027/06/01 ", "単独", "7"},
        {"誕生日", "遠い人", "9950/06/15", "自動計算", "8"},
        {"誕生日", "日付なし", "2019/02/30", "自動計算", "9"}});
    const WindowCase& c = GetParam();
    OccasionTable all, window;
    std::vector<int> allRows, windowRows;
    GenerateOccasions(Master(), &all, &allRows);
    GenerateOccasionsInDates(Master(), c.first, c.last, &window, &windowRows);

    std::vector<std::vector<std::string>> expected, got;
    for (std::size_t r = 0; r < all.rows.size(); ++r) {
        // The expected list is the full generation cut down by hand; occasions without a real date
        // belong to no window, not even the one over every day.
        const Occasion& o = all.rows[r];
        // The row list has one element more than the occasions, at its front, so occasion r finds
        // its master row at r + 1.
        if (o.RealDate() && o.date >= c.first && o.date <= c.last)
            expected.push_back(Described(all, r, allRows[r + 1]));
    }
    for (std::size_t r = 0; r < window.rows.size(); ++r)
        got.push_back(Described(window, r, windowRows[r + 1]));
    ASSERT_EQ(windowRows.size(), window.rows.size() + 1);
    // Compares whole lists, so a missing, extra, doubled or reordered occasion fails, as does a
    // wrong master row.
    EXPECT_EQ(got, expected);
}

// The window before any occasion expects an empty result, since the earliest base date is
// 1990/12/31.
INSTANTIATE_TEST_SUITE_P(Windows, WindowTest,
    testing::Values(WindowCase {"a year ahead", 20261218, 20271218},
        WindowCase {"29 February of a leap year", 20280229, 20280229},
        WindowCase {"1 March after a common year's 28 February", 20270228, 20270301},
        WindowCase {"the base dates' days", 20000229, 20150401},
        WindowCase {"over a year's end", 20271231, 20280101},
        WindowCase {"every day", 10101, 99991231}, WindowCase {"before any", 18000101, 18991231},
        WindowCase {"the last years", 99900101, 99991231}),
    [](const auto& info) {
        std::string name;
        // Test names allow no spaces or apostrophes, so "over a year's end" becomes
        // over_a_year_s_end. The cast is needed because isalnum is undefined for negative char
        // values.
        for (const char* p = info.param.title; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
} // namespace memoran
