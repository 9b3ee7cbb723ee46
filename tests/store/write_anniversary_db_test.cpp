#include "store/anniversary_db.h"

#include "calc/anniversary_generation.h"
#include "core/dates.h"
#include "core/paths.h"
#include "core/text.h"
#include "store/cp932.h"
#include "store/master_file.h"
#include "support/store_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace memoran {
namespace {

using test::Hex;
using test::StoreTablesTest;
using test::Tables;

struct Registration
{
    const char* category;
    const char* name;
    const char* date;
    const char* frequency;
    const char* icon;
};

// One record of the database file, its texts as they stand in the file.
struct DbRecord
{
    const char* date;
    const char* name;
    const char* label;
    const char* elapsed;
    int icon;
};

// A text field: code page 932, padded with spaces. The table holds what the
// file holds, so nothing here is cut.
std::string Padded(const char* text, std::size_t width)
{
    std::string bytes = EncodeCp932(text);
    EXPECT_LE(bytes.size(), width) << text;
    bytes.resize(width, ' ');
    return bytes;
}

std::string LittleEndian(std::uint32_t value, int size)
{
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The 70-byte layout: date 12, name 20, label 20, elapsed years 12, icon
// int16, sequence int32 (record number - 1).
std::string RecordBytes(const DbRecord& r, int sequence)
{
    return Padded(r.date, 12) + Padded(r.name, 20) + Padded(r.label, 20) + Padded(r.elapsed, 12)
        + LittleEndian(std::uint16_t(std::int16_t(r.icon)), 2)
        + LittleEndian(std::uint32_t(sequence), 4);
}

class WriteAnniversaryDbTest : public test::StoreTablesTest
{
};

void SetMaster(const std::vector<Registration>& master)
{
    SetUpMasterTable(&Tables().master.table);
    Grid& table = Tables().master.table;
    if (table.Rows() <= int(master.size()))
        table.SetRows(int(master.size()) + 1);
    for (std::size_t i = 0; i < master.size(); ++i) {
        const int row = int(i) + 1;
        table.SetText(row, kMasterColCategory, master[i].category);
        table.SetText(row, kMasterColName, master[i].name);
        table.SetText(row, kMasterColDate, master[i].date);
        table.SetText(row, kMasterColFrequency, master[i].frequency);
        table.SetText(row, kMasterColIconNumber, master[i].icon);
    }
}

// A master of several kinds of registration, generated and written, against
// the records written out by hand. The move's name fills its field, so a
// narrower name field loses its last character; the wedding's label is cut to
// its field at a character boundary.
TEST_F(WriteAnniversaryDbTest, SeveralRegistrationsMatchTheHandMadeFile)
{
    const std::vector<Registration> master = {
        {"引越し", "田中家と鈴木家の皆様", "2019/7/7", "単独", "8"},
        {"手術", "鈴木", "2018/03/03", "自動計算", "4"}, // no occasions
        {"", "", "", "", ""},
        {"通院", "山田", "2020/02/29", "毎年", "4"},
        {"引越し", "不明", "2019/02/30", "単独", "1"}, // no such date
        {"ブルースターサファイア婚式", "佐藤夫妻", "1950/05/05", "単独", ""},
    };
    // In generation order: registration by registration, each in date order.
    const std::vector<DbRecord> records = {
        {"2019/07/07", "田中家と鈴木家の皆様", "引越し", "0", 8},
        {"2020/02/29", "山田", "通院", "0", 4},
        {"2021/02/28", "山田", "通院", "1", 4},
        {"2022/02/28", "山田", "通院", "2", 4},
        {"2023/02/28", "山田", "通院", "3", 4},
        {"2024/02/29", "山田", "通院", "4", 4},
        {"2025/02/28", "山田", "通院", "5", 4},
        {"2026/02/28", "山田", "通院", "6", 4},
        {"2027/02/28", "山田", "通院", "7", 4},
        {"2028/02/29", "山田", "通院", "8", 4},
        {"2029/02/28", "山田", "通院", "9", 4},
        {"2030/02/28", "山田", "通院", "10", 4},
        {"2031/02/28", "山田", "通院", "11", 4},
        {"2032/02/29", "山田", "通院", "12", 4},
        {"2033/02/28", "山田", "通院", "13", 4},
        {"2034/02/28", "山田", "通院", "14", 4},
        {"2035/02/28", "山田", "通院", "15", 4},
        {"2036/02/29", "山田", "通院", "16", 4},
        {"2037/02/28", "山田", "通院", "17", 4},
        {"2038/02/28", "山田", "通院", "18", 4},
        {"2039/02/28", "山田", "通院", "19", 4},
        {"2040/02/29", "山田", "通院", "20", 4},
        {"2041/02/28", "山田", "通院", "21", 4},
        {"2042/02/28", "山田", "通院", "22", 4},
        {"2043/02/28", "山田", "通院", "23", 4},
        {"2044/02/29", "山田", "通院", "24", 4},
        {"2045/02/28", "山田", "通院", "25", 4},
        {"2046/02/28", "山田", "通院", "26", 4},
        {"2047/02/28", "山田", "通院", "27", 4},
        {"2048/02/29", "山田", "通院", "28", 4},
        {"2049/02/28", "山田", "通院", "29", 4},
        {"2050/02/28", "山田", "通院", "30", 4},
        {"1950/05/05", "佐藤夫妻", "ブルースターサファイ", "0", 0},
    };
    SetMaster(master);

    MakeFolderPath(m_data.cabinet);
    const IoResult result = WriteAnniversaryDb(DbFilePath(m_data), Tables().master, &Tables().db);
    ASSERT_TRUE(result.ok()) << result.code << " " << result.description;

    std::string expected;
    for (std::size_t i = 0; i < records.size(); ++i)
        expected += RecordBytes(records[i], int(i));
    ASSERT_EQ(expected.size(), 33u * 70u);
    const std::string written = ReadBytes(DbFilePath(m_data));
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t record = 0; record < records.size(); ++record)
        EXPECT_EQ(Hex(written.substr(record * 70, 70)), Hex(expected.substr(record * 70, 70)))
            << "record " << record + 1;
    EXPECT_EQ(Tables().db.years.first, 1950);
    EXPECT_EQ(Tables().db.years.last, 2050);
    // The table keeps the whole label; only the file cuts it.
    const Grid& db = Tables().db.table;
    EXPECT_EQ(db.Text(1, kDbColDate), "1950/05/05");
    EXPECT_EQ(db.Text(1, kDbColLabel), "ブルースターサファイア婚式");
    EXPECT_EQ(db.Text(33, kDbColDate), "2050/02/28");
}

// The texts a row of the list shows (date, name, label, elapsed, icon), cut
// to the file's fields as a read gives them back.
std::vector<std::string> CutRowTexts(const Grid& table, int row)
{
    std::vector<std::string> texts;
    for (int c = kDbColDate; c < kDbColCount; ++c) {
        const bool named = c == kDbColName || c == kDbColLabel;
        texts.push_back(named ? DecodeField(EncodeField(table.Text(row, c), 20))
                              : std::string(table.Text(row, c)));
    }
    return texts;
}

// A family large enough for the file to go out in several pieces while it
// is generated, with names and labels that need converting to code page
// 932, that lose characters it lacks, that fill or overflow their fields,
// and a label of one space.
std::vector<Registration> LargeFamily()
{
    static const char* const names[] = {"髙橋①～", "あいうえおかきくけこ", "あいうえおかきくけこさ",
        "aあいうえおかきくけこ", "Ω😀é", "ｱｲｳｴｵ", "", "山田太郎"};
    static const Registration kinds[] = {
        {"誕生日", "", "1950/03/03", "自動計算", "1"},
        {"結婚", "", "1975/11/22", "自動計算", "2"},
        {"逝去", "", "2001/09/09", "自動計算", "3"},
        {" ", "", "2020/05/05", "単独", "4"},
        {"とても長い区分名で二十バイトを超える", "", "1999/12/31", "毎年", "5"},
        {"誕生日", "", "2004/2/29", "自動計算", "6"},
    };
    std::vector<Registration> family;
    for (int i = 0; i < 300; ++i) {
        Registration reg = kinds[std::size_t(i) % std::size(kinds)];
        reg.name = names[std::size_t(i) % std::size(names)];
        family.push_back(reg);
    }
    return family;
}

// Every kind of registration, with base dates and icon numbers in the odd
// forms a master may hold: the file holds, field by field, the generated
// table's texts in generation order, and what the session keeps after the
// write is what a start would read back from it (the table keeps labels
// whole; only the file cuts them).
TEST_F(WriteAnniversaryDbTest, GeneratedBytesAreTheTableTextsAndReadBackTheSame)
{
    const std::vector<Registration> oddForms = {
        {"誕生日", "山田太郎", "1990/1/5", "自動計算", "3"},
        {"誕生日", "鈴木花子", " 2003/04/01 ", "自動計算", "12abc"},
        {"結婚", "佐藤夫妻", "1980/02/29", "自動計算", "2.5"},
        {"逝去", "田中一郎", "2010/12/31", "自動計算", ""},
        {"通院", "高橋", "2020/2/29", "毎年", "-1"},
        {"引越し", "伊藤", "2019/7/7", "単独", "40000"},
        {"誕生日", "遠い人", "9950/06/15", "自動計算", "1"},
    };
    for (const std::vector<Registration>& master : {oddForms, LargeFamily()}) {
        SCOPED_TRACE(master.size());
        SetMaster(master);
        Tables().db.years = YearRange {};

        Grid generated;
        GenerateAnniversaries(Tables().master.table, &generated);
        std::string expected;
        int sequence = 0;
        for (int r = 1; r < generated.Rows(); ++r) {
            if (!IsValidDate(generated.Text(r, kDbColDate)))
                continue; // past year 9999
            expected += EncodeField(generated.Text(r, kDbColDate), 12)
                + EncodeField(generated.Text(r, kDbColName), 20)
                + EncodeField(generated.Text(r, kDbColLabel), 20)
                + EncodeField(generated.Text(r, kDbColElapsed), 12)
                + LittleEndian(std::uint16_t(CellInt16(generated.Text(r, kDbColIconNumber))), 2)
                + LittleEndian(std::uint32_t(sequence++), 4);
        }
        ASSERT_GT(sequence, 600);
        if (master.size() < 100) {
            ASSERT_LT(sequence, generated.Rows() - 1);
        } else {
            // More than three pieces of half a megabyte, and several rounds of
            // the generation.
            ASSERT_GT(sequence, 3 * 524288 / 70);
        }

        MakeFolderPath(m_data.cabinet);
        ASSERT_TRUE(WriteAnniversaryDb(DbFilePath(m_data), Tables().master, &Tables().db).ok());
        const std::string written = ReadBytes(DbFilePath(m_data));
        ASSERT_EQ(written.size(), expected.size());
        for (std::size_t record = 0; record * 70 < expected.size(); ++record)
            ASSERT_EQ(Hex(written.substr(record * 70, 70)), Hex(expected.substr(record * 70, 70)))
                << "record " << record + 1;
        EXPECT_EQ(Tables().db.dbCount, sequence);

        std::vector<std::vector<std::string>> kept;
        for (int r = 1; r < Tables().db.table.Rows(); ++r) {
            if (IsValidDate(Tables().db.table.Text(r, kDbColDate)))
                kept.push_back(CutRowTexts(Tables().db.table, r));
        }
        const YearRange keptYears = Tables().db.years;
        ASSERT_TRUE(LoadAnniversaryDb(DbFilePath(m_data), &Tables().db).ok());
        ASSERT_EQ(Tables().db.table.Rows() - 1, int(kept.size()));
        for (int r = 1; r < Tables().db.table.Rows(); ++r)
            ASSERT_EQ(CutRowTexts(Tables().db.table, r), kept[std::size_t(r - 1)]) << "row " << r;
        EXPECT_EQ(Tables().db.years.first, keptYears.first);
        EXPECT_EQ(Tables().db.years.last, keptYears.last);

        // Written again from the occasions read back, sorted by date: the same
        // records (a read trims the spaces around the odd forms' date).
        if (master.size() >= 100) {
            ASSERT_TRUE(WriteOccasions(DbFilePath(m_data), &Tables().db).ok());
            EXPECT_TRUE(ReadBytes(DbFilePath(m_data)) == written);
        }
    }
}

} // namespace
} // namespace memoran
