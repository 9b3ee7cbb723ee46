#pragma once

#include <random>

namespace memoran {

// A comment number from 1 to count, every number equally likely; 0 when
// there is no text to choose.
int ChooseCommentNumber(int count, std::mt19937& engine);

} // namespace memoran
