#include "store/anniversary_db.h"

#include "core/paths.h"
#include "store/master_file.h"
#include "support/store_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace memoran {
namespace {

using test::StoreTablesTest;

struct Registration
{
    const char* category;
    const char* name;
    const char* date;
    const char* frequency;
    const char* icon;
};

class WriteAnniversaryDbTest : public test::StoreTablesTest
{
};

// A master of several kinds of registration, generated and written, against
// a database file laid out by hand from the record layout.
TEST_F(WriteAnniversaryDbTest, SeveralRegistrationsMatchTheHandMadeFile)
{
    const std::vector<Registration> master = {
        {"引越し", "田中家", "2019/7/7", "単独", "8"},
        {"手術", "鈴木", "2018/03/03", "自動計算", "4"}, // no occasions
        {"", "", "", "", ""},
        {"通院", "山田", "2020/02/29", "毎年", "4"},
        {"引越し", "不明", "2019/02/30", "単独", "1"}, // no such date
        {"ブルースターサファイア婚式", "佐藤夫妻", "1950/05/05", "単独", ""},
    };
    SetUpMasterTable(&Tables().master.table);
    Grid& table = Tables().master.table;
    for (std::size_t i = 0; i < master.size(); ++i) {
        const int row = int(i) + 1;
        table.SetText(row, kMasterColCategory, master[i].category);
        table.SetText(row, kMasterColName, master[i].name);
        table.SetText(row, kMasterColDate, master[i].date);
        table.SetText(row, kMasterColFrequency, master[i].frequency);
        table.SetText(row, kMasterColIconNumber, master[i].icon);
    }

    MakeFolderPath(DataFolder());
    const IoResult result = WriteAnniversaryDb(Tables().master, &Tables().db);
    ASSERT_TRUE(result.ok()) << result.code << " " << result.description;

    const std::string expected
        = ReadBytes(std::string(MEMORAKU_FIXTURES) + "/anniversary_db_several.dat");
    ASSERT_EQ(expected.size(), 33u * 70u);
    const std::string written = ReadBytes(DbFilePath());
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t record = 0; record < expected.size() / 70; ++record)
        EXPECT_EQ(written.substr(record * 70, 70), expected.substr(record * 70, 70))
            << "record " << record + 1;
    EXPECT_EQ(Tables().db.years.first, 1950);
    EXPECT_EQ(Tables().db.years.last, 2050);
    // The table keeps the whole label; only the file cuts it.
    const Grid& db = Tables().db.table;
    EXPECT_EQ(db.Text(1, kDbColDate), "1950/05/05");
    EXPECT_EQ(db.Text(1, kDbColLabel), "ブルースターサファイア婚式");
    EXPECT_EQ(db.Text(33, kDbColDate), "2050/02/28");
}

} // namespace
} // namespace memoran
