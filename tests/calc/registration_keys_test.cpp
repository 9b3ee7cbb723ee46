#include "calc/registration_keys.h"

#include "calc/table_columns.h"
#include "core/grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace memoran {
namespace {

struct Row
{
    std::string category, name, date, frequency;
    std::string record; // the record column: the record the row was loaded as
};

std::unique_ptr<Grid> Table(const std::vector<Row>& rows)
{
    auto table = std::make_unique<Grid>();
    table->Reset(int(rows.size()) + 3, kMasterColCount);
    for (int r = 1; r <= int(rows.size()); ++r) {
        const Row& row = rows[std::size_t(r - 1)];
        table->SetText(r, kMasterColCategory, row.category);
        table->SetText(r, kMasterColName, row.name);
        table->SetText(r, kMasterColDate, row.date);
        table->SetText(r, kMasterColFrequency, row.frequency);
        table->SetText(r, kMasterColRecord, row.record);
    }
    return table;
}

std::string Content(const std::string& category, const std::string& name, const std::string& date,
    const std::string& frequency)
{
    const char s = kKeyFieldSeparator;
    return category + s + name + s + date + s + frequency + s;
}

void ExpectDistinct(const std::vector<std::string>& keys)
{
    std::set<std::string> seen;
    for (const std::string& key : keys) {
        if (!key.empty()) {
            EXPECT_TRUE(seen.insert(key).second) << key;
        }
    }
}

const Row kTaro = {"誕生日", "山田太郎", "2008/12/20", "自動計算", "1"};
const Row kWedding = {"結婚", "山田夫妻", "2000/1/5", "自動計算", "2"};
const Row kGas = {"ガス点検", "東京ガス", "2019/03/10", "毎年", "3"};

// First keys are the content, zero-padded date and all, with the place among
// equals: what the calendar export always made its UIDs from.
TEST(RegistrationKeysTest, FirstKeysAreTheContent)
{
    const auto table = Table({kTaro, kWedding, {}, kTaro});
    const std::vector<std::string> keys = ContentKeys(*table);
    EXPECT_EQ(keys[1], Content("誕生日", "山田太郎", "2008/12/20", "自動計算"));
    EXPECT_EQ(keys[2], Content("結婚", "山田夫妻", "2000/01/05", "自動計算"));
    EXPECT_EQ(keys[3], "");
    EXPECT_EQ(keys[4], keys[1] + "1" + kKeyFieldSeparator);
}

// What the registration screen does to rows, and the key each row leaves with.
struct CarryCase
{
    const char* what;
    std::vector<Row> edited; // the table at the save
    std::vector<int> keyOfRecord; // per edited row: the loaded record whose key it keeps; 0: new
};

class CarryKeysTest : public ::testing::TestWithParam<CarryCase>
{
};

TEST_P(CarryKeysTest, RowsKeepTheirKeysThroughEdits)
{
    // Record 1's key is its first key, as a registration seen for the first time has.
    const std::vector<std::string> loaded
        = {Content("誕生日", "山田太郎", "2008/12/20", "自動計算"), "key-of-2", "key-of-3"};
    const CarryCase& c = GetParam();
    const auto table = Table(c.edited);
    const std::vector<std::string> keys = CarryKeys(*table, loaded);
    ExpectDistinct(keys);
    for (std::size_t i = 0; i < c.edited.size(); ++i) {
        const int row = int(i) + 1;
        if (c.edited[i].category.empty())
            EXPECT_EQ(keys[std::size_t(row)], "") << row;
        else if (c.keyOfRecord[i] > 0)
            EXPECT_EQ(keys[std::size_t(row)], loaded[std::size_t(c.keyOfRecord[i] - 1)]) << row;
        else
            EXPECT_EQ(keys[std::size_t(row)].rfind(RegistrationContent(*table, row), 0), 0u) << row;
    }
}

Row Renamed(Row row, const char* name)
{
    row.name = name;
    return row;
}

Row Redated(Row row, const char* date)
{
    row.date = date;
    return row;
}

Row Fresh(Row row)
{
    row.record.clear();
    return row;
}

INSTANTIATE_TEST_SUITE_P(Edits, CarryKeysTest,
    ::testing::Values(CarryCase {"nothing changed", {kTaro, kWedding, kGas}, {1, 2, 3}},
        CarryCase {"renamed and redated",
            {Renamed(kTaro, "山田太朗"), Redated(kWedding, "2001/1/5"), kGas}, {1, 2, 3}},
        // The rows below a deleted one move up and keep their keys.
        CarryCase {"first deleted", {kWedding, kGas}, {2, 3}},
        // A new row like the old content of a renamed one still gets a key of its own.
        CarryCase {"renamed, its old self added anew",
            {Renamed(kTaro, "別の人"), kWedding, kGas, Fresh(kTaro)}, {1, 2, 3, 0}},
        CarryCase {"emptied in place", {kTaro, {}, kGas}, {1, 0, 3}},
        CarryCase {"record column unreadable",
            {kTaro, {"結婚", "山田夫妻", "2000/1/5", "自動計算", "x"}}, {1, 0}}),
    [](const ::testing::TestParamInfo<CarryCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Saved keys go by record for the very master they were saved with; for a
// master changed outside they follow the content, and a registration
// changed outside starts over.
TEST(RegistrationKeysTest, SavedKeysFollowTheMasterTheyWereSavedWith)
{
    const auto saved = Table({kTaro, kWedding, kGas});
    SavedRegistrationKeys keys;
    keys.masterHash = "h";
    keys.records = KeyRecords(*saved, {"", "key-taro", "key-wedding", "key-gas"});
    ASSERT_EQ(keys.records.size(), 3u);
    EXPECT_EQ(keys.records[1].content, RegistrationContent(*saved, 2));

    const auto same = Table({Renamed(kTaro, "山田太朗"), kWedding, kGas});
    const std::vector<std::string> byRecord = KeysForMaster(*same, keys, true);
    EXPECT_EQ(byRecord[1], "key-taro");
    EXPECT_EQ(byRecord[2], "key-wedding");

    // Another program put a row first and renamed the gas registration.
    const auto outside = Table({{"誕生日", "新人", "2020/01/01", "自動計算", "1"}, kTaro, kWedding,
        Renamed(kGas, "大阪ガス")});
    const std::vector<std::string> byContent = KeysForMaster(*outside, keys, false);
    EXPECT_EQ(byContent[2], "key-taro");
    EXPECT_EQ(byContent[3], "key-wedding");
    EXPECT_EQ(byContent[4], ContentKeys(*outside)[4]);
    EXPECT_EQ(byContent[1], ContentKeys(*outside)[1]);
    ExpectDistinct(byContent);
}

// Two equal registrations keep two keys, also when matched by content.
TEST(RegistrationKeysTest, EqualRegistrationsKeepTheirOwnKeys)
{
    const auto saved = Table({kTaro, kTaro});
    SavedRegistrationKeys keys;
    keys.records = KeyRecords(*saved, {"", "first", "second"});
    const auto moved = Table({kGas, kTaro, kTaro});
    const std::vector<std::string> found = KeysForMaster(*moved, keys, false);
    EXPECT_EQ(found[2], "first");
    EXPECT_EQ(found[3], "second");
}

} // namespace
} // namespace memoran
