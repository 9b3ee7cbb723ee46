/*
 * Checks two text helpers against tables of cases: one cuts text to a number of stored bytes
 * without splitting a character, the other lists the characters that cannot be stored. Each row
 * gives an input and the exact result expected, so a new edge case needs only a new row.
 */
#include "store/field_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace memoran;

namespace {

struct FitCase
{
    const char* name;
    const char* text;
    // Room in stored bytes, not characters or UTF-8 bytes: a full-width character takes two, so
    // "花子" uses 4 of 20.
    std::size_t width;
    const char* kept;
};

class FitToFieldWidthTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FitToFieldWidthTest, KeepsWholeCharactersThatFit)
{
    EXPECT_EQ(FitToFieldWidth(GetParam().text, GetParam().width), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Texts, FitToFieldWidthTest,
    ::testing::Values(FitCase {"short", "花子", 20, "花子"},
        // Ten full-width characters are 20 bytes; the eleventh does not fit.
        FitCase {"eleven_full_width", "一二三四五六七八九十百", 20, "一二三四五六七八九十"},
        FitCase {"ascii", "abcdefghijklmnopqrstuvwxyz", 20, "abcdefghijklmnopqrst"},
        // A two-byte character is not split at the last byte.
        FitCase {"odd_room", "a一二三四五六七八九十", 20, "a一二三四五六七八九"},
        // Half-width katakana are one byte each.
        FitCase {"half_width_kana", "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆ", 20, "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ"},
        FitCase {"empty", "", 20, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnstorableCase
{
    const char* name;
    const char* text;
    // Each such character once, in order of first appearance: 😀𠮷😀 gives 😀𠮷. Empty when everything
    // can be stored.
    const char* found;
};

class UnstorableCharactersTest : public ::testing::TestWithParam<UnstorableCase>
{
};

TEST_P(UnstorableCharactersTest, NamesEachOnce)
{
    EXPECT_EQ(UnstorableCharacters(GetParam().text), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnstorableCharactersTest,
    ::testing::Values(UnstorableCase {"storable", "髙橋～①ｱ", ""},
        UnstorableCase {"surrogate_kanji", "𠮷田", "𠮷"},
        UnstorableCase {"emoji_twice", "😀a😀", "😀"}, UnstorableCase {"two_kinds", "😀𠮷😀", "😀𠮷"},
        UnstorableCase {"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
