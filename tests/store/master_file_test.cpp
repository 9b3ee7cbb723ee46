/*
 * Exercises the master file, a run of 72-byte records, against the registration grid held in the
 * shared Tables(). The usual path is to shape the grid with SetUpMasterTable, fill rows, save,
 * then inspect the raw bytes on disk or load them back into the same grid. A save also resizes and
 * renumbers the grid, so later steps in a test see the table as the save left it. Other cases
 * force read and write failures, or change the file from outside, to show when a save is refused
 * and when a difference is reported.
 */
#include "store/master_file.h"

#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "core/data_folder.h"
#include "store/anniversary_db.h"
#include "support/store_tables.h"

#include <gtest/gtest.h>

#include <cerrno>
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

// Stands for a row without a category: all 72 bytes are zero, without even the CR LF that ends a
// filled record.
const std::string kZeroRecord(72, '\0');

struct Row
{
    std::string category, name, date, frequency, icon;
};

// Sets five cells and leaves columns 0 and 7, the row number and "Rec", to the save, which is
// checked for filling them.
void FillRow(int r, const Row& row)
{
    Grid& t = Tables().master.table;
    t.SetText(r, kMasterColCategory, row.category);
    t.SetText(r, kMasterColName, row.name);
    t.SetText(r, kMasterColDate, row.date);
    t.SetText(r, kMasterColFrequency, row.frequency);
    t.SetText(r, kMasterColIconNumber, row.icon);
}

// Copies the text of every cell, header included, so a comparison catches a changed cell or row
// count. Heights, pictures and other styles are not captured.
std::vector<std::vector<std::string>> Snapshot(const Grid& t)
{
    std::vector<std::vector<std::string>> cells(std::size_t(t.Rows()));
    for (int r = 0; r < t.Rows(); ++r)
        for (int c = 0; c < t.Cols(); ++c)
            cells[std::size_t(r)].emplace_back(t.Text(r, c));
    return cells;
}

// Skips the icon number, because a gap row loads with "0" there and still counts as blank.
bool RowBlank(const Grid& t, int r)
{
    for (int c = kMasterColCategory; c <= kMasterColFrequency; ++c)
        if (!t.Text(r, c).empty())
            return false;
    return true;
}

class MasterFileTest : public test::StoreTablesTest
{
};

TEST_F(MasterFileTest, SetUpGivesTheRegistrationTableItsShape)
{
    SetUpMasterTable(&Tables().master.table);
    const Grid& t = Tables().master.table;
    // One header row and 200 rows to type into.
    EXPECT_EQ(t.Rows(), 201);
    EXPECT_EQ(t.Cols(), 8);
    EXPECT_EQ(t.FixedRows(), 1);
    EXPECT_EQ(t.Text(0, 1), "記念日区分");
    EXPECT_EQ(t.Text(0, 6), "アイコン番号");
    EXPECT_EQ(t.Text(0, 7), "Rec");
    // Column 5 carries the icon's picture; the number behind it sits in hidden column 6.
    EXPECT_FALSE(t.ColHidden(5));
    EXPECT_TRUE(t.ColHidden(6));
    EXPECT_TRUE(t.ColHidden(7));
    EXPECT_EQ(t.ColFormat(3), "yyyy/mm/dd");
    EXPECT_EQ(t.RowHeight(0), 300);
    EXPECT_EQ(t.RowHeight(1), 1000);
    EXPECT_EQ(t.RowHeight(200), 1000);
    EXPECT_EQ(t.Style(0, 4).align, Align::Center);
    EXPECT_EQ(t.ColAlign(4), Align::Center);
    EXPECT_EQ(t.ColAlign(0), Align::Right);
    EXPECT_EQ(t.Style(200, 5).pictureAlign, Align::Center);
    EXPECT_EQ(t.Style(200, 5).fore, Rgb(250, 250, 250));
}

