/*
 * Exercises the anniversary database in both directions: texts put in the table must come out as
 * 70-byte code page 932 records, and bytes put in the file must come back as sorted, numbered rows
 * or as lists of entries. Tests share the session's tables, reached through Tables(), and one
 * database path under m_data, so what a test leaves in dbCount or the year range beforehand is
 * part of its setup. Fault tests put their data in place first and arm the failure just before the
 * call under test. Parameterised suites compare a fast route with a slower one, such as a count
 * from the size with an opened file.
 */
#include "store/anniversary_db.h"

#include "calc/occasion_table.h"
#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "core/dates.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "support/store_tables.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace memoran {
namespace {

using test::StoreTablesTest;
using test::Tables;

using test::Bytes;
using test::Hex;
using test::Spaces;

// The members stand in the order of table columns 1 to 5, because the tests fill them by position.
// The icon is text here, as in the table, and becomes a 16-bit number only in the file.
struct Entry
{
    std::string date, name, label, elapsed, icon;
};

// A table as the generation leaves it: rows in generation order.
void SetTable(const std::vector<Entry>& entries)
{
    Grid& t = Tables().db.table;
    // One row more than there are entries: row 0 is the fixed heading row, so entry i lands in row
    // i + 1. An empty list leaves just the heading.
    t.Reset(int(entries.size()) + 1, kDbColCount);
    t.SetFixedRows(1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        int r = int(i) + 1;
        t.SetText(r, 0, std::to_string(r));
        t.SetText(r, 1, entries[i].date);
        t.SetText(r, 2, entries[i].name);
        t.SetText(r, 3, entries[i].label);
        t.SetText(r, 4, entries[i].elapsed);
        t.SetText(r, 5, entries[i].icon);
    }
}

// Builds one record of 12 + 20 + 20 + 12 + 6 = 70 bytes. The name therefore starts at offset 12
// and the label at 32, which the tests use when they damage or inspect single bytes. Label and
// elapsed years are fixed, so tests tell records apart by date, name and icon.
std::string Record(const std::string& date, const std::string& name, int icon = 0, int seq = 0)
{
    std::string r = EncodeField(date, 12) + EncodeField(name, 20) + EncodeField("誕生日", 20)
        + EncodeField("1", 12);
    // Icon and sequence are 16-bit, low byte first, followed by two zero bytes. The masks also
    // give the two's complement of negatives: -1 becomes FF FF, and 300 becomes 2C 01.
    r += Bytes({icon & 0xFF, (icon >> 8) & 0xFF, seq & 0xFF, (seq >> 8) & 0xFF, 0, 0});
    return r;
}

// Skips the heading row, so index 0 of the result is table row 1.
std::vector<std::string> Column(int col)
{
    const Grid& t = Tables().db.table;
    std::vector<std::string> texts;
    for (int r = 1; r < t.Rows(); ++r)
        texts.emplace_back(t.Text(r, col));
    return texts;
}

// The texts "1" to "n", which column 0 must hold after a sort: rows are numbered by their final
// place, not by the order they had in the file.
std::vector<std::string> Numbers(int n)
{
    std::vector<std::string> texts;
    for (int i = 1; i <= n; ++i)
        texts.push_back(std::to_string(i));
    return texts;
}

class AnniversaryDbTest : public test::StoreTablesTest
{
protected:
    void SetUp() override
    {
        StoreTablesTest::SetUp();
        // The folder has to exist before a test writes its file. Without it the database cannot be
        // created either; CountDbRecordsTest expects code 76 for that case.
        MakeFolderPath(m_data.cabinet);
    }
};

TEST_F(AnniversaryDbTest, WritesOnlyValidDatesAsSeventyByteRecords)
{
    // The empty date and 30 February must stay out of the file but remain in the table, so two of
    // the four rows become records.
    SetTable({
        {"2015/04/01", "Taro", "誕生日", "7", "1"},
        {"", "Nobody", "誕生日", "0", "1"},
        {"1950/05/05", "Hanako", "命日", "12", "-1"},
        {"2015/02/30", "Bad", "毎年", "1", "2"},
    });
    IoResult result = WriteAnniversaryTable(DbFilePath(m_data), &Tables().db);
    ASSERT_TRUE(result.ok()) << result.description;

    // The expected bytes are spelled out instead of built with Record, so that an error shared by
    // EncodeField and the writer would still show. The last six bytes are icon 1, sequence 0 and
    // two zeros.
    const std::string record1 = "2015/04/01" + Spaces(2) + "Taro" + Spaces(16)
        + Bytes({0x92, 0x61, 0x90, 0xB6, 0x93, 0xFA}) + Spaces(14) + "7" + Spaces(11)
        + Bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00});
    // Icon -1 is stored as FF FF. The sequence is 1 although the entry stood in the third row:
    // rows left out of the file use up no number.
    const std::string record2 = "1950/05/05" + Spaces(2) + "Hanako" + Spaces(14)
        + Bytes({0x96, 0xBD, 0x93, 0xFA}) + Spaces(16) + "12" + Spaces(10)
        + Bytes({0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00});
    ASSERT_EQ(record1.size(), 70u);
    ASSERT_EQ(record2.size(), 70u);
    // The file keeps generation order, 2015 before 1950, while the table checked further down has
    // been sorted by date.
    EXPECT_EQ(Hex(ReadBytes(DbFilePath(m_data))), Hex(record1 + record2));
    EXPECT_EQ(Tables().db.dbCount, 2);
    EXPECT_EQ(Tables().db.years.first, 1950);
    // 2035 comes from no date in the table: it is the upper end the range has anyway, and 2015
    // lies below it.
    EXPECT_EQ(Tables().db.years.last, 2035);

    // The empty text sorts first, and the impossible 2015/02/30 takes its place by its text,
    // between 1950/05/05 and 2015/04/01.
    EXPECT_EQ(Column(1), (std::vector<std::string> {"", "1950/05/05", "2015/02/30", "2015/04/01"}));
    EXPECT_EQ(Column(2), (std::vector<std::string> {"Nobody", "Hanako", "Bad", "Taro"}));
    EXPECT_EQ(Column(0), Numbers(4));
    EXPECT_TRUE(Tables().db.table.Visible());
}

