#pragma once

#include "calc/records.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"
#include "store/settings_file.h"
#include "support/temp_program_folder.h"

#include <memory>
#include <vector>

namespace memoran::test {

// What the store's operations read and write, as the program's session
// holds it.
struct StoreTables
{
    MasterData master;
    AnniversaryDb db;
    Settings settings;
    std::vector<PhotoEntry> links;
};

// A program folder of its own and fresh tables for each test. Tables() is
// static so that helpers outside the test body reach the running test's.
class StoreTablesTest : public TempProgramFolderTest
{
protected:
    void SetUp() override
    {
        TempProgramFolderTest::SetUp();
        Current() = std::make_unique<StoreTables>();
    }
    void TearDown() override
    {
        Current().reset();
        TempProgramFolderTest::TearDown();
    }

public:
    static StoreTables& Tables() { return *Current(); }

private:
    static std::unique_ptr<StoreTables>& Current()
    {
        static std::unique_ptr<StoreTables> tables;
        return tables;
    }
};

// The running test's tables, for helpers outside a test's body.
inline StoreTables& Tables()
{
    return StoreTablesTest::Tables();
}

} // namespace memoran::test