TEST_F(MasterFileTest, MissingFileIsCreatedEmptyWithItsFolder)
{
    MasterFile file;
    // A stale count, so the 0 expected below can only come from the open call.
    file.count = 7;
    IoResult result = OpenMasterFile(MasterFilePath(m_data), &file);
    ASSERT_TRUE(result.ok()) << result.description;
    EXPECT_EQ(file.count, 0);
    ASSERT_TRUE(Exists(MasterFilePath(m_data)));
    EXPECT_EQ(ReadBytes(MasterFilePath(m_data)), "");
}

// Rows 1..3 with an empty category in row 2: a 216-byte file whose record 2 is
// zero bytes, and the same rows back after loading.
TEST_F(MasterFileTest, GapRowSavesAsZeroRecordAndLoadsAsEmptyRow)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"誕生日", "Taro", "2008/01/01", "自動計算", "1"});
    // The empty category alone makes this row a gap: its name, date, frequency and icon are filled
    // in, yet none of them reaches the file.
    FillRow(2, {"", "left over", "2001/01/01", "毎年", "3"});
    FillRow(3, {"結婚", "Hanako", "1990/06/15", "毎年", "300"});

    IoResult result = SaveMasterFile(MasterFilePath(m_data), &Tables().master);
    ASSERT_TRUE(result.ok()) << result.description;

    // Category and name take 20 bytes each, date and frequency 12 each, padded with spaces. The
    // 16-bit icon number follows at offset 64, the 32-bit record number at 66 and CR LF at 70.
    // "誕生日" is 6 bytes, hence 14 spaces.
    const std::string record1 = Bytes({0x92, 0x61, 0x90, 0xB6, 0x93, 0xFA}) + Spaces(14) + "Taro"
        + Spaces(16) + "2008/01/01" + Spaces(2)
        + Bytes({0x8E, 0xA9, 0x93, 0xAE, 0x8C, 0x76, 0x8E, 0x5A}) + Spaces(4)
        + Bytes({0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0D, 0x0A});
    // Icon 300 is 0x012C, stored as 2C 01. The record number is 3, not 2, because the gap keeps
    // its place.
    const std::string record3 = Bytes({0x8C, 0x8B, 0x8D, 0xA5}) + Spaces(16) + "Hanako" + Spaces(14)
        + "1990/06/15" + Spaces(2) + Bytes({0x96, 0x88, 0x94, 0x4E}) + Spaces(8)
        + Bytes({0x2C, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0D, 0x0A});
    ASSERT_EQ(record1.size(), 72u);
    ASSERT_EQ(record3.size(), 72u);
    const std::string file = ReadBytes(MasterFilePath(m_data));
    EXPECT_EQ(Hex(file), Hex(record1 + kZeroRecord + record3));

    // A reference to the shared grid, so the checks after the load below see the reloaded rows.
    const Grid& t = Tables().master.table;
    EXPECT_EQ(Tables().master.count, 3);
    // Header, three records and five spare rows: the save shrinks the grid from 201 rows to 9.
    EXPECT_EQ(t.Rows(), 1 + 3 + 5);
    EXPECT_EQ(t.Text(1, 0), "1");
    EXPECT_EQ(t.Text(3, 0), "3");
    EXPECT_EQ(t.Text(3, 7), "3");
    for (int r = 1; r < t.Rows(); ++r)
        EXPECT_EQ(t.RowHeight(r), 1000) << r;
    EXPECT_EQ(t.RowHeight(0), 300);

    ASSERT_TRUE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_EQ(t.Rows(), 9);
    EXPECT_EQ(t.Text(1, 1), "誕生日");
    EXPECT_EQ(t.Text(1, 2), "Taro");
    EXPECT_EQ(t.Text(1, 3), "2008/01/01");
    EXPECT_EQ(t.Text(1, 4), "自動計算");
    EXPECT_EQ(t.Text(1, 6), "1");
    EXPECT_EQ(t.Style(1, 5).picture, 1);
    EXPECT_TRUE(RowBlank(t, 2));
    // The zero bytes read back as icon 0. The gap also keeps its row number, which tells it apart
    // from the spare rows, where column 0 is empty.
    EXPECT_EQ(t.Text(2, 6), "0");
    EXPECT_EQ(t.Text(2, 0), "2");
    EXPECT_EQ(t.Text(3, 2), "Hanako");
    EXPECT_EQ(t.Text(3, 6), "300");
    EXPECT_EQ(t.Style(3, 5).picture, 0) << "300 is no palette icon";
    for (int r = 4; r <= 8; ++r)
        EXPECT_TRUE(RowBlank(t, r) && t.Text(r, 0).empty()) << r;
    EXPECT_EQ(t.Style(8, 5).pictureAlign, Align::Center);
}