TEST_F(AnniversaryDbTest, WriterOnlyWidensTheYearRange)
{
    // A range already wider than the dates at its lower end: 2015 must not pull 1900 up, while
    // 2300 must push 2200 out. A load behaves differently, since it starts the range afresh.
    Tables().db.years.first = 1900;
    Tables().db.years.last = 2200;
    SetTable({{"2015/04/01", "Taro", "誕生日", "7", "1"}, {"2300/01/01", "Far", "x", "1", "0"}});
    ASSERT_TRUE(WriteAnniversaryTable(DbFilePath(m_data), &Tables().db).ok());
    EXPECT_EQ(Tables().db.years.first, 1900);
    EXPECT_EQ(Tables().db.years.last, 2300);
}

// The dates written to the file, and the year range a load must leave behind.
struct YearCase
{
    std::vector<std::string> dates;
    int first;
    int last;
};

// googletest finds this overload by argument-dependent lookup and prints the dates when a case
// fails, instead of the raw bytes of the struct.
void PrintTo(const YearCase& c, std::ostream* os)
{
    for (const std::string& date : c.dates)
        *os << date << ' ';
}

class DbYearRangeTest : public AnniversaryDbTest, public ::testing::WithParamInterface<YearCase>
{
};

TEST_P(DbYearRangeTest, LoadResetsAndWidensTheYearRange)
{
    std::string bytes;
    for (const std::string& date : GetParam().dates)
        bytes += Record(date, "Taro");
    WriteBytes(DbFilePath(m_data), bytes);
    // Deliberately wider than any expected result. If the load merely widened the old range, 1000
    // and 3000 would survive and each case would fail.
    Tables().db.years.first = 1000;
    Tables().db.years.last = 3000;
    ASSERT_TRUE(LoadAnniversaryDb(DbFilePath(m_data), &Tables().db).ok());
    EXPECT_EQ(Tables().db.years.first, GetParam().first);
    EXPECT_EQ(Tables().db.years.last, GetParam().last);
}

// The range starts at 2011 to 2035 and real dates stretch it: 1950 and 2140 move both ends, 2015
// and 2020 move neither. Texts that are no calendar day are ignored, so month 13 of 1800 and 30
// February 2200 leave the range alone, as does an empty file.
INSTANTIATE_TEST_SUITE_P(Dates, DbYearRangeTest,
    ::testing::Values(YearCase {{"2016/01/01", "1950/05/05", "2140/05/05"}, 1950, 2140},
        YearCase {{"2015/01/01", "2020/12/31"}, 2011, 2035},
        YearCase {{"1800/13/01", "not a date", "2200/02/30"}, 2011, 2035},
        YearCase {{}, 2011, 2035}));

TEST_F(AnniversaryDbTest, LoadReformatsDatesSortsAndNumbers)
{
    // The unpadded dates show that the sort works on the reformatted text: as stored, "2015/10/1"
    // would come before "2015/4/1", but 2015/04/01 has to come before 2015/10/01. "abc" cannot be
    // reformatted, so it is kept as it is and still counted.
    WriteBytes(DbFilePath(m_data),
        Record("2015/10/1", "A", 3) + Record("2015/4/1", "B", -1) + Record("2015/03/31", "C")
            + Record("abc", "D") + Record("2015/04/02", "E"));
    ASSERT_TRUE(LoadAnniversaryDb(DbFilePath(m_data), &Tables().db).ok());
    EXPECT_EQ(Tables().db.dbCount, 5);
    const Grid& t = Tables().db.table;
    ASSERT_EQ(t.Rows(), 6);
    EXPECT_EQ(Column(1),
        (std::vector<std::string> {"2015/03/31", "2015/04/01", "2015/04/02", "2015/10/01", "abc"}));
    EXPECT_EQ(Column(2), (std::vector<std::string> {"C", "B", "E", "A", "D"}));
    // The icon must travel with its row through the sort: 3 belongs to A, which ends up fourth,
    // and -1 to B, which ends up second.
    EXPECT_EQ(Column(5), (std::vector<std::string> {"0", "-1", "0", "3", "0"}));
    EXPECT_EQ(Column(3)[0], "誕生日");
    EXPECT_EQ(Column(4)[0], "1");
    EXPECT_EQ(Column(0), Numbers(5));
    EXPECT_EQ(t.Text(0, 1), "年月日");
    EXPECT_EQ(t.Text(0, 5), "IconNo");
    EXPECT_TRUE(t.ColHidden(5));
    EXPECT_EQ(t.ColFormat(1), "yyyy/mm/dd");
    EXPECT_EQ(t.RowHeight(0), 350);
    EXPECT_EQ(t.RowHeight(5), 400);
    EXPECT_TRUE(t.Visible());
}

