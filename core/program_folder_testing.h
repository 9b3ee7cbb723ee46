#pragma once

#include <optional>
#include <string>

namespace memoran {

// Fixes the folder ProgramFolder() returns (normalised like MEMORAKU_HOME);
// nullopt goes back to the environment and the executable.
void SetProgramFolderForTesting(std::optional<std::string> folder);

} // namespace memoran