TEST_F(MasterFileTest, EmptyTableWritesEmptyFile)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"誕生日", "Taro", "2008/01/01", "自動計算", "1"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    // Clearing the only category leaves nothing to store, so the file shrinks from 72 bytes to
    // none and the grid to the header and five spare rows.
    FillRow(1, {"", "", "", "", ""});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_EQ(ReadBytes(MasterFilePath(m_data)), "");
    EXPECT_EQ(Tables().master.count, 0);
    EXPECT_EQ(Tables().master.table.Rows(), 6);
}

TEST_F(MasterFileTest, RecordNumbersAreLittleEndianAndFollowTheRow)
{
    SetUpMasterTable(&Tables().master.table);
    // The set-up table ends at row 200, so it is grown before row 258 is filled.
    Tables().master.table.SetRows(300);
    FillRow(258, {"毎年", "Far", "2000/02/29", "毎年", "2"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    const std::string file = ReadBytes(MasterFilePath(m_data));
    ASSERT_EQ(file.size(), 258u * 72u);
    for (std::size_t i = 0; i < 257u * 72u; ++i)
        ASSERT_EQ(file[i], '\0') << i;
    const std::string last = file.substr(257u * 72u);
    // After the icon's 02 00 comes 258, which is 0x0102 and so reads 02 01 00 00. A row above 255
    // shows that more than the lowest byte is written.
    EXPECT_EQ(Hex(last.substr(64)), Hex(Bytes({0x02, 0x00, 0x02, 0x01, 0x00, 0x00, 0x0D, 0x0A})));
    EXPECT_EQ(Tables().master.table.Rows(), 258 + 6);
    EXPECT_EQ(Tables().master.table.Text(258, 0), "258");
}

// A cell's text and the two bytes expected for it at offset 64, low byte first.
struct IconCase
{
    const char* text;
    int low;
    int high;
};

// GoogleTest finds this overload through the argument's namespace. The quotes keep the empty cell
// visible in a failure message.
void PrintTo(const IconCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class MasterIconTest : public MasterFileTest, public ::testing::WithParamInterface<IconCase>
{
};

TEST_P(MasterIconTest, IconNumberIsTheCellsValueAsInt16)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"誕生日", "Taro", "2008/01/01", "自動計算", GetParam().text});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    const std::string file = ReadBytes(MasterFilePath(m_data));
    ASSERT_EQ(file.size(), 72u);
    EXPECT_EQ(Hex(file.substr(64, 2)), Hex(Bytes({GetParam().low, GetParam().high})));
}

// A leading number counts and the rest is dropped: "7x" gives 7, "2.5" gives 2, and "abc" gives 0.
// 40000 is above 32767, the largest signed 16-bit value, and is stored as 0 instead of wrapping to
// a negative number.
INSTANTIATE_TEST_SUITE_P(Cells, MasterIconTest,
    ::testing::Values(IconCase {"1", 0x01, 0x00}, IconCase {"20", 0x14, 0x00},
        IconCase {"-1", 0xFF, 0xFF}, IconCase {"300", 0x2C, 0x01}, IconCase {"", 0x00, 0x00},
        IconCase {"abc", 0x00, 0x00}, IconCase {"7x", 0x07, 0x00}, IconCase {"2.5", 0x02, 0x00},
        IconCase {"40000", 0x00, 0x00}));

struct CutCase
{
    const char* typed;
    const char* stored;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.typed;
}

class MasterCutTest : public MasterFileTest, public ::testing::WithParamInterface<CutCase>
{
};