// Every date already "yyyy/mm/dd", as the writer leaves them: equal dates
// keep their order in the file, and a second load replaces the first.
TEST_F(AnniversaryDbTest, LoadOfPaddedDatesKeepsFileOrderWithinADay)
{
    WriteBytes(DbFilePath(m_data),
        Record("2020/05/05", "A", 1) + Record("1999/12/31", "B", 2) + Record("2020/05/05", "C", 1)
            + Record("2020/05/04", "D", 3) + Record("2020/05/05", "E", 2)
            + Record("1999/12/31", "F", 0));
    ASSERT_TRUE(LoadAnniversaryDb(DbFilePath(m_data), &Tables().db).ok());
    // Three records share 2020/05/05 and two share 1999/12/31. Within each day the file order A,
    // C, E and B, F has to survive, so the sort must be stable.
    EXPECT_EQ(Column(2), (std::vector<std::string> {"B", "F", "D", "A", "C", "E"}));
    EXPECT_EQ(Column(5), (std::vector<std::string> {"2", "0", "3", "1", "1", "2"}));
    EXPECT_EQ(Column(0), Numbers(6));
    EXPECT_EQ(Tables().db.years.first, 1999);

    // A shorter file than the first, so rows left over from the earlier load would show up as
    // extra names. The lower year must also return from 1999 to 2011.
    WriteBytes(DbFilePath(m_data), Record("2030/01/02", "G") + Record("2030/01/01", "H"));
    ASSERT_TRUE(LoadAnniversaryDb(DbFilePath(m_data), &Tables().db).ok());
    EXPECT_EQ(Column(2), (std::vector<std::string> {"H", "G"}));
    EXPECT_EQ(Column(1), (std::vector<std::string> {"2030/01/01", "2030/01/02"}));
    EXPECT_EQ(Column(0), Numbers(2));
    EXPECT_EQ(Tables().db.years.first, 2011);
    EXPECT_EQ(Tables().db.years.last, 2035);
}

// Padded texts outside the calendar (a damaged or hand-made file): they load
// in the order of their text, a month past 12 neither overrunning the
// day-by-day sort nor mixing with next year's dates.
TEST_F(AnniversaryDbTest, LoadSortsPaddedDatesOutsideTheCalendarByTheirText)
{
    // Month 13 of 2020 is the telling case: counted in months, 2020 * 12 + 13 equals 2021 * 12 +
    // 1, so a sort by such a count would mix it with January 2021. By text it stays ahead of
    // 2021/01/01.
    WriteBytes(DbFilePath(m_data),
        Record("2021/01/01", "A") + Record("2020/13/01", "B") + Record("2021/44/02", "C")
            + Record("2020/12/31", "D") + Record("2020/00/00", "E") + Record("2021/01/32", "F"));
    ASSERT_TRUE(LoadAnniversaryDb(DbFilePath(m_data), &Tables().db).ok());
    EXPECT_EQ(Column(1),
        (std::vector<std::string> {
            "2020/00/00", "2020/12/31", "2020/13/01", "2021/01/01", "2021/01/32", "2021/44/02"}));
    EXPECT_EQ(Column(2), (std::vector<std::string> {"E", "D", "B", "A", "F", "C"}));
    EXPECT_EQ(Column(0), Numbers(6));
    EXPECT_EQ(Tables().db.years.first, 2011);
    EXPECT_EQ(Tables().db.years.last, 2035);
}

TEST_F(AnniversaryDbTest, RecordsWhereTheDateIsKeptComeInFileOrder)
{
    std::string bad = Record("2020/05/05", "X");
    // Offset 12 is the first byte of the name, so the date stays readable and the filter can still
    // judge the record.
    bad[12] = '\xFF'; // a lead byte with no trail: the name is not code page 932
    // Five whole records and 30 trailing bytes, too few for a sixth. One date is unpadded, to show
    // that the filter receives the stored text and not a reformatted one.
    WriteBytes(DbFilePath(m_data),
        Record("2020/05/06", "A") + Record("2019/01/01", "B") + Record("2020/5/6", "C") + bad
            + Record("2020/05/06", "D") + std::string(30, ' '));
    std::vector<std::string> seen;
    std::vector<AnniversaryEntry> entries;
    bool undecodable = false;
    ASSERT_TRUE(ReadDbRecordsWhere(
        DbFilePath(m_data),
        [&](std::string_view date) {
            seen.emplace_back(date);
            // Turns down the record with the damaged name by its date. The flag must then stay
            // false, because it speaks of the records that were kept.
            return date.substr(0, 4) == "2020" && date != "2020/05/05";
        },
        &entries, &undecodable)
                    .ok());
    // Every whole record is offered once, with its date as stored; the partial one is not.
    EXPECT_EQ(seen,
        (std::vector<std::string> {
            "2020/05/06", "2019/01/01", "2020/5/6", "2020/05/05", "2020/05/06"}));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_EQ(entries[1].name, "C");
    EXPECT_EQ(entries[2].name, "D");
    EXPECT_FALSE(undecodable) << "the undecodable record was not kept";

    // Without a filter the damaged record is kept too, so the flag turns true. The list must be
    // replaced and not added to: 5 entries, not 3 + 5.
    ASSERT_TRUE(ReadDbRecords(DbFilePath(m_data), &entries, &undecodable).ok());
    EXPECT_EQ(entries.size(), 5u);
    EXPECT_TRUE(undecodable);
}

// A record from its raw fields, each padded with spaces to its width
// unless it fills it.
std::string RawRecord(std::string_view date, std::string_view name, std::string_view label,
    std::string_view elapsed, int icon, int seq)
{
    // Cuts a field that is too long at its width and pads a short one. It works on raw bytes
    // without encoding, so the caller can place a NUL or fill the last byte of a field.
    auto field = [](std::string_view bytes, std::size_t width) {
        std::string f(bytes.substr(0, width));
        f.resize(width, ' ');
        return f;
    };
    return field(date, 12) + field(name, 20) + field(label, 20) + field(elapsed, 12)
        + Bytes({icon & 0xFF, (icon >> 8) & 0xFF, seq & 0xFF, (seq >> 8) & 0xFF, 0, 0});
}

// Which records a case's file holds besides the padded dates of 1999-2024.
struct RecordMix
{
    // Shown in failure output only. The names hold spaces, which googletest does not accept in a
    // test's own name, so this suite leaves its cases numbered.
    const char* name;
    bool oddDates; // texts that are no padded date: the cell rules sort them
    bool farYears; // years 0 and 9999: more days than a count over them pays
};

void PrintTo(const RecordMix& mix, std::ostream* os)
{
    *os << mix.name;
}

class DbRecordMixTest : public AnniversaryDbTest, public ::testing::WithParamInterface<RecordMix>
{
};

