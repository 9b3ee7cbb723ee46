/*
 * Checks which icon number LookUpKeywordIcon gives for a text that holds a keyword, be it the
 * whole text or a part. Keywords are in groups, and the order of the groups decides when several
 * match; no match gives 0.
 */
#include "calc/icon_keywords.h"

#include <gtest/gtest.h>

#include <string>

using namespace memoran;

namespace {

struct KeywordCase
{
    const char* name;
    const char* text;
    int icon;
};

class KeywordIconTest : public ::testing::TestWithParam<KeywordCase>
{
};

TEST_P(KeywordIconTest, EarliestGroupWins)
{
    EXPECT_EQ(LookUpKeywordIcon(GetParam().text), GetParam().icon);
}

// 食事と結婚 gives 2 although 食事 stands first in the text, so position does not count. Kana are matched
// as written: ネコ gives 9 but ねこ 0, and half-width ｺﾞﾙﾌ finds nothing.
INSTANTIATE_TEST_SUITE_P(Texts, KeywordIconTest,
    ::testing::Values(KeywordCase {"birthday", "誕生日", 1}, KeywordCase {"wedding", "結婚", 2},
        KeywordCase {"memorial_in_text", "祖父の三回忌", 3}, KeywordCase {"death_day", "命日", 5},
        KeywordCase {"surgery", "手術", 4}, KeywordCase {"payment_with_tail", "支払い", 20},
        KeywordCase {"travel", "旅行", 8}, KeywordCase {"hobby_none", "趣味", 0},
        KeywordCase {"hiragana_cat_none", "ねこ", 0}, KeywordCase {"katakana_cat", "ネコ", 9},
        KeywordCase {"hiragana_dog", "いぬ", 10},
        KeywordCase {"last_group_last_keyword", "借入", 20},
        KeywordCase {"earlier_group_wins", "誕生日会の食事", 1},
        KeywordCase {"later_keyword_earlier_group", "食事と結婚", 2}, KeywordCase {"empty", "", 0},
        KeywordCase {"half_width_differs", "ｺﾞﾙﾌ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
