/*
 * Draws numbers from ChooseCommentNumber and checks that they lie from 1 to the count and come
 * about equally often. The caller's engine supplies the randomness, so a fixed seed keeps the
 * engine's output the same in every run. Counts of 0 and 1 are covered as the cases with nothing
 * to choose.
 */
#include "calc/comment_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace memoran;

namespace {

TEST(CommentChoiceTest, EveryNumberComesAboutEquallyOften)
{
    constexpr int kCount = 53;
    constexpr int kDraws = kCount * 2000;
    std::mt19937 engine(12345);
    std::vector<int> seen(kCount + 2, 0);
    for (int i = 0; i < kDraws; ++i) {
        const int n = ChooseCommentNumber(kCount, engine);
        // Asserts, not expects: a number out of range must stop the test before it indexes seen
        // below.
        ASSERT_GE(n, 1);
        ASSERT_LE(n, kCount);
        ++seen[std::size_t(n)];
    }
    // Chi-square with 52 degrees of freedom: 100 is beyond the 99.99 %
    // point; "never the last text" or a doubled first one is far above it.
    double chiSquare = 0;
    const double expected = double(kDraws) / kCount;
    for (int n = 1; n <= kCount; ++n)
        chiSquare
            += (seen[std::size_t(n)] - expected) * (seen[std::size_t(n)] - expected) / expected;
    EXPECT_LT(chiSquare, 100.0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[kCount], 0);
}

TEST(CommentChoiceTest, DifferentSeedsChooseDifferently)
{
    std::vector<int> firsts;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 engine(seed);
        firsts.push_back(ChooseCommentNumber(53, engine));
    }
    std::sort(firsts.begin(), firsts.end());
    // unique drops only adjacent repeats, hence the sort; the distance counts the distinct first
    // numbers.
    EXPECT_GT(std::unique(firsts.begin(), firsts.end()) - firsts.begin(), 5);
}

TEST(CommentChoiceTest, NothingToChooseGivesZero)
{
    std::mt19937 engine(1);
    EXPECT_EQ(ChooseCommentNumber(0, engine), 0);
    EXPECT_EQ(ChooseCommentNumber(1, engine), 1);
}

} // namespace