// The reader's quick paths (a date and years read straight from their
// bytes, a field taken as the record before's when its bytes match, a text
// found by a hash of its bytes, the file decoded piece by piece, each sort
// of the dates) give what the record-by-record reader and the table's own
// sort give.
TEST_P(DbRecordMixTest, LoadGivesTheRecordsInTheOrderOfTheTableSort)
{
    const RecordMix mix = GetParam();
    // Fills the name field to its last byte with no padding. The variants pair it with a name that
    // differs in byte 20 alone, and the two labels likewise, so a comparison that stopped one byte
    // early would take one text for the other.
    const std::string twenty(20, 'n');
    std::string lastByteLabel = std::string(19, 'L') + 'A';
    std::string nulName = EncodeField("家族1", 20);
    nulName[10] = '\0'; // the rest is padding
    struct Variant
    {
        std::string date, name, label, elapsed;
        bool odd = false;
        bool far = false;
    };
    // Each variant has a twist in one or more fields that a shortcut could get wrong. Neighbours
    // often share a name or a label, so that reuse of the previous record's field is exercised as
    // well as its refusal when the bytes differ.
    const std::vector<Variant> allVariants = {
        {"2024/02/29", "家族1", "誕生日", "0"}, // a leap day, and the first of a run
        {"2023/02/29", "家族1", "誕生日", "1"}, // no such day: sorts by its text
        {"2023/04/31", "家族2", "還暦", "07"}, // "07" is not the plain number
        {"0000/01/01", "家族2", "還暦", "-1", false, true},
        {"2010/01/01", "家族3", "還暦", "12345"},
        {"2010/01/01", "家族3", "誕生日", "32768"}, // past int16: a text
        {"2010/1/1", twenty, lastByteLabel, "37\0\0", true},
        {" 2010/01/02", twenty.substr(0, 19) + 'm', std::string(19, 'L') + 'B', " 37"},
        {"2010/01/03", nulName, "誕生日", "1 2"},
        {"1999/12/31", "家族1", "誕生日", "9999"}, // the name of another registration
        {"9999/12/31", "家族4", "誕生日", "10000", false, true},
        {"abc", "家族5", "誕生日", "0", true},
    };
    std::vector<Variant> variants;
    // Drops the variants the mix does not ask for. Of the 12, the two odd and the two far ones go
    // in the "close years" mix, which leaves 8.
    for (const Variant& v : allVariants) {
        if ((!v.odd || mix.oddDates) && (!v.far || mix.farYears))
            variants.push_back(v);
    }
    std::string bytes;
    int seq = 0;
    // Records over more than one piece of the reader; registrations of
    // descending days, each with a day of its own.
    constexpr int kRegistrations = 700;
    // Each round adds one record of its own and then every chosen variant: 13 records with all the
    // variants, so 700 * 13 = 9100 records, or 637000 bytes.
    for (int registration = 0; registration < kRegistrations; ++registration) {
        // Twenty registrations share a year, so the years run from 2030 down to 2030 - 699 / 20 =
        // 1996. Month and day step together and repeat only after 84 rounds, far more than the 20
        // of one year.
        const std::string own = FormatDate(
            MakeDate(2030 - registration / 20, 1 + registration % 12, 1 + registration % 28));
        bytes += RawRecord(own, EncodeField("家族" + std::to_string(registration), 20),
            EncodeField("誕生日", 20), "5", 1, seq++);
        for (const Variant& v : variants) {
            // A text of exactly 20 bytes is taken as an encoded field and copied raw; others go
            // through EncodeField. A new variant whose UTF-8 text happens to be 20 bytes long
            // would therefore skip the encoding.
            bytes += RawRecord(v.date, v.name.size() == 20 ? v.name : EncodeField(v.name, 20),
                v.label.size() == 20 ? v.label : EncodeField(v.label, 20), v.elapsed, seq % 7 - 3,
                seq);
            ++seq;
        }
    }
    WriteBytes(DbFilePath(m_data), bytes);
    std::vector<AnniversaryEntry> entries;
    bool undecodable = true;
    ASSERT_TRUE(ReadDbRecords(DbFilePath(m_data), &entries, &undecodable).ok());
    ASSERT_FALSE(undecodable);

    // The reference result: entries from the plain reader, put in a grid in file order with their
    // dates normalised, then sorted by the grid itself.
    Grid expected;
    expected.Reset(int(entries.size()) + 1, kDbColCount);
    expected.SetFixedRows(1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int r = int(i) + 1;
        expected.SetText(r, kDbColDate, NormalizeDateText(entries[i].date));
        expected.SetText(r, kDbColName, entries[i].name);
        expected.SetText(r, kDbColLabel, entries[i].label);
        expected.SetText(r, kDbColElapsed, entries[i].elapsedYears);
        expected.SetText(r, kDbColIconNumber, std::to_string(entries[i].iconNumber));
    }
    // Each variant's date occurs 700 times, and the loop below compares names, labels, elapsed
    // years and icons too. The loader must therefore order equal dates just as this sort does.
    expected.Sort(kDbColDate, SortOrder::Ascending);

    ASSERT_TRUE(LoadAnniversaryDb(DbFilePath(m_data), &Tables().db).ok());
    const Grid& t = Tables().db.table;
    ASSERT_EQ(t.Rows(), expected.Rows());
    EXPECT_EQ(Tables().db.dbCount, int(entries.size()));
    for (int r = 1; r < t.Rows(); ++r) {
        for (int c : {kDbColDate, kDbColName, kDbColLabel, kDbColElapsed, kDbColIconNumber})
            ASSERT_EQ(t.Text(r, c), expected.Text(r, c)) << "row " << r << " column " << c;
    }
    // 1996 is the year of the last registrations. It holds in the mixes with 0000/01/01 as well,
    // so year 0 does not widen the range, whereas 9999 does.
    EXPECT_EQ(Tables().db.years.first, 1996);
    EXPECT_EQ(Tables().db.years.last, mix.farYears ? 9999 : kHolidayLastYear);
    // The elapsed years that read as plain numbers are numbers in the table.
    const OccasionTable& occasions = Tables().db.occasions;
    // The flag and the number have to agree with the text: "12345" is stored as a number, while
    // "32768" exceeds the 16-bit maximum of 32767 and must be flagged as odd. A flag missing on
    // such a text would make its number count as valid.
    for (const Occasion& o : occasions.rows) {
        std::string buffer;
        std::int16_t plain = 0;
        const bool isPlain = PlainInt16(occasions.ElapsedText(o, buffer), &plain);
        ASSERT_EQ((o.flags & Occasion::kOddElapsed) == 0, isPlain);
        if (isPlain) {
            ASSERT_EQ(o.elapsed, plain);
        }
    }

    // The same records chosen by their days: those of the range, by date.
    OccasionTable chosen;
    // Read into a table of its own, because occasions refers to the session's table and is still
    // needed for the comparison.
    ASSERT_TRUE(
        ReadExistingOccasionsInDates(DbFilePath(m_data), 20100101, 22001231, &chosen, &undecodable)
            .ok());
    std::vector<std::vector<std::string>> inRange;
    for (const AnniversaryEntry& e : StoredEntriesInDates(occasions, 20100101, 22001231))
        inRange.push_back({e.date, e.name, e.label, e.elapsedYears});
    std::vector<std::vector<std::string>> read;
    for (const AnniversaryEntry& e : StoredEntriesInDates(chosen, 20100101, 22001231))
        read.push_back({e.date, e.name, e.label, e.elapsedYears});
    EXPECT_EQ(read, inRange);
    // Five of the variants (six with "2010/1/1"), and the registrations'
    // own days from 2010 on.
    EXPECT_EQ(read.size(), std::size_t(kRegistrations * (mix.oddDates ? 6 : 5) + 420));
}

