#pragma once

#include "calc/registration_keys.h"
#include "core/file_error.h"

#include <string>
#include <vector>

namespace memoran {

class Grid;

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

// The keys of the master file's records as it is on disk now, by record
// (index n - 1 for record n): what a save carries through the table.
std::vector<std::string> KeysOfMasterFile(const std::string& stateFolder);

// After a save of `table` with the keys `keys` (index = row, as CarryKeys
// gives them): the keys recorded beside the hash of the master file now on disk.
IoResult RecordRegistrationKeys(
    const std::string& stateFolder, const Grid& table, const std::vector<std::string>& keys);

} // namespace memoran
