#include "store/master_file.h"

#include "support/store_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace memoran {
namespace {

using test::Tables;

// A master cut short inside its first record holds bytes but no record: it
// must not read as the empty file of a first start, which the sample replaces.
class ShortMasterTest : public test::StoreTablesTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ShortMasterTest, IsAFailureAndIsNeverSavedOver)
{
    const std::string bytes(std::size_t(GetParam()), 'x');
    WriteBytes(MasterFilePath(m_data), bytes);

    MasterFile file;
    const IoResult opened = OpenMasterFile(MasterFilePath(m_data), &file);
    EXPECT_FALSE(opened.ok());
    EXPECT_NE(opened.description.find(kMasterFileName), std::string::npos) << opened.description;
    EXPECT_NE(opened.description.find(std::to_string(GetParam()) + " バイト"), std::string::npos)
        << opened.description;
    EXPECT_EQ(file.count, 0);

    EXPECT_FALSE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_TRUE(Tables().master.unreadable);
    Tables().master.table.SetText(1, kMasterColCategory, "誕生日");
    EXPECT_FALSE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_EQ(ReadBytes(MasterFilePath(m_data)), bytes);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortMasterTest, ::testing::Values(1, 40, 71));

TEST_F(ShortMasterTest, AnEmptyFileAndOneWholeRecordStillRead)
{
    WriteBytes(MasterFilePath(m_data), "");
    MasterFile file;
    EXPECT_TRUE(OpenMasterFile(MasterFilePath(m_data), &file).ok());
    EXPECT_EQ(file.count, 0);

    WriteBytes(MasterFilePath(m_data), std::string(72, ' '));
    EXPECT_TRUE(OpenMasterFile(MasterFilePath(m_data), &file).ok());
    EXPECT_EQ(file.count, 1);
}

} // namespace
} // namespace memoran
