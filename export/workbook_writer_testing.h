#pragma once

#include <string>

namespace memoran {

// The next workbook loads libgsf from `soname` (empty: the real one); a
// missing one shows what the user sees when libgsf cannot be loaded.
void UseGsfLibraryForTesting(std::string soname);

} // namespace memoran
