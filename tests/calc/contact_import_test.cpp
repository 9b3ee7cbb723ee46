/*
 * Checks how dates and names from contact cards become lines of an import list. A date text is
 * read to a padded year/month/day or to the problem that keeps it out. BuildImportLines then makes
 * a line per card date, up to a limit, gives it a reason when it is registered already or cannot
 * be taken, and ticks the others; RecheckImportLine judges one line again after its name was
 * edited. The master table and the name rules are passed in, so the tests supply small ones of
 * their own.
 */
#include "calc/contact_import.h"

#include <gtest/gtest.h>

#include <string>

using namespace memoran;

namespace {

struct DateCase
{
    const char* value;
    // With this set, 1604-03-15 reads as NoYear; without it the same text is YearOutOfRange.
    bool yearOmitted;
    ContactDateProblem problem;
    // Empty whenever problem is not None.
    const char* date;
};

class ContactDateTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(ContactDateTest, ReadsAsTheDatePanelWould)
{
    const DateCase& c = GetParam();
    const ContactDateReading reading = ReadContactDate(c.value, c.yearOmitted);
    EXPECT_EQ(reading.problem, c.problem) << c.value;
    EXPECT_EQ(reading.date, c.date) << c.value;
}

// A time after T is dropped and outer blanks are trimmed, but the digits must be complete:
// 1980-3-15 is unreadable while 19800315 is not. Years run from 1900 to 2200 inclusive, with a
// case on each side of both ends. 2000-02-29 reads and 1999-02-29 does not, since only 2000 is a
// leap year.
const DateCase kDates[] = {
    {"1980-03-15", false, ContactDateProblem::None, "1980/03/15"},
    {"19800315", false, ContactDateProblem::None, "1980/03/15"},
    {" 1980-03-15 ", false, ContactDateProblem::None, "1980/03/15"},
    {"1980-03-15T09:30:00Z", false, ContactDateProblem::None, "1980/03/15"},
    {"19800315T000000", false, ContactDateProblem::None, "1980/03/15"},
    {"1980/03/15", false, ContactDateProblem::None, "1980/03/15"},
    {"1900-01-01", false, ContactDateProblem::None, "1900/01/01"},
    {"2200-12-31", false, ContactDateProblem::None, "2200/12/31"},
    {"2000-02-29", false, ContactDateProblem::None, "2000/02/29"},
    {"--0315", false, ContactDateProblem::NoYear, ""},
    {"--03-15", false, ContactDateProblem::NoYear, ""},
    {"1604-03-15", true, ContactDateProblem::NoYear, ""},
    {"1899-12-31", false, ContactDateProblem::YearOutOfRange, ""},
    {"2201-01-01", false, ContactDateProblem::YearOutOfRange, ""},
    {"1604-03-15", false, ContactDateProblem::YearOutOfRange, ""},
    // Not carried into the next month as the date panel's day would be: a
    // card that says 30 February holds no date.
    {"1999-02-29", false, ContactDateProblem::Unreadable, ""},
    {"1970-13-01", false, ContactDateProblem::Unreadable, ""},
    {"1980-3-15", false, ContactDateProblem::Unreadable, ""},
    {"1980", false, ContactDateProblem::Unreadable, ""},
    {"", false, ContactDateProblem::Unreadable, ""},
    {"circa 1800", false, ContactDateProblem::Unreadable, ""},
    {"1980-03-15-", false, ContactDateProblem::Unreadable, ""},
};

INSTANTIATE_TEST_SUITE_P(Dates, ContactDateTest, ::testing::ValuesIn(kDates));

// Two callbacks: the first returns a text for what cannot be stored, empty when all can; the
// second tells whether the length fits.
NameRules AsciiOnlyRules()
{
    // A stand-in code page: only ASCII stores; eight bytes fit.
    return {[](std::string_view text) {
                std::string bad;
                // unsigned char matters: where plain char is signed, bytes from 0x80 up would be
                // negative and the comparison below would miss them.
                for (unsigned char c : text) {
                    // One mark however many bytes fail: the two UTF-8 bytes of ü in Müller give a
                    // single "?", as NameRulesInTheirOrder expects.
                    if (c >= 0x80 && bad.empty())
                        bad = "?";
                }
                return bad;
            },
        [](std::string_view text) { return text.size() <= 8; }};
}

// A master table of category, name and date rows (the grid does not copy).
struct Master
{
    Master(std::initializer_list<std::array<const char*, 3>> rows)
    {
        table.SetCols(8);
        // One row more than the data, because row 0 is the fixed heading row; the entries start at
        // row 1 and fill columns 1 to 3.
        table.SetRows(int(rows.size()) + 1);
        table.SetFixedRows(1);
        int r = 1;
        for (const auto& row : rows) {
            table.SetText(r, 1, row[0]);
            table.SetText(r, 2, row[1]);
            table.SetText(r, 3, row[2]);
            ++r;
        }
    }
    // Lets a Master be passed where a const Grid& is wanted. The reference is to the member, so
    // the Master must outlive its use.
    operator const Grid&() const { return table; }
    Grid table;
};

TEST(ImportLines, TheTableDecidesWhatIsRegistered)
{
    // Compared by category, name and date as the table shows them: a date
    // typed unpadded is the same date; another category is another line.
    const Master master({{"誕生日", " Taro ", "1950/5/5"}, {"逝去", "Jiro", "1990/01/01"}});
    const std::vector<ContactCard> cards = {
        {"Taro",
            {{ContactDateKind::Birthday, "1950-05-05"}, {ContactDateKind::Wedding, "1950-05-05"}}},
        {"Jiro", {{ContactDateKind::Birthday, "1990-01-01"}}},
    };
    // Lines follow the cards and, within a card, its dates: Taro's birthday, Taro's wedding,
    // Jiro's birthday. The first matches a row despite the blanks around Taro and the unpadded
    // 1950/5/5; Jiro's differs from his row in category alone.
    const std::vector<ImportLine> lines = BuildImportLines(cards, master, AsciiOnlyRules());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].reason, kImportRegistered);
    // Being registered clears only the tick; the line stays importable.
    EXPECT_FALSE(lines[0].checked);
    EXPECT_TRUE(lines[0].importable);
    EXPECT_EQ(lines[1].category, "結婚");
    EXPECT_TRUE(lines[1].checked);
    EXPECT_TRUE(lines[2].checked);
}