TEST_P(MasterCutTest, LongNameIsCutAtACharacterBoundary)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"誕生日", GetParam().typed, "2008/01/01", "自動計算", "1"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    const std::string file = ReadBytes(MasterFilePath(m_data));
    ASSERT_EQ(file.size(), 72u);
    // The date starts at offset 40, right behind the name's 20 bytes, so a name that ran over
    // would show here first.
    EXPECT_EQ(file.substr(40, 10), "2008/01/01") << "the name must not spill over";
    ASSERT_TRUE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_EQ(Tables().master.table.Text(1, 2), GetParam().stored);
}

// Ten kana fill the 20 bytes exactly. "A" and ten kana need 21, so the last kana goes as a whole
// and 19 bytes remain; the padding space does not come back on loading. Of 22 letters the last two
// are lost.
INSTANTIATE_TEST_SUITE_P(Names, MasterCutTest,
    ::testing::Values(CutCase {"あいうえおかきくけこ", "あいうえおかきくけこ"},
        CutCase {"あいうえおかきくけこさし", "あいうえおかきくけこ"},
        CutCase {"Aあいうえおかきくけこ", "Aあいうえおかきくけ"},
        CutCase {"ABCDEFGHIJKLMNOPQRSTUV", "ABCDEFGHIJKLMNOPQRST"}));

TEST_F(MasterFileTest, PartialLastRecordIsNotCounted)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"誕生日", "Taro", "2008/01/01", "自動計算", "1"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    // 72 + 28 gives 100 bytes, and 100 / 72 is one whole record. The tail stays in the bytes read
    // but adds nothing to the count.
    WriteBytes(MasterFilePath(m_data), ReadBytes(MasterFilePath(m_data)) + std::string(28, 'x'));

    MasterFile file;
    ASSERT_TRUE(OpenMasterFile(MasterFilePath(m_data), &file).ok());
    EXPECT_EQ(file.bytes.size(), 100u);
    EXPECT_EQ(file.count, 1);
    EXPECT_EQ(Tables().master.count, 1);
    // Starts as true so that false must come from the call. Record numbers begin at 1, which makes
    // 2 the first one past the end.
    bool ok = true;
    EXPECT_EQ(ReadMasterRecord(file, 2, &ok).name, "");
    EXPECT_FALSE(ok);

    ASSERT_TRUE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_EQ(Tables().master.table.Rows(), 7);
    EXPECT_EQ(Tables().master.table.Text(1, 2), "Taro");
}

TEST_F(MasterFileTest, ReadMasterRecordTrimsAndReadsIntegers)
{
    // Outer spaces are trimmed and inner ones kept; the name ends at its zero byte, so "junk" is
    // lost; the date is not reformatted. FE FF is -2 as a signed 16-bit value, and 10 27 00 00 is
    // 0x2710, or 10000. That number is returned as stored, although this is record 1.
    std::string record = std::string(" Sp ace ") + Spaces(12) + "Name" + '\0' + "junk" + Spaces(11)
        + "2020/2/3" + Spaces(4) + Bytes({0x92, 0x50, 0x93, 0xC6}) + Spaces(8)
        + Bytes({0xFE, 0xFF, 0x10, 0x27, 0x00, 0x00, 0x0D, 0x0A});
    ASSERT_EQ(record.size(), 72u);
    WriteBytes(MasterFilePath(m_data), record);
    MasterFile file;
    ASSERT_TRUE(OpenMasterFile(MasterFilePath(m_data), &file).ok());
    bool ok = false;
    MasterRecord read = ReadMasterRecord(file, 1, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read.category, "Sp ace");
    EXPECT_EQ(read.name, "Name");
    EXPECT_EQ(read.date, "2020/2/3");
    EXPECT_EQ(read.frequency, "単独");
    EXPECT_EQ(read.iconNumber, -2);
    EXPECT_EQ(read.recordNumber, 10000);
}

struct WriteFault
{
    const char* name;
    // Called inside the test body. The parameters are built before the tests run, so arming a
    // fault at that point could hit an unrelated write.
    std::function<void()> arm;
    int code;
};