INSTANTIATE_TEST_SUITE_P(Mixes, DbRecordMixTest,
    ::testing::Values(RecordMix {"odd dates", true, true}, RecordMix {"far years", false, true},
        RecordMix {"close years", false, false}));

// What the upcoming window compares: every text of the entry.
std::vector<std::string> EntryTexts(const AnniversaryEntry& e)
{
    // The sequence number is left out, so entries from the session and from the file compare equal
    // whatever numbers they carry.
    return {e.date, e.name, e.label, e.elapsedYears, std::to_string(e.iconNumber)};
}

std::vector<std::vector<std::string>> AllTexts(const std::vector<AnniversaryEntry>& entries)
{
    std::vector<std::vector<std::string>> texts;
    for (const AnniversaryEntry& e : entries)
        texts.push_back(EntryTexts(e));
    return texts;
}

TEST_F(AnniversaryDbTest, OccasionsInDatesAreTheRecordsOfTheDaysInDateOrder)
{
    // Two damaged names, one on a day inside the range asked for and one outside it. Only the
    // first may raise the flag, so the file is read once without it and once with it.
    std::string badInside = Record("2020/05/05", "X");
    badInside[12] = '\xFF'; // a lead byte with no trail
    std::string badOutside = Record("2019/05/05", "Y");
    badOutside[12] = '\xFF';
    const std::string bytes = Record("2020/05/07", "A") + Record("2019/12/31", "B")
        + Record("2020/5/6", "C") + Record(" 2020/05/06", "D") + Record("2020/02/30", "E")
        + Record("2020/05/06", "F") + Record("2020/05/08", "G") + badOutside;
    WriteBytes(DbFilePath(m_data), bytes);

    OccasionTable occasions;
    // Starts as true so that the check shows the reader clearing it, not just leaving it
    // untouched.
    bool undecodable = true;
    ASSERT_TRUE(ReadExistingOccasionsInDates(
        DbFilePath(m_data), 20200101, 20200507, &occasions, &undecodable)
                    .ok());
    EXPECT_FALSE(undecodable) << "the undecodable record lies outside the days";
    const std::vector<AnniversaryEntry> entries
        = StoredEntriesInDates(occasions, 20200101, 20200507);
    // By date, one day's in file order, dates as stored; 2020/02/30 is no day.
    EXPECT_EQ(AllTexts(entries),
        (std::vector<std::vector<std::string>> {{"2020/5/6", "C", "誕生日", "1", "0"},
            {"2020/05/06", "D", "誕生日", "1", "0"}, {"2020/05/06", "F", "誕生日", "1", "0"},
            {"2020/05/07", "A", "誕生日", "1", "0"}}));
    EXPECT_EQ(ReadBytes(DbFilePath(m_data)), bytes);

    WriteBytes(DbFilePath(m_data), bytes + badInside);
    ASSERT_TRUE(ReadExistingOccasionsInDates(
        DbFilePath(m_data), 20200101, 20200507, &occasions, &undecodable)
                    .ok());
    EXPECT_TRUE(undecodable);

    // This reader must report the missing file with code 53 and leave the folder as it is, unlike
    // LoadAnniversaryDb, which creates an empty database.
    std::filesystem::remove(DbFilePath(m_data));
    EXPECT_EQ(ReadExistingOccasionsInDates(
                  DbFilePath(m_data), 20200101, 20200507, &occasions, &undecodable)
                  .code,
        53);
    EXPECT_FALSE(Exists(DbFilePath(m_data)));
}

