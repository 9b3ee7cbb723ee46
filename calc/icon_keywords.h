#pragma once

#include <string_view>

namespace memoran {

// The icon whose keyword group first has a keyword occurring in the text
// (groups in icon order, exact comparison), 0 when none does.
int LookUpKeywordIcon(std::string_view text);

} // namespace memoran