void PrintTo(const WriteFault& f, std::ostream* os)
{
    *os << f.name;
}

class MasterWriteFaultTest : public MasterFileTest, public ::testing::WithParamInterface<WriteFault>
{
};

TEST_P(MasterWriteFaultTest, FailedWriteLeavesFileAndTableAsTheyWere)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"誕生日", "Taro", "2008/01/01", "自動計算", "1"});
    FillRow(2, {"結婚", "Hanako", "1990/06/15", "自動計算", "2"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    const std::string before = ReadBytes(MasterFilePath(m_data));

    Grid& t = Tables().master.table;
    FillRow(1, {"誕生日", "Changed", "2008/01/01", "自動計算", "1"});
    // Row 4 is one of the spare rows and turns row 3 into a gap. A save that went through would
    // write four records and raise the count from 2 to 4.
    FillRow(4, {"逝去", "Jiro", "2010/03/03", "自動計算", "3"});
    // Taken after the edits: a failed save must keep the text typed so far, not return the table
    // to what is on disk.
    const auto cells = Snapshot(t);

    GetParam().arm();
    IoResult result = SaveMasterFile(MasterFilePath(m_data), &Tables().master);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.code, GetParam().code);
    EXPECT_EQ(Hex(ReadBytes(MasterFilePath(m_data))), Hex(before));
    EXPECT_EQ(Snapshot(t), cells);
    EXPECT_EQ(Tables().master.count, 2);
    // Compares the whole folder listing, so a temporary file left behind by the failed save would
    // show up as a second entry.
    EXPECT_EQ(DataFolderEntries(), std::vector<std::string> {kMasterFileName});

    // The fault is spent by now, and the same edits go through without being typed again: 4
    // records of 72 bytes, then 4 + 6 grid rows.
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_EQ(ReadBytes(MasterFilePath(m_data)).size(), 4u * 72u);
    EXPECT_EQ(t.Text(4, 0), "4");
    EXPECT_EQ(t.Rows(), 4 + 6);
}