// A save leaves the session with whole texts, which the file cuts to its
// fields: what the session shows of them is what a start would read.
TEST_F(AnniversaryDbTest, StoredEntriesAfterAWriteAreWhatTheFileGivesBack)
{
    // Each row strains a different field: names and a label longer than 20 bytes, a character code
    // page 932 does not have, and elapsed years longer than 12 bytes. The last two rows must not
    // appear, one for its impossible date and one for its year.
    SetTable({{"2020/05/06", "佐々木小次郎左衛門尉様", "ブルースターサファイア婚式", "7", "1"},
        {"2020/05/06", "𠮷田", "誕生日", "0", "3"},
        {"2020/5/7", "A佐々木小次郎左衛門尉", "誕生日", "1234567890123", "-2"},
        {"2020/05/08", "Taro", "還暦", "六十年目の節目", "4"},
        {"2020/02/30", "no such day", "誕生日", "1", "1"},
        {"2021/01/01", "次の年", "誕生日", "1", "1"}});
    ASSERT_TRUE(WriteAnniversaryTable(DbFilePath(m_data), &Tables().db).ok());
    const std::vector<AnniversaryEntry> saved
        = StoredEntriesInDates(Tables().db.occasions, 20200101, 20201231);

    std::vector<AnniversaryEntry> read;
    ASSERT_TRUE(ReadDbRecordsWhere(
        DbFilePath(m_data), [](std::string_view date) { return date.substr(0, 4) == "2020"; },
        &read)
                    .ok());
    EXPECT_EQ(AllTexts(saved), AllTexts(read));
    ASSERT_EQ(saved.size(), 4u);
    // Eleven characters of two bytes make 22, so the last one goes and ten remain in 20 bytes. The
    // character outside the code page becomes "?", and thirteen digits are cut to twelve.
    EXPECT_EQ(saved[0].name, "佐々木小次郎左衛門尉");
    EXPECT_EQ(saved[0].label, "ブルースターサファイ");
    EXPECT_EQ(saved[1].name, "?田");
    EXPECT_EQ(saved[2].elapsedYears, "123456789012");

    // A fresh load must give the same entries as the session did right after the save; otherwise
    // the display would change at the next start.
    ASSERT_TRUE(LoadAnniversaryDb(DbFilePath(m_data), &Tables().db).ok());
    EXPECT_EQ(
        AllTexts(StoredEntriesInDates(Tables().db.occasions, 20200101, 20201231)), AllTexts(saved));
}

// A name as entered and the part of it the 20-byte field can hold.
struct NameCase
{
    const char* typed;
    const char* stored;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.typed;
}

class DbNameTest : public AnniversaryDbTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(DbNameTest, NameFillsAtMostItsFieldAndLeavesTheLabelInPlace)
{
    SetTable({{"2015/04/01", GetParam().typed, "誕生日", "7", "1"}});
    ASSERT_TRUE(WriteAnniversaryTable(DbFilePath(m_data), &Tables().db).ok());
    const std::string bytes = ReadBytes(DbFilePath(m_data));
    ASSERT_EQ(bytes.size(), 70u);
    std::string name = EncodeCp932(GetParam().stored);
    ASSERT_LE(name.size(), 20u);
    name.resize(20, ' ');
    // Compared with its padding, so a byte left free by the cut has to be a space and not half a
    // character.
    EXPECT_EQ(Hex(bytes.substr(12, 20)), Hex(name));
    EXPECT_EQ(Hex(bytes.substr(32, 6)), Hex(Bytes({0x92, 0x61, 0x90, 0xB6, 0x93, 0xFA})))
        << "the label must not move";

    DbFile file;
    ASSERT_TRUE(OpenDbFile(DbFilePath(m_data), &file).ok());
    AnniversaryEntry entry = ReadDbRecord(file, 1);
    EXPECT_EQ(entry.name, GetParam().stored);
    EXPECT_EQ(entry.label, "誕生日");
}

// The fourth name takes 1 + 10 * 2 = 21 bytes. Cutting at 20 would split the last character, so it
// is dropped whole and 19 bytes plus one space remain.
INSTANTIATE_TEST_SUITE_P(Names, DbNameTest,
    ::testing::Values(NameCase {"Taro", "Taro"},
        NameCase {"佐々木小次郎左衛門尉", "佐々木小次郎左衛門尉"},
        NameCase {"佐々木小次郎左衛門尉様", "佐々木小次郎左衛門尉"},
        NameCase {"A佐々木小次郎左衛門尉", "A佐々木小次郎左衛門"},
        NameCase {"ABCDEFGHIJKLMNOPQRSTUV", "ABCDEFGHIJKLMNOPQRST"}));

