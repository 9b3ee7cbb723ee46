#pragma once

#include <string>

namespace memoran {

// The next PDF loads pango's cairo part from `soname` (empty: the real one);
// a missing one shows what the user sees when it cannot be loaded.
void UseCairoLibraryForTesting(std::string soname);

} // namespace memoran
