// Any bytes as "記念日マスタ.dat": the registration table and its lists load
// or refuse, a clean load saves back to the same texts, and the occasions of
// what loaded can be generated.
#include "fuzz/fuzz_support.h"

#include "calc/anniversary_generation.h"
#include "calc/table_columns.h"
#include "store/master_file.h"

#include <array>
#include <vector>

using namespace memoran;

namespace {

constexpr std::array<int, 5> kSavedColumns = {
    kMasterColCategory, kMasterColName, kMasterColDate, kMasterColFrequency, kMasterColIconNumber};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzFolder::Get();
    const std::string path = MasterFilePath(fuzz::FuzzFolder::Data());
    fuzz::FuzzFolder::WriteFile(path, data, size);

    MasterData master;
    const IoResult loaded = LoadMasterTable(MasterFilePath(fuzz::FuzzFolder::Data()), &master);
    const int count = int(size / kMasterRecordSize);
    RegistrationLists lists;
    const IoResult listed = FillRegistrationLists(MasterFilePath(fuzz::FuzzFolder::Data()), &lists);
    FUZZ_CHECK(listed.ok() == loaded.ok());
    if (!loaded.ok()) {
        // Nothing of it reached the table, and nothing may be saved over it.
        FUZZ_CHECK(master.unreadable);
        FUZZ_CHECK(!SaveMasterFile(MasterFilePath(fuzz::FuzzFolder::Data()), &master).ok());
        FUZZ_CHECK(fuzz::FuzzFolder::ReadFile(path) == fuzz::AsText(data, size));
        return 0;
    }
    FUZZ_CHECK(!master.unreadable);
    FUZZ_CHECK(master.count == count);
    FUZZ_CHECK(master.table.Rows() == count + 5 + 1);
    // Loading only reads.
    FUZZ_CHECK(fuzz::FuzzFolder::ReadFile(path) == fuzz::AsText(data, size));

    Grid generated;
    GenerateAnniversaries(master.table, &generated);

    // Rows with a category are what a save keeps; they read back as they were.
    std::vector<std::vector<std::string>> kept;
    std::vector<int> keptRows;
    for (int r = 1; r <= count; ++r) {
        if (master.table.Text(r, kMasterColCategory).empty())
            continue;
        std::vector<std::string> texts;
        for (int c : kSavedColumns)
            texts.emplace_back(master.table.Text(r, c));
        kept.push_back(std::move(texts));
        keptRows.push_back(r);
    }
    FUZZ_CHECK(SaveMasterFile(MasterFilePath(fuzz::FuzzFolder::Data()), &master).ok());
    MasterData reread;
    FUZZ_CHECK(LoadMasterTable(MasterFilePath(fuzz::FuzzFolder::Data()), &reread).ok());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        for (std::size_t c = 0; c < kSavedColumns.size(); ++c)
            FUZZ_CHECK(reread.table.Text(keptRows[i], kSavedColumns[c]) == kept[i][c]);
    }
    return 0;
}