TEST_F(AnniversaryDbTest, ReadDbRecordReadsOneRecordTrimmed)
{
    // Icon 300 needs both of its bytes (2C 01), so a reader that took just the low one would
    // return 44.
    WriteBytes(
        DbFilePath(m_data), Record("2015/4/1", " B ", 300, 0) + Record("2016/01/01", "C", 0, 7));
    DbFile file;
    ASSERT_TRUE(OpenDbFile(DbFilePath(m_data), &file).ok());
    ASSERT_EQ(file.count, 2);
    bool ok = false;
    AnniversaryEntry entry = ReadDbRecord(file, 1, &ok);
    EXPECT_TRUE(ok);
    // A single record keeps its date as stored; the reformatting to 2015/04/01 belongs to the load
    // into the table. The padding and the spaces around the name are trimmed.
    EXPECT_EQ(entry.date, "2015/4/1");
    EXPECT_EQ(entry.name, "B");
    EXPECT_EQ(entry.label, "誕生日");
    EXPECT_EQ(entry.elapsedYears, "1");
    EXPECT_EQ(entry.iconNumber, 300);
    EXPECT_EQ(ReadDbRecord(file, 2).sequence, 7);
    // Records are numbered from 1, so with two records, number 3 is the first one past the end and
    // must be reported through ok.
    ReadDbRecord(file, 3, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(AnniversaryDbTest, PartialLastRecordIsNotCounted)
{
    WriteBytes(
        DbFilePath(m_data), Record("2015/04/01", "A") + Record("2015/04/02", "B") + "2015/04/03");
    ASSERT_TRUE(LoadAnniversaryDb(DbFilePath(m_data), &Tables().db).ok());
    EXPECT_EQ(Tables().db.dbCount, 2);
    EXPECT_EQ(Tables().db.table.Rows(), 3);
}

TEST_F(AnniversaryDbTest, MissingDatabaseIsCreatedEmpty)
{
    // A stale count, to show that loading an absent file resets it.
    Tables().db.dbCount = 5;
    ASSERT_TRUE(LoadAnniversaryDb(DbFilePath(m_data), &Tables().db).ok());
    EXPECT_EQ(Tables().db.dbCount, 0);
    EXPECT_EQ(Tables().db.table.Rows(), 1);
    ASSERT_TRUE(Exists(DbFilePath(m_data)));
    EXPECT_EQ(ReadBytes(DbFilePath(m_data)), "");
}

TEST_F(AnniversaryDbTest, ExistingRecordsReaderNeverCreatesTheDatabase)
{
    // Starts with one entry in the list, so the failing call has to empty it: a caller must not
    // take old entries for the result of a failed read.
    std::vector<AnniversaryEntry> entries = {AnniversaryEntry {}};
    IoResult result = ReadExistingDbRecordsWhere(
        DbFilePath(m_data), [](std::string_view) { return true; }, &entries);
    EXPECT_EQ(result.code, 53);
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(Exists(DbFilePath(m_data)));
    EXPECT_TRUE(DataFolderEntries().empty());

    const std::string bytes = Record("2015/04/01", "A") + Record("2016/04/01", "B");
    WriteBytes(DbFilePath(m_data), bytes);
    result = ReadExistingDbRecordsWhere(
        DbFilePath(m_data), [](std::string_view date) { return date.substr(0, 4) == "2016"; },
        &entries);
    ASSERT_TRUE(result.ok()) << result.description;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "B");
    EXPECT_EQ(ReadBytes(DbFilePath(m_data)), bytes);
}

TEST_F(AnniversaryDbTest, UndecodableTextIsReportedAndTheFileLeftAlone)
{
    std::string bytes = Record("2015/04/01", "A") + Record("2015/04/02", "B");
    // The first byte of the second record's name. The report must give the record's number counted
    // from 1, hence the 2 in the expected text.
    bytes[70 + 12] = '\xFF';
    WriteBytes(DbFilePath(m_data), bytes);
    IoResult result = LoadAnniversaryDb(DbFilePath(m_data), &Tables().db);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.description.find("2 件目"), std::string::npos) << result.description;
    // Both records are still loaded, heading included, even though the result is a failure. The
    // count of rows thus does not tell whether the load succeeded.
    EXPECT_EQ(Tables().db.table.Rows(), 3);
    EXPECT_EQ(Column(2)[0], "A");
    EXPECT_EQ(ReadBytes(DbFilePath(m_data)), bytes);
}

TEST_F(AnniversaryDbTest, ReadErrorIsReportedAndTheFileLeftAlone)
{
    const std::string bytes = Record("2015/04/01", "A");
    WriteBytes(DbFilePath(m_data), bytes);
    // Armed after the file is written, so the failure meets the load and not the setup. The table
    // must end up empty and the file untouched.
    FailReadForTesting(EIO);
    IoResult result = LoadAnniversaryDb(DbFilePath(m_data), &Tables().db);
    EXPECT_EQ(result.code, 57);
    EXPECT_EQ(Tables().db.dbCount, 0);
    EXPECT_EQ(Tables().db.table.Rows(), 1);
    EXPECT_EQ(ReadBytes(DbFilePath(m_data)), bytes);
}

// One way for a write to fail, and the code the writer must report for it. The arm function is
// called by the test, not when the case is built, so no fault is pending while other cases run.
struct DbFault
{
    const char* name;
    std::function<void()> arm;
    int code;
};

void PrintTo(const DbFault& f, std::ostream* os)
{
    *os << f.name;
}

class DbWriteFaultTest : public AnniversaryDbTest, public ::testing::WithParamInterface<DbFault>
{
};

TEST_P(DbWriteFaultTest, FailedWriteDeletesTheStaleDatabase)
{
    // Old records that do not match the new table. After a failed write they must be gone, so that
    // a later start cannot show them as current.
    WriteBytes(DbFilePath(m_data), Record("1999/01/01", "Old") + Record("1999/01/02", "Old"));
    Tables().db.dbCount = 2;
    SetTable(
        {{"2015/04/01", "Taro", "誕生日", "7", "1"}, {"2010/04/01", "Jiro", "誕生日", "7", "1"}});

    GetParam().arm();
    IoResult result = WriteAnniversaryTable(DbFilePath(m_data), &Tables().db);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.code, GetParam().code);
    EXPECT_FALSE(Exists(DbFilePath(m_data)));
    EXPECT_EQ(Tables().db.dbCount, 0);
    // No temporary file may stay behind either, whichever step failed.
    EXPECT_TRUE(DataFolderEntries().empty());
    // The table is sorted and numbered even though the file could not be written, so the session
    // can go on showing it.
    EXPECT_EQ(Column(2), (std::vector<std::string> {"Jiro", "Taro"}));
    EXPECT_EQ(Column(0), Numbers(2));
}

