/*
 * Checks two text conversions by tables of input and expected output: NormalizeInput, which
 * upper-cases and turns full-width forms into half-width ones, and TrimFixedField, which takes the
 * text out of a padded field. Both tables share one case type. A separate test changes ICU's
 * default locale to show that upper-casing does not depend on it.
 */
#include "core/text.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>

namespace memoran {
namespace {

struct TextCase
{
    std::string input;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failing case
// shows its input instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << '"' << c.input << '"';
}

class NormalizeInputTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(NormalizeInputTest, UpperCaseThenHalfWidth)
{
    EXPECT_EQ(NormalizeInput(GetParam().input), GetParam().expected);
}

// The text may grow: ガ becomes ｶ followed by a separate ﾞ, and ß becomes SS.
INSTANTIATE_TEST_SUITE_P(Texts, NormalizeInputTest,
    ::testing::Values(TextCase {"ガス", "ｶﾞｽ"}, TextCase {"２０１５－２０２２", "2015-2022"},
        TextCase {"２０２０／４／１", "2020/4/1"}, TextCase {"abc", "ABC"},
        TextCase {"ａｂｃ", "ABC"}, TextCase {"ＡＢＣ", "ABC"}, TextCase {"ｱ", "ｱ"},
        TextCase {"ｶﾞｽ", "ｶﾞｽ"}, TextCase {"ひらがな漢字", "ひらがな漢字"},
        TextCase {"a　b", "A B"}, TextCase {"パーティー", "ﾊﾟｰﾃｨｰ"},
        TextCase {"ヴァイオリン", "ｳﾞｧｲｵﾘﾝ"}, TextCase {"「テスト」。、・", "｢ﾃｽﾄ｣｡､･"},
        TextCase {"゛゜", "ﾞﾟ"}, TextCase {"誕生日　ｔａｒｏ", "誕生日 TARO"},
        TextCase {"straße", "STRASSE"},
        // Outside the filter: forms code page 932 holds only full-width.
        TextCase {"→■─○①", "→■─○①"}, TextCase {"", ""}, TextCase {"2015/4/1", "2015/4/1"}));

TEST(NormalizeInputLocaleTest, UpperCaseIgnoresTheDefaultLocale)
{
    // The default locale is shared by the whole process, so it is put back before the results are
    // checked. Under Turkish rules "i" would become a dotted capital İ, not "I".
    icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::string turkish = NormalizeInput("iガ");
    std::string ascii = NormalizeInput("i");
    icu::Locale::setDefault(saved, status);
    EXPECT_EQ(turkish, "Iｶﾞ");
    EXPECT_EQ(ascii, "I");
}

class TrimFixedFieldTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TrimFixedFieldTest, CutsAtNulAndTrimsPlainSpaces)
{
    EXPECT_EQ(TrimFixedField(GetParam().input), GetParam().expected);
}

using namespace std::string_literals;

// The s suffix keeps the bytes after a NUL, where a plain literal would end. Cutting comes before
// trimming: " A\0 B" is first cut to " A", then trimmed to "A". Full-width spaces and tabs stay.
INSTANTIATE_TEST_SUITE_P(Fields, TrimFixedFieldTest,
    ::testing::Values(TextCase {"ABC\0DEF   "s, "ABC"}, TextCase {"　ABC　", "　ABC　"},
        TextCase {"  山田 太郎  ", "山田 太郎"}, TextCase {"  \0ABC"s, ""},
        TextCase {"\0\0\0"s, ""}, TextCase {"      ", ""}, TextCase {"", ""},
        TextCase {"\tA\t", "\tA\t"}, TextCase {" A\0 B"s, "A"}));

} // namespace
} // namespace memoran