// The system error decides the code: EIO comes back as 57, ENOSPC as 61 and EACCES as 70. The
// rename case fails at the step that would put the new file in place of the old one.
INSTANTIATE_TEST_SUITE_P(Faults, MasterWriteFaultTest,
    ::testing::Values(WriteFault {"WriteAtStart", [] { FailWriteForTesting(0, EIO); }, 57},
        WriteFault {"WriteInMiddle", [] { FailWriteForTesting(100, ENOSPC); }, 61},
        WriteFault {"Rename", [] { FailRenameForTesting(EACCES); }, 70}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnreadableCase
{
    const char* name;
    bool badBytes; // otherwise the read itself fails
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class MasterUnreadableTest : public MasterFileTest,
                             public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(MasterUnreadableTest, UnreadableMasterIsReportedAndNeverWrittenOver)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"誕生日", "Taro", "2008/01/01", "自動計算", "1"});
    FillRow(2, {"結婚", "Hanako", "1990/06/15", "自動計算", "2"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    std::string bytes = ReadBytes(MasterFilePath(m_data));
    if (GetParam().badBytes) {
        // 0xFF is no code page 932 byte; it stands in record 2's name field.
        bytes[72 + 20 + 2] = '\xFF';
        WriteBytes(MasterFilePath(m_data), bytes);
    } else {
        FailReadForTesting(EIO);
    }
    // Gives the database known contents, so the refusal below can be seen to leave an existing
    // file alone instead of emptying it.
    WriteBytes(DbFilePath(m_data), "old database");

    IoResult result = LoadMasterTable(MasterFilePath(m_data), &Tables().master);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.description.empty());
    // A decoding error names the record it stands in, here the second. A failed read has no record
    // to name and is recognised by its code.
    if (GetParam().badBytes)
        EXPECT_NE(result.description.find("2 件目"), std::string::npos) << result.description;
    else
        EXPECT_EQ(result.code, 57);
    EXPECT_TRUE(Tables().master.unreadable);
    Grid& t = Tables().master.table;
    // One bad record empties the whole table, readable record 1 included, down to the header and
    // five spare rows.
    EXPECT_EQ(t.Rows(), 6);
    for (int r = 1; r < t.Rows(); ++r)
        EXPECT_TRUE(RowBlank(t, r)) << r;

    // Gives the table a row worth saving, so the refusals below are not just the result of an
    // empty table.
    FillRow(1, {"誕生日", "New", "2020/01/01", "自動計算", "1"});
    EXPECT_FALSE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_FALSE(WriteAnniversaryDb(DbFilePath(m_data), Tables().master, &Tables().db).ok());
    EXPECT_EQ(Hex(ReadBytes(MasterFilePath(m_data))), Hex(bytes));
    EXPECT_EQ(ReadBytes(DbFilePath(m_data)), "old database");
}

INSTANTIATE_TEST_SUITE_P(Causes, MasterUnreadableTest,
    ::testing::Values(
        UnreadableCase {"UndecodableName", true}, UnreadableCase {"ReadError", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MasterFileTest, CleanLoadAfterAFailedReadAllowsSavingAgain)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"誕生日", "Taro", "2008/01/01", "自動計算", "1"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    FailReadForTesting(EIO);
    EXPECT_FALSE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_TRUE(Tables().master.unreadable);

    ASSERT_TRUE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    // A successful load clears the flag, and with it the refusal to save.
    EXPECT_FALSE(Tables().master.unreadable);
    EXPECT_EQ(Tables().master.table.Text(1, 2), "Taro");
    EXPECT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
}

TEST_F(MasterFileTest, RegistrationListsHoldEachNameOnceSorted)
{
    SetUpMasterTable(&Tables().master.table);
    // Row 2 is left out on purpose: it becomes a zero record, and no empty name may appear in the
    // lists.
    FillRow(1, {"誕生日", "Suzuki", "2008/01/01", "自動計算", "1"});
    FillRow(3, {"誕生日", "山田", "2008/01/01", "自動計算", "1"});
    FillRow(4, {"結婚", "Suzuki", "2008/01/01", "自動計算", "1"});
    FillRow(5, {"誕生日", "Abe", "2008/01/01", "自動計算", "1"});
    FillRow(6, {"逝去", "Suzuki", "2008/01/01", "自動計算", "1"});
    FillRow(7, {"誕生日", "abe", "2008/01/01", "自動計算", "1"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    // The table is not what the lists come from.
    FillRow(8, {"誕生日", "OnlyInTable", "2008/01/01", "自動計算", "1"});

    RegistrationLists lists;
    ASSERT_TRUE(FillRegistrationLists(MasterFilePath(m_data), &lists).ok());
    // Capitals sort before small letters and both before kanji. Case matters, so "Abe" and "abe"
    // are two names, while the three "Suzuki" rows give one entry.
    EXPECT_EQ(lists.names, (std::vector<std::string> {"Abe", "Suzuki", "abe", "山田"}));
    // "手入力" closes the list although no record has that category.
    EXPECT_EQ(lists.categories, (std::vector<std::string> {"誕生日", "結婚", "逝去", "手入力"}));
    EXPECT_EQ(lists.selectedCategory, 0);
    EXPECT_EQ(lists.frequencies, (std::vector<std::string> {"自動計算", "毎年", "単独"}));
    // The range 1901 to 2020 does not come from the records, which are all dated 2008.
    ASSERT_EQ(lists.years.size(), 120u);
    EXPECT_EQ(lists.years.front(), "1901");
    EXPECT_EQ(lists.years.back(), "2020");
    ASSERT_EQ(lists.months.size(), 12u);
    EXPECT_EQ(lists.months.front(), "1");
    ASSERT_EQ(lists.days.size(), 31u);
    EXPECT_EQ(lists.days.back(), "31");
}

// A name that another holds between "*" marks is still a name of its own.
TEST_F(MasterFileTest, RegistrationListsCompareNamesWhole)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"誕生日", "山田*花子", "2008/01/01", "自動計算", "1"});
    FillRow(2, {"誕生日", "花子", "2008/01/01", "自動計算", "1"});
    FillRow(3, {"誕生日", "鈴木", "2008/01/01", "自動計算", "1"});
    FillRow(4, {"結婚", "花子", "2008/01/01", "自動計算", "1"});
    FillRow(5, {"誕生日", "*", "2008/01/01", "自動計算", "1"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());

    RegistrationLists lists;
    ASSERT_TRUE(FillRegistrationLists(MasterFilePath(m_data), &lists).ok());
    // The order follows the Unicode values of the first characters: "*" is U+002A, 山 U+5C71, 花
    // U+82B1 and 鈴 U+9234.
    EXPECT_EQ(lists.names, (std::vector<std::string> {"*", "山田*花子", "花子", "鈴木"}));
}

// Another program (a sync client, a second installation) writes the master
// between the load and the save.
TEST_F(MasterFileTest, AMasterRewrittenSinceTheLoadIsNoticed)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"誕生日", "山田太郎", "1980/04/02", "自動計算", "3"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    ASSERT_TRUE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    bool changed = true;
    ASSERT_TRUE(CheckMasterOnDisk(MasterFilePath(m_data), Tables().master, &changed).ok());
    EXPECT_FALSE(changed);

    std::string other = ReadBytes(MasterFilePath(m_data));
    other[20] = 'X'; // the name's first byte
    const std::string replacement = MasterFilePath(m_data) + ".sync";
    WriteBytes(replacement, other);
    // The file swapped in has the same length as the old one, so its size alone would not give the
    // change away.
    ASSERT_EQ(std::rename(replacement.c_str(), MasterFilePath(m_data).c_str()), 0);
    ASSERT_TRUE(CheckMasterOnDisk(MasterFilePath(m_data), Tables().master, &changed).ok());
    // The check only reports. The save below succeeds although the file differs, so a caller that
    // wants to ask the user must run the check before saving.
    EXPECT_TRUE(changed);

    // The program's own save is the version it knows from then on.
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    ASSERT_TRUE(CheckMasterOnDisk(MasterFilePath(m_data), Tables().master, &changed).ok());
    EXPECT_FALSE(changed);
    // Saved over the other version, as the user chose.
    ASSERT_TRUE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_EQ(Tables().master.table.Text(1, kMasterColName), "山田太郎");
}

TEST_F(MasterFileTest, AMasterRemovedOrWrittenBackUnchangedSinceTheLoad)
{
    SetUpMasterTable(&Tables().master.table);
    FillRow(1, {"旅行", "京都", "2024/11/03", "単独", "0"});
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    ASSERT_TRUE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    const std::string bytes = ReadBytes(MasterFilePath(m_data));
    bool changed = false;

    // The same bytes under a new inode and time: nothing would be lost.
    ASSERT_TRUE(RemoveFile(MasterFilePath(m_data)).ok());
    // A missing file is reported through the flag; the check itself still succeeds.
    ASSERT_TRUE(CheckMasterOnDisk(MasterFilePath(m_data), Tables().master, &changed).ok());
    EXPECT_TRUE(changed);
    WriteBytes(MasterFilePath(m_data), bytes);
    ASSERT_TRUE(CheckMasterOnDisk(MasterFilePath(m_data), Tables().master, &changed).ok());
    EXPECT_FALSE(changed);
}

TEST_F(MasterFileTest, NothingToCompareBeforeTheFirstLoad)
{
    WriteBytes(MasterFilePath(m_data), std::string(72, 'A'));
    bool changed = true;
    ASSERT_TRUE(CheckMasterOnDisk(MasterFilePath(m_data), Tables().master, &changed).ok());
    EXPECT_FALSE(changed);
    // An unreadable master is never compared either: it is not saved at all.
    WriteBytes(MasterFilePath(m_data), std::string(10, 'A'));
    // Ten bytes hold no whole record, so this load fails and the table is marked unreadable.
    EXPECT_FALSE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    ASSERT_TRUE(CheckMasterOnDisk(MasterFilePath(m_data), Tables().master, &changed).ok());
    EXPECT_FALSE(changed);
}

} // namespace
} // namespace memoran
