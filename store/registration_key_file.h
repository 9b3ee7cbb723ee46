#pragma once

#include "calc/registration_keys.h"
#include "core/file_error.h"

#include <string>
#include <vector>

namespace memoran {

class Grid;
struct MasterData;

// "registration_keys" in the state folder: the key of each registration of
// the master file, recorded at every save with the hash of the file written.
inline constexpr char kRegistrationKeyFileName[] = "registration_keys";

IoResult ReadRegistrationKeys(const std::string& stateFolder, SavedRegistrationKeys* keys);
IoResult WriteRegistrationKeys(const std::string& stateFolder, const SavedRegistrationKeys& keys);

// The keys (index = row) of `master`, loaded from the master file whose bytes
// are `masterBytes`: KeysForMaster over the saved keys, which go by record
// only when they were saved with these very bytes. A key file that cannot be
// read counts as none.
std::vector<std::string> KeysOfLoadedMaster(
    const std::string& stateFolder, const Grid& master, const std::string& masterBytes);

// The keys of the records of the master version `master`'s table was
// loaded from or last saved as (the file on disk before the first load), by
// record (index n - 1 for record n): what a save carries through the table.
std::vector<std::string> KeysOfMasterRecords(
    const std::string& stateFolder, const std::string& masterPath, const MasterData& master);

// Before SaveMasterFile: the key each row will be saved with (index = row):
// a row keeps the key of the record it was loaded as, a new row gets a new
// one (CarryKeys).
std::vector<std::string> KeysForSave(
    const std::string& stateFolder, const std::string& masterPath, const MasterData& master);

// After SaveMasterFile succeeded: the keys recorded beside the hash of the
// bytes written. Keys that could not be recorded fall back to the content at
// the next read, so a failure here is no failure of the save.
void RecordSavedKeys(
    const std::string& stateFolder, const MasterData& master, const std::vector<std::string>& keys);

} // namespace memoran
