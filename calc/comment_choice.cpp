#include "calc/comment_choice.h"

namespace memoran {

int ChooseCommentNumber(int count, std::mt19937& engine)
{
    if (count < 1)
        return 0;
    // Not engine() % count: the modulo favours the low numbers.
    return std::uniform_int_distribution<int>(1, count)(engine);
}

} // namespace memoran