TEST(ImportLines, NameRulesInTheirOrder)
{
    const Master master({});
    // Müller is 7 bytes long and fails only on storing; "Longer than 8" is plain ASCII but 13
    // bytes. Ünreadable breaks both name rules, yet its missing year is what gets reported.
    const std::vector<ContactCard> cards = {
        {"", {{ContactDateKind::Birthday, "1980-01-01"}}},
        {"   ", {{ContactDateKind::Birthday, "1980-01-01"}}},
        {"Müller", {{ContactDateKind::Birthday, "1980-01-01"}}},
        {"Longer than 8", {{ContactDateKind::Birthday, "1980-01-01"}}},
        // A date that does not read is the reason, whatever the name.
        {"Ünreadable", {{ContactDateKind::Birthday, "--0101"}}},
    };
    const std::vector<ImportLine> lines = BuildImportLines(cards, master, AsciiOnlyRules());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].reason, kImportNoName);
    EXPECT_EQ(lines[1].reason, kImportNoName);
    EXPECT_EQ(lines[2].reason, std::string(kImportUnstorable) + "?");
    EXPECT_EQ(lines[3].reason, kImportNameTooLong);
    EXPECT_EQ(lines[4].reason, kImportNoYear);
    for (const ImportLine& line : lines) {
        EXPECT_FALSE(line.checked);
        EXPECT_FALSE(line.importable);
    }
    EXPECT_TRUE(CheckedImportLines(lines).empty());
}

TEST(ImportLines, RecheckFollowsTheEditedName)
{
    const Master master({{"誕生日", "Taro", "1950/05/05"}});
    const std::vector<ContactCard> cards = {
        {"Hanako", {{ContactDateKind::Birthday, "1950-05-05"}}},
        {"Too long a name", {{ContactDateKind::Birthday, "1950-05-05"}}},
        {"Jiro", {{ContactDateKind::Birthday, "--0505"}}},
    };
    std::vector<ImportLine> lines = BuildImportLines(cards, master, AsciiOnlyRules());
    ASSERT_EQ(lines.size(), 3u);
    // Put right: importable, and so ticked.
    lines[1].name = "Ichiro";
    // The whole list goes in with an index, because a repeat is judged against the other lines.
    RecheckImportLine(&lines, 1, master, AsciiOnlyRules());
    EXPECT_TRUE(lines[1].checked);
    EXPECT_EQ(lines[1].reason, "");
    // Made the same as the line above it.
    lines[1].name = "Hanako";
    RecheckImportLine(&lines, 1, master, AsciiOnlyRules());
    EXPECT_EQ(lines[1].reason, kImportRepeated);
    // An unticked line that stays importable keeps the user's choice.
    lines[0].checked = false;
    lines[0].name = "Hana";
    RecheckImportLine(&lines, 0, master, AsciiOnlyRules());
    EXPECT_FALSE(lines[0].checked);
    // A line without a date stays as it is.
    lines[2].name = "";
    // An empty name alone would give kImportNoName; the date problem still comes first.
    RecheckImportLine(&lines, 2, master, AsciiOnlyRules());
    EXPECT_EQ(lines[2].reason, kImportNoYear);
}

TEST(ImportLines, AtMostTheLimit)
{
    ContactCard card {"Many", {}};
    for (int i = 0; i < 3; ++i)
        card.dates.push_back({ContactDateKind::Birthday, "1980-01-0" + std::to_string(i + 1)});
    // Three dates on each card offer three times as many lines as may be kept.
    const std::vector<ContactCard> cards(kImportLineLimit, card);
    EXPECT_EQ(BuildImportLines(cards, Master({}), AsciiOnlyRules()).size(), kImportLineLimit);
}

} // namespace