// The reported code depends on the system error: 57 for EIO, 61 for a full disk and 70 for a
// denied rename. The names become part of the test names, so they have to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, DbWriteFaultTest,
    ::testing::Values(DbFault {"WriteAtStart", [] { FailWriteForTesting(0, EIO); }, 57},
        DbFault {"WriteInMiddle", [] { FailWriteForTesting(75, ENOSPC); }, 61},
        DbFault {"Rename", [] { FailRenameForTesting(EACCES); }, 70}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnniversaryDbTest, OneBirthdayRegistrationWritesItsGeneration)
{
    SetUpMasterTable(&Tables().master.table);
    Grid& master = Tables().master.table;
    master.SetText(1, kMasterColCategory, "誕生日");
    master.SetText(1, kMasterColName, "Taro");
    master.SetText(1, kMasterColDate, "2008/06/15");
    master.SetText(1, kMasterColFrequency, "自動計算");
    master.SetText(1, kMasterColIconNumber, "1");

    IoResult result = WriteAnniversaryDb(DbFilePath(m_data), Tables().master, &Tables().db);
    ASSERT_TRUE(result.ok()) << result.description;
    const std::string bytes = ReadBytes(DbFilePath(m_data));
    // 142 records of 70 bytes. If the generation rules change, this figure and the counts of 142
    // below change together.
    ASSERT_EQ(bytes.size(), 9940u);
    EXPECT_EQ(Tables().db.dbCount, 142);
    DbFile file;
    ASSERT_TRUE(OpenDbFile(DbFilePath(m_data), &file).ok());
    // Sequence numbers start at 0 while records are counted from 1. They have to run without a gap
    // in file order, which is the order of generation.
    for (int k = 1; k <= file.count; ++k)
        ASSERT_EQ(ReadDbRecord(file, k).sequence, k - 1) << k;
    AnniversaryEntry first = ReadDbRecord(file, 1);
    EXPECT_EQ(first.date, "2008/06/15");
    EXPECT_EQ(first.name, "Taro");
    EXPECT_EQ(first.iconNumber, 1);

    std::vector<std::string> dates = Column(1);
    ASSERT_EQ(dates.size(), 142u);
    // Comparing texts is enough here, because zero-padded yyyy/mm/dd dates sort as strings in the
    // order of their days.
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    EXPECT_EQ(Column(0), Numbers(142));
}

// What stands at the database's name before its records are counted.
enum class DbAtPath { File, Nothing, NoDataFolder, Fifo, Folder, ReadFault };

struct CountCase
{
    const char* name;
    DbAtPath atPath;
    // ReadFault also writes this many bytes before its fault is armed; the remaining kinds pass 0
    // and ignore it.
    std::size_t size; // bytes of a File
    int code;
    std::int32_t count;
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name;
}

// Derives from StoreTablesTest and not from AnniversaryDbTest, whose SetUp creates the data
// folder: the NoDataFolder case needs it to be absent.
class CountDbRecordsTest : public StoreTablesTest, public ::testing::WithParamInterface<CountCase>
{
protected:
    void Prepare(const CountCase& c)
    {
        const std::string path = DbFilePath(m_data);
        if (c.atPath != DbAtPath::NoDataFolder)
            MakeFolderPath(m_data.cabinet);
        switch (c.atPath) {
        case DbAtPath::File:
        case DbAtPath::ReadFault:
            WriteBytes(path, std::string(c.size, 'x'));
            break;
        case DbAtPath::Fifo:
            // Opening a pipe for reading normally blocks until a writer appears, so the count and
            // the open both have to turn it away, with code 75, instead of waiting.
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
        case DbAtPath::Folder:
            std::filesystem::create_directory(path);
            break;
        case DbAtPath::Nothing:
        case DbAtPath::NoDataFolder:
            break;
        }
        if (c.atPath == DbAtPath::ReadFault)
            FailReadForTesting(EIO);
    }
};

// The count from the size must be the one reading the file gives, and fail
// where reading fails, with the same report.
TEST_P(CountDbRecordsTest, CountsAsOpenDbFileWithoutReading)
{
    const CountCase& c = GetParam();
    Prepare(c);
    const std::string path = DbFilePath(m_data);
    // symlink_status looks at the entry itself without opening it, which matters for the pipe. For
    // an absent path it gives "not found", which the check below can compare as well.
    const auto typeBefore = std::filesystem::symlink_status(path).type();

    // Starts at -1, a value no case expects, so a count that is never set cannot pass for 0.
    std::int32_t count = -1;
    IoResult counted = CountDbRecords(DbFilePath(m_data), &count);
    EXPECT_EQ(counted.code, c.code) << counted.description;
    EXPECT_EQ(count, c.count);
    // Counting creates an absent database, as loading does. In the other cases the kind of entry
    // at the path must not change.
    if (c.atPath == DbAtPath::Nothing) {
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        EXPECT_EQ(ReadBytes(path), "");
    } else {
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), typeBefore);
    }
    if (c.atPath == DbAtPath::File) {
        EXPECT_EQ(ReadBytes(path), std::string(c.size, 'x'));
    }

    // Armed again so that the open meets the same fault as the count did; the two results are
    // compared down to the description.
    if (c.atPath == DbAtPath::ReadFault)
        FailReadForTesting(EIO);
    DbFile file;
    IoResult opened = OpenDbFile(DbFilePath(m_data), &file);
    EXPECT_EQ(counted.code, opened.code);
    EXPECT_EQ(counted.description, opened.description);
    EXPECT_EQ(count, file.count);
}

// Partial records are rounded down: 3 * 70 + 69 = 279 bytes still count as 3. The large case adds
// one stray byte to 9940000, so the count is also checked on a file of many records.
INSTANTIATE_TEST_SUITE_P(Kinds, CountDbRecordsTest,
    ::testing::Values(CountCase {"Empty", DbAtPath::File, 0, 0, 0},
        CountCase {"OneRecord", DbAtPath::File, kDbRecordSize, 0, 1},
        CountCase {"PartialRecordOnly", DbAtPath::File, kDbRecordSize - 1, 0, 0},
        CountCase {"PartialLastRecord", DbAtPath::File, 3 * kDbRecordSize + 69, 0, 3},
        CountCase {"LargeFamily", DbAtPath::File, 142000 * kDbRecordSize + 1, 0, 142000},
        CountCase {"MissingIsCreatedEmpty", DbAtPath::Nothing, 0, 0, 0},
        CountCase {"MissingDataFolder", DbAtPath::NoDataFolder, 0, 76, 0},
        CountCase {"Fifo", DbAtPath::Fifo, 0, 75, 0},
        CountCase {"Folder", DbAtPath::Folder, 0, 75, 0},
        CountCase {"ReadError", DbAtPath::ReadFault, 2 * kDbRecordSize, 57, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace memoran
