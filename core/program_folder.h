#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace memoran {

// The folder of the executable, ending with "/"; MEMORAKU_HOME overrides it.
// DataCabinet/, 顔写真書庫/, the manual and MyFileDir.csv live there.
std::string ProgramFolder();
// ProgramFolder() + "DataCabinet/".
std::string DataFolder();
// ProgramFolder() + "顔写真書庫/".
std::string PhotoFolderPath();

// The program folder for a MEMORAKU_HOME value (null or empty: none) and the
// executable's path: an absolute folder ending with "/". A relative home is
// taken from `workingFolder`.
std::string ResolveProgramFolder(
    const char* home, std::string_view executablePath, std::string_view workingFolder);

} // namespace memoran
