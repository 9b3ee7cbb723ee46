/*
 * Drives the rules for registrations with literal tables and texts: the check before a save, the
 * composing of a date from three boxes, the frequency choices and the growing of a year list. The
 * save and date rules run as tables of named cases through one test body each. For a save case,
 * Fill writes the rows into a new Grid, CheckForSave gets Unstorable as its character check, and
 * the refusal, cells and characters it returns are compared. The plain tests below cover what a
 * single case cannot show, such as a second call on a changed table or list.
 */
#include "calc/registration_rules.h"

#include "calc/table_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace memoran;

namespace {

// The four texts in the order the cases' braces give them; columns without a field here, such as
// the icon number, are not written by Fill.
struct Row
{
    std::string category, name, date, frequency;
};

void Fill(Grid& table, const std::vector<Row>& rows)
{
    // One row more than the data, since row 0 is the header. The first entry thus lands in row 1,
    // and the row numbers in the expected cells count from 1.
    table.Reset(int(rows.size()) + 1, kMasterColCount);
    table.SetFixedRows(1);
    table.SetFixedCols(1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        table.SetText(r, kMasterColCategory, rows[i].category);
        table.SetText(r, kMasterColName, rows[i].name);
        table.SetText(r, kMasterColDate, rows[i].date);
        table.SetText(r, kMasterColFrequency, rows[i].frequency);
    }
}

// Stands in for the code page: "𠮷" and "😀" are the only characters it lacks.
std::string Unstorable(std::string_view text)
{
    std::string found;
    // Each character is looked up once, so the result has no repeats and follows the order of this
    // list, not of the text: both "𠮷田😀" and "😀𠮷𠮷" give "𠮷😀". A text with neither gives an empty
    // string.
    for (std::string_view c : {"𠮷", "😀"}) {
        if (text.find(c) != std::string_view::npos)
            found += c;
    }
    return found;
}

using Cells = std::vector<std::pair<int, int>>;

struct SaveCase
{
    // Becomes part of the test's name, so it must be unique in the suite and use only letters,
    // digits and underscores.
    const char* name;
    std::vector<Row> rows;
    SaveRefusal refusal;
    // The {row, column} pairs are compared as a vector, so their order is part of what is
    // expected: by row, then by column within a row.
    Cells cells;
    std::string characters;
};

class SaveCheckTest : public ::testing::TestWithParam<SaveCase>
{
};

TEST_P(SaveCheckTest, FindsTheFirstRuleThatFails)
{
    const SaveCase& c = GetParam();
    Grid table;
    Fill(table, c.rows);
    // The three parts are checked with EXPECT, so a failing case shows all that differs. A case
    // with refusal None also demands that no cells and no characters are reported.
    const SaveCheck check = CheckForSave(table, Unstorable);
    EXPECT_EQ(check.refusal, c.refusal);
    EXPECT_EQ(check.cells, c.cells);
    EXPECT_EQ(check.characters, c.characters);
}

// Has to pass every rule: placed before a faulty row it moves that row to 2, which shows that the
// reported row is the table's own.
const Row kBirthday {"誕生日", "花子", "2000/01/01", "自動計算"};

// In unstorable_name, "𠮷" occurs in rows 2 and 3: both cells are reported, but the character only
// once. In unstorable_date, "😀" is no date either, yet the text rule is the one reported, so it
// comes before the date rule. 2019/02/29 is refused because 2019 is no leap year.
INSTANTIATE_TEST_SUITE_P(Rows, SaveCheckTest,
    ::testing::Values(SaveCase {"complete", {kBirthday}, SaveRefusal::None, {}, ""},
        SaveCase {"no_rows_at_all", {{"", "", "", ""}}, SaveRefusal::None, {}, ""},
        SaveCase {"name_missing", {{"誕生日", "", "2000/01/01", "自動計算"}},
            SaveRefusal::MissingCells, {{1, kMasterColName}}, ""},
        SaveCase {"only_a_frequency", {kBirthday, {"", "", "", "毎年"}}, SaveRefusal::MissingCells,
            {{2, kMasterColCategory}, {2, kMasterColName}, {2, kMasterColDate}}, ""},
        // A lone blank takes no part, a blank beside an entry is no gap.
        SaveCase {"blank_name_alone", {{"", " ", "", ""}}, SaveRefusal::None, {}, ""},
        SaveCase {"blank_counts_as_entry", {{"誕生日", " ", "2000/01/01", "自動計算"}},
            SaveRefusal::None, {}, ""},
        SaveCase {"travel_automatic", {kBirthday, {"旅行", "京都", "2020/05/01", "自動計算"}},
            SaveRefusal::AutomaticFrequency, {{2, kMasterColFrequency}}, ""},
        SaveCase {
            "travel_yearly", {{"旅行", "京都", "2020/05/01", "毎年"}}, SaveRefusal::None, {}, ""},
        // Missing cells are reported before the frequency rule is looked at.
        SaveCase {"missing_before_frequency", {{"旅行", "", "2020/05/01", "自動計算"}},
            SaveRefusal::MissingCells, {{1, kMasterColName}}, ""},
        SaveCase {"unstorable_name",
            {kBirthday, {"誕生日", "𠮷田😀", "2000/01/01", "自動計算"},
                {"結婚", "𠮷野", "2001/01/01", "自動計算"}},
            SaveRefusal::UnstorableText, {{2, kMasterColName}, {3, kMasterColName}}, "𠮷😀"},
        SaveCase {"unstorable_date", {{"誕生日", "花子", "😀", "自動計算"}},
            SaveRefusal::UnstorableText, {{1, kMasterColDate}}, "😀"},
        // Dates the typing check refused stay in their cells; no occasion
        // comes from them, so the save stops at them, naming the first.
        SaveCase {"dates_refused_when_typed",
            {kBirthday, {"誕生日", "一郎", "2020-05-01", "自動計算"}, kBirthday,
                {"結婚", "次郎", "2020年5月1日", "自動計算"}, {"旅行", "京都", "20200501", "単独"}},
            SaveRefusal::InvalidDate,
            {{2, kMasterColDate}, {4, kMasterColDate}, {5, kMasterColDate}}, ""},
        SaveCase {"date_of_blanks", {{"旅行", "京都", "  ", "毎年"}}, SaveRefusal::InvalidDate,
            {{1, kMasterColDate}}, ""},
        SaveCase {"date_past_month_end", {{"誕生日", "花子", "2019/02/29", "自動計算"}},
            SaveRefusal::InvalidDate, {{1, kMasterColDate}}, ""},
        SaveCase {"padded_and_short_dates",
            {{"誕生日", "花子", " 2019/2/28 ", "自動計算"}, {"旅行", "京都", "2020/5/1", "単独"}},
            SaveRefusal::None, {}, ""},
        // A row without an entry is no date to check.
        SaveCase {"blank_row_between", {kBirthday, {"", "", "", ""}, kBirthday}, SaveRefusal::None,
            {}, ""},
        SaveCase {"missing_before_date", {{"旅行", "", "2020-05-01", "毎年"}},
            SaveRefusal::MissingCells, {{1, kMasterColName}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Three box texts as typed and the outcome; the date is empty wherever a box fails.
struct DateCase
{
    const char* name;
    const char* year;
    const char* month;
    const char* day;
    DateBox failed;
    const char* date;
};

class PanelDateTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(PanelDateTest, ChecksInOrderAndCarriesTheDay)
{
    const DateCase& c = GetParam();
    const PanelDate result = ComposePanelDate(c.year, c.month, c.day);
    EXPECT_EQ(result.failed, c.failed);
    EXPECT_EQ(result.date, c.date);
}

// A day up to 31 is accepted in any month and carried over: February 2019 has 28 days, so day 30
// is two past its end, 2 March. Days 0 and 32 fail instead. Years run from 1900 to 2200 inclusive,
// and a number too long for an int must fail, not wrap into that range. With 1899, 13 and 40 all
// wrong, the year is named. Text after the leading digits is ignored, as in "4x".
INSTANTIATE_TEST_SUITE_P(Boxes, PanelDateTest,
    ::testing::Values(DateCase {"plain", "2019", "5", "1", DateBox::None, "2019/05/01"},
        DateCase {"feb_30", "2019", "2", "30", DateBox::None, "2019/03/02"},
        DateCase {"feb_31", "2019", "2", "31", DateBox::None, "2019/03/03"},
        DateCase {"leap_feb_29", "2020", "2", "29", DateBox::None, "2020/02/29"},
        DateCase {"year_1900", "1900", "1", "1", DateBox::None, "1900/01/01"},
        DateCase {"year_2200", "2200", "12", "31", DateBox::None, "2200/12/31"},
        DateCase {"year_1899", "1899", "1", "1", DateBox::Year, ""},
        DateCase {"year_2201", "2201", "1", "1", DateBox::Year, ""},
        DateCase {"year_text", "abc", "1", "1", DateBox::Year, ""},
        DateCase {"year_huge", "99999999992019", "1", "1", DateBox::Year, ""},
        DateCase {"month_13", "2019", "13", "1", DateBox::Month, ""},
        DateCase {"month_empty", "2019", "", "1", DateBox::Month, ""},
        DateCase {"year_checked_first", "1899", "13", "40", DateBox::Year, ""},
        DateCase {"day_32", "2019", "1", "32", DateBox::Day, ""},
        DateCase {"day_0", "2019", "1", "0", DateBox::Day, ""},
        DateCase {"leading_digits", " 2019年", "3月", "4x", DateBox::None, "2019/03/04"},
        DateCase {"full_width", "２０１９", "５", "１", DateBox::None, "2019/05/01"},
        DateCase {"full_width_with_kanji", "　２０２０年", "１２月", "３１日", DateBox::None,
            "2020/12/31"},
        DateCase {"full_width_out_of_range", "２０１９", "１３", "１", DateBox::Month, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A row delete rewrites the table without the other checks: it must still
// find what would be stored as "?", whatever else the table lacks.
TEST(CheckStorable, LooksPastTheOtherRules)
{
    Grid table;
    // Each row breaks something else: row 1 lacks a name, row 2 has an automatic frequency for 旅行
    // and a date with dashes, row 3 has the unstorable name.
    Fill(table,
        {{"誕生日", "", "2000/01/01", "自動計算"}, {"旅行", "京都", "2020-05-01", "自動計算"},
            {"結婚", "𠮷野", "2001/01/01", "自動計算"}});
    // The full check stops at the missing name, so its answer says nothing of row 3.
    EXPECT_EQ(CheckForSave(table, Unstorable).refusal, SaveRefusal::MissingCells);
    const SaveCheck check = CheckStorable(table, Unstorable);
    EXPECT_EQ(check.refusal, SaveRefusal::UnstorableText);
    EXPECT_EQ(check.cells, (Cells {{3, kMasterColName}}));
    EXPECT_EQ(check.characters, "𠮷");
    // With a storable name in row 3 the answer is None, although rows 1 and 2 still break their
    // rules.
    table.SetText(3, kMasterColName, "吉野");
    EXPECT_EQ(CheckStorable(table, Unstorable).refusal, SaveRefusal::None);
}

TEST(RowTakesPart, BlanksOnlyDoNotTakePart)
{
    Grid table;
    // Row 3 holds a frequency and nothing else, which is enough to take part; that is why
    // only_a_frequency above reports three missing cells.
    Fill(table, {{"", "", "", ""}, {"  ", " ", "", ""}, {"", "", "", "毎年"}});
    table.SetText(1, kMasterColIconNumber, "7"); // an icon alone takes no part
    EXPECT_FALSE(RowTakesPart(table, 1));
    EXPECT_FALSE(RowTakesPart(table, 2));
    EXPECT_TRUE(RowTakesPart(table, 3));
}

// The category must match as a whole: 誕生日会 begins with 誕生日 but gets no automatic choice. The order
// of the choices is checked too.
TEST(FrequencyChoices, AutomaticOnlyForTheThreeCategories)
{
    const std::vector<std::string> all {"自動計算", "毎年", "単独"};
    const std::vector<std::string> user {"毎年", "単独"};
    EXPECT_EQ(FrequencyChoices("誕生日"), all);
    EXPECT_EQ(FrequencyChoices("結婚"), all);
    EXPECT_EQ(FrequencyChoices("逝去"), all);
    EXPECT_EQ(FrequencyChoices("旅行"), user);
    EXPECT_EQ(FrequencyChoices("誕生日会"), user);
    EXPECT_EQ(FrequencyChoices(""), user);
}

TEST(ExtendYearList, GrowsToTheLastYearOnly)
{
    std::vector<std::string> years {"1901", "1902"};
    // The list goes on from its last entry, 1902, so 1903 and 1904 are added.
    ExtendYearList(&years, 1904);
    EXPECT_EQ(years, (std::vector<std::string> {"1901", "1902", "1903", "1904"}));
    // A year the list already covers changes nothing; later entries are not cut off.
    ExtendYearList(&years, 1903);
    EXPECT_EQ(years.size(), 4u);
}

} // namespace
