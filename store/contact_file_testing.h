#pragma once

#include <string>

namespace memoran {

// The next contacts file loads Evolution's vCard library from `soname`
// (empty: the real one); a missing one shows what the user sees when it
// cannot be loaded.
void UseVCardLibraryForTesting(std::string soname);

} // namespace memoran
