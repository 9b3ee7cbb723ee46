/*
 * Checks conversion between UTF-8 and code page 932 in both directions, and the fixed-width fields
 * built on it. Decoding puts U+FFFD for what it cannot read, encoding puts a question mark for
 * what it cannot write, and both report the loss through an optional flag. Tables of chosen cases
 * stand beside walks over single and double bytes, and the end turns to many texts, threads and
 * random input. Expected values come from literals and small helpers that do not call the
 * converter, and encoded bytes are often compared as hex so that a failure can be read.
 */
#include "store/cp932.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace memoran {
namespace {

using namespace std::string_literals;

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";

std::string Hex(std::string_view bytes)
{
    std::string out;
    // Two digits, a space and the terminating zero.
    char buf[4];
    for (const char c : bytes) {
        // Without the cast a negative char would be widened with its sign and 81 would come out as
        // FFFFFF81, cut short by the buffer.
        std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned char>(c));
        out += buf;
    }
    return out;
}

// Takes int because 0x81 in a list of char would be a narrowing error where char is signed. Zero
// bytes are kept, which a plain string literal would end at.
std::string Bytes(std::initializer_list<int> codes)
{
    std::string out;
    for (const int c : codes)
        out.push_back(static_cast<char>(c));
    return out;
}

// Characters of the Basic Multilingual Plane only.
std::string Utf8(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // U+FF61, for example, gives EF BD A1: the top four bits, then six, then six.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Strict UTF-8 check (no overlongs, surrogates or values past U+10FFFF),
// written apart from the converter so the two cannot share a mistake.
bool IsWellFormedUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        // n is the number of continuation bytes the lead byte calls for; cp starts with the lead's
        // own payload bits.
        std::size_t n = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            n = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            n = 2;
        } else if ((b & 0xF8) == 0xF0) {
            // The mask also lets F5 to F7 through; the upper limit below rejects them.
            cp = b & 0x07;
            n = 3;
        } else {
            return false;
        }
        // i + n is the index of the last byte needed, so a character cut off by the end of the
        // text fails here before anything is read past it.
        if (i + n >= s.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest value that needs n continuation bytes; less is an overlong form. C0 AF
        // yields 2F, below 80, and is refused. F4 90 80 80 yields 110000 and fails the upper
        // limit.
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// Counts every byte that is not a continuation byte, which equals the number of characters only in
// well-formed text.
std::size_t CountCharacters(std::string_view utf8)
{
    std::size_t n = 0;
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

struct Pair
{
    std::string text;
    std::string bytes;
};

void PrintTo(const Pair& p, std::ostream* os)
{
    *os << Hex(p.text) << "<-> " << Hex(p.bytes);
}

// Microsoft's codes for the characters that other Shift_JIS tables map
// differently, and the edges of each region.
class Cp932RoundTrip : public testing::TestWithParam<Pair>
{
};

TEST_P(Cp932RoundTrip, TextAndBytesMapBothWays)
{
    const Pair& p = GetParam();
    // Set to false before each call, so the true that follows must come from the call itself.
    bool ok = false;
    EXPECT_EQ(Hex(EncodeCp932(p.text, &ok)), Hex(p.bytes));
    EXPECT_TRUE(ok);
    ok = false;
    EXPECT_EQ(DecodeCp932(p.bytes, &ok), p.text);
    EXPECT_TRUE(ok);
}

// F040 and F9FC are the two ends of the user-defined area. Ten lead bytes with 188 trail bytes
// each make 1,880 codes, which fill U+E000 to U+E757 exactly. The last pair shows that a zero byte
// inside a text does not end it.
INSTANTIATE_TEST_SUITE_P(AwkwardCharacters, Cp932RoundTrip,
    testing::Values(Pair {"～", Bytes({0x81, 0x60})}, Pair {"∥", Bytes({0x81, 0x61})},
        Pair {"－", Bytes({0x81, 0x7C})}, Pair {"￢", Bytes({0x81, 0xCA})},
        Pair {"￠", Bytes({0x81, 0x91})}, Pair {"￡", Bytes({0x81, 0x92})},
        Pair {"―", Bytes({0x81, 0x5C})}, Pair {"　", Bytes({0x81, 0x40})},
        Pair {"①", Bytes({0x87, 0x40})}, Pair {"Ⅰ", Bytes({0x87, 0x54})},
        Pair {"㈱", Bytes({0x87, 0x8A})}, Pair {"ⅰ", Bytes({0xFA, 0x40})},
        Pair {"￤", Bytes({0xFA, 0x55})}, Pair {"﨑", Bytes({0xFA, 0xB1})},
        Pair {"髙", Bytes({0xFB, 0xFC})}, Pair {"\\", "\x5C"}, Pair {"~", "\x7E"},
        Pair {"ｱ", "\xB1"}, Pair {"｡", "\xA1"}, Pair {"ﾟ", "\xDF"},
        Pair {Utf8(0xE000), Bytes({0xF0, 0x40})}, Pair {Utf8(0xE757), Bytes({0xF9, 0xFC})},
        Pair {"誕生日", Bytes({0x92, 0x61, 0x90, 0xB6, 0x93, 0xFA})},
        Pair {"2015/04/01", "2015/04/01"}, Pair {"", ""},
        Pair {"a\0あ"s, Bytes({0x61, 0x00, 0x82, 0xA0})}));

// Text typed on systems with the JIS table still lands on the right code;
// it reads back as the code page's own character.
class Cp932JisForms : public testing::TestWithParam<Pair>
{
};

// Checked one way only: U+301C is written as 81 60, but 81 60 reads back as the fullwidth tilde of
// the list above, so these texts do not survive a round trip.
TEST_P(Cp932JisForms, EncodeToTheSameCode)
{
    bool ok = false;
    EXPECT_EQ(Hex(EncodeCp932(GetParam().text, &ok)), Hex(GetParam().bytes));
    EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(Signs, Cp932JisForms,
    testing::Values(Pair {Utf8(0x301C), Bytes({0x81, 0x60})},
        Pair {Utf8(0x2016), Bytes({0x81, 0x61})}, Pair {Utf8(0x2212), Bytes({0x81, 0x7C})},
        Pair {Utf8(0x00AC), Bytes({0x81, 0xCA})}, Pair {Utf8(0x00A2), Bytes({0x81, 0x91})},
        Pair {Utf8(0x00A3), Bytes({0x81, 0x92})}, Pair {Utf8(0x2014), Bytes({0x81, 0x5C})},
        Pair {Utf8(0x00A5), "\x5C"}, Pair {Utf8(0x203E), "\x7E"}));

TEST(Cp932, EverySingleByte)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(Hex(Bytes({b})));
        const std::string byte = Bytes({b});
        bool ok = false;
        const std::string text = DecodeCp932(byte, &ok);
        if (b < 0x80) {
            EXPECT_EQ(text, byte);
            EXPECT_TRUE(ok);
        } else if (b >= 0xA1 && b <= 0xDF) {
            // Half-width katakana lie in the same order in both sets: B1 is 10 hex past A1 and
            // becomes U+FF71.
            EXPECT_EQ(text, Utf8(0xFF61 + (b - 0xA1)));
            EXPECT_TRUE(ok);
        } else {
            // 80, A0, FD-FF are no characters; a lead byte alone is cut off.
            EXPECT_EQ(text, kFffd);
            EXPECT_FALSE(ok);
            // There is no way back to check here, since U+FFFD is encoded as a question mark and
            // not as the original byte.
            continue;
        }
        ok = false;
        EXPECT_EQ(Hex(EncodeCp932(text, &ok)), Hex(byte));
        EXPECT_TRUE(ok);
    }
}

// The codes that repeat a character held elsewhere: NEC row 13's copies of
// standard signs, the NEC-selected IBM rows ED/EE, and the IBM codes of
// Roman numerals and signs that NEC row 13 or the standard rows hold.
bool IsDuplicateCode(int code)
{
    // With the 11 codes FA4A to FA54 and the 4 codes FA58 to FA5B, these 9 make 24 of the 398
    // duplicates; the other 374 lie in ED and EE.
    const int necRow13[] = {0x8790, 0x8791, 0x8792, 0x8795, 0x8796, 0x8797, 0x879A, 0x879B, 0x879C};
    for (const int c : necRow13)
        if (code == c)
            return true;
    // The range from ED40 to EEFC also spans values that are no codes. That does no harm, because
    // the function is asked only about pairs that were decoded.
    return (code >= 0xED40 && code <= 0xEEFC) || (code >= 0xFA4A && code <= 0xFA54)
        || (code >= 0xFA58 && code <= 0xFA5B);
}

TEST(Cp932, EveryDoubleByteCode)
{
    int decodable = 0;
    int duplicates = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // These bytes never lead a pair: A1 to DF are characters of their own and A0 is none.
        if (lead >= 0xA0 && lead <= 0xDF)
            continue;
        for (int trail = 0; trail < 256; ++trail) {
            const int code = lead << 8 | trail;
            const std::string bytes = Bytes({lead, trail});
            SCOPED_TRACE(Hex(bytes));
            // 7F is left out of the trail bytes, which leaves 188 of them for each lead.
            const bool trailInRange = trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
            bool ok = false;
            const std::string text = DecodeCp932(bytes, &ok);
            // 85 40 has a proper trail byte and is lost as a whole, giving one U+FFFD. In 81 20
            // only the lead is lost and the space survives, so damage does not swallow the plain
            // character after it.
            if (!ok) {
                // An unassigned pair is one bad character; a non-trail byte
                // reads on its own.
                if (trailInRange)
                    EXPECT_EQ(text, kFffd);
                else
                    EXPECT_EQ(text, kFffd + DecodeCp932(Bytes({trail})));
                continue;
            }
            // The reverse of the branch above: whatever decodes must have a proper trail byte and
            // give exactly one character.
            ASSERT_TRUE(trailInRange);
            ASSERT_EQ(CountCharacters(text), 1u);
            ++decodable;
            const std::string again = EncodeCp932(text, &ok);
            EXPECT_TRUE(ok);
            // Coming back as the same bytes means this code is the preferred one for its
            // character. Otherwise it is a duplicate, as 87 90, which comes back as 81 E0.
            if (again == bytes)
                continue;
            ++duplicates;
            EXPECT_TRUE(IsDuplicateCode(code));
            ASSERT_EQ(again.size(), 2u);
            EXPECT_EQ(DecodeCp932(again), text);
            // One pass is enough: text rewritten with the preferred code no longer changes when it
            // is read and written again.
            EXPECT_EQ(EncodeCp932(DecodeCp932(again)), again) << "preferred code is stable";
        }
    }
    // 7,724 standard and extension codes plus the 1,880 of the user-defined
    // area F040-F9FC; 398 of them are duplicates.
    EXPECT_EQ(decodable, 7724 + 1880);
    EXPECT_EQ(duplicates, 398);
}

// code may be read from a file; preferred is what the same character is written as.
struct Duplicate
{
    int code;
    int preferred;
};

// Switches the stream back to decimal, because std::hex would otherwise stay in force for later
// output.
void PrintTo(const Duplicate& d, std::ostream* os)
{
    *os << std::hex << d.code << " -> " << d.preferred << std::dec;
}

class Cp932Duplicates : public testing::TestWithParam<Duplicate>
{
};

TEST_P(Cp932Duplicates, ComeBackAsMicrosoftsPreferredCode)
{
    const Duplicate d = GetParam();
    // Splits the number into its two bytes, lead first: 8790 becomes 87 and 90.
    const std::string bytes = Bytes({d.code >> 8, d.code & 0xFF});
    const std::string preferred = Bytes({d.preferred >> 8, d.preferred & 0xFF});
    EXPECT_EQ(DecodeCp932(bytes), DecodeCp932(preferred));
    EXPECT_EQ(Hex(EncodeCp932(DecodeCp932(bytes))), Hex(preferred));
}

// The pairs show the precedence: standard rows win over NEC row 13 (8790), row 13 over the IBM
// codes (FA4A), and the IBM codes over the NEC-selected ones (ED40). EEF9 and FA54 meet in the
// same code, 81CA.
INSTANTIATE_TEST_SUITE_P(Codes, Cp932Duplicates,
    testing::Values(Duplicate {0x8790, 0x81E0}, Duplicate {0x879A, 0x81E6},
        Duplicate {0xED40, 0xFA5C}, Duplicate {0xEEE0, 0xFBFC}, Duplicate {0xEEEF, 0xFA40},
        Duplicate {0xEEF9, 0x81CA}, Duplicate {0xFA4A, 0x8754}, Duplicate {0xFA54, 0x81CA},
        Duplicate {0xFA58, 0x878A}, Duplicate {0xFA5B, 0x81E6}));

// The direction depends on the suite: code page bytes to UTF-8 when decoding, UTF-8 to code page
// bytes when encoding.
struct Case
{
    std::string input;
    std::string output;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << Hex(c.input) << "-> " << Hex(c.output);
}

class Cp932Undecodable : public testing::TestWithParam<Case>
{
};

TEST_P(Cp932Undecodable, BecomeReplacementAndAreFlagged)
{
    bool ok = true;
    EXPECT_EQ(DecodeCp932(GetParam().input, &ok), GetParam().output);
    EXPECT_FALSE(ok);
    // The same input again, with the flag reset: an answer that is remembered must bring its flag
    // along, not just its text.
    ok = true;
    EXPECT_EQ(DecodeCp932(GetParam().input, &ok), GetParam().output) << "second, cached read";
    EXPECT_FALSE(ok);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Cp932Undecodable,
    testing::Values(Case {"A\x81", "A" + kFffd}, Case {"\x85\x40", kFffd}, Case {"\xFD", kFffd},
        Case {"\x81\x20", kFffd + " "}, Case {"\x81\x7F", kFffd + "\x7F"},
        Case {"\x81\xFD", kFffd + kFffd}, Case {"\x80\xA0", kFffd + kFffd},
        Case {"\x82\xA0\x85\x40\x82\xA2", "あ" + kFffd + "い"},
        Case {"\x81\x00\x82\xA0"s, kFffd + "\0あ"s},
        Case {std::string(100, 'x') + "\xFF", std::string(100, 'x') + kFffd}));

class Cp932Unencodable : public testing::TestWithParam<Case>
{
};

TEST_P(Cp932Unencodable, BecomeQuestionMarkAndAreFlagged)
{
    bool ok = true;
    EXPECT_EQ(Hex(EncodeCp932(GetParam().input, &ok)), Hex(GetParam().output));
    EXPECT_FALSE(ok);
    // As with decoding, a repeated question must report the loss again.
    ok = true;
    EXPECT_EQ(Hex(EncodeCp932(GetParam().input, &ok)), Hex(GetParam().output))
        << "second, cached write";
    EXPECT_FALSE(ok);
}

// One character gives one question mark, whatever its length: the four bytes of the emoji shrink
// to one. U+FEFF is not dropped silently, and U+FFFD is not kept, so text that was damaged in
// decoding cannot be written back unnoticed. The last case puts the bad character between longer
// plain stretches.
INSTANTIATE_TEST_SUITE_P(Characters, Cp932Unencodable,
    testing::Values(Case {"😀", "?"}, Case {"é", "?"}, Case {"a😀b", "a?b"}, Case {Utf8(0xFEFF), "?"},
        Case {Utf8(0x00A0), "?"}, Case {"한", "?"}, Case {kFffd, "?"},
        Case {"あ😀い", Bytes({0x82, 0xA0, '?', 0x82, 0xA2})},
        Case {std::string(30, 'x') + "あ😀" + std::string(30, 'y'),
            std::string(30, 'x') + Bytes({0x82, 0xA0}) + "?" + std::string(30, 'y')}));

// Broken UTF-8: one "?" per maximal ill-formed stretch, and the rest intact.
INSTANTIATE_TEST_SUITE_P(InvalidUtf8, Cp932Unencodable,
    testing::Values(Case {"\xFF", "?"},
        Case {"a\x80"
              "b",
            "a?b"},
        Case {"\xC0\xAF", "??"}, Case {"\xED\xA0\x80", "???"}, Case {"\xF4\x90\x80\x80", "????"},
        Case {"\xE3\x81", "?"},
        Case {"\xE3\x81"
              "A",
            "?A"},
        Case {"\xF0\x9F\x98", "?"}, Case {"\xE3\x81\xE3\x81\x82", Bytes({'?', 0x82, 0xA0})}));

// width counts bytes, not characters. ok is false only if a character was replaced inside the
// field; being cut short is no error.
struct FieldCase
{
    std::size_t width;
    std::string text;
    std::string bytes;
    bool ok;
};

void PrintTo(const FieldCase& f, std::ostream* os)
{
    *os << f.width << ": " << Hex(f.text);
}

class Cp932EncodeField : public testing::TestWithParam<FieldCase>
{
};

TEST_P(Cp932EncodeField, CutsAtCharacterBoundaryAndPads)
{
    const FieldCase& f = GetParam();
    // Starts as the opposite of what is expected, so both outcomes have to be written by the call.
    bool ok = !f.ok;
    EXPECT_EQ(Hex(EncodeField(f.text, f.width, &ok)), Hex(f.bytes));
    EXPECT_EQ(ok, f.ok);

    // The raw form writes exactly `width` bytes and nothing beside them.
    std::string buffer(f.width + 2, '#');
    // Writing starts one byte in, which leaves a # on either side. With width 3 the buffer has
    // five bytes; with width 0 the two marks must stay next to each other.
    EncodeField(f.text, buffer.data() + 1, f.width);
    EXPECT_EQ(Hex(buffer), Hex("#" + f.bytes + "#"));
}

// In width 5 two kana take four bytes and the third would need a sixth, so a space fills the gap
// instead of half a character. The flag covers only what fits: the emoji after "abc" in width 3 is
// cut away and does no harm, while the one after "a" is inside and makes it false.
INSTANTIATE_TEST_SUITE_P(Fields, Cp932EncodeField,
    testing::Values(
        FieldCase {20, "山田太郎",
            Bytes({0x8E, 0x52, 0x93, 0x63, 0x91, 0xBE, 0x98, 0x59}) + std::string(12, ' '), true},
        FieldCase {20, "あいうえおかきくけこさし",
            Bytes({0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0x82, 0xA6, 0x82, 0xA8, 0x82, 0xA9, 0x82,
                0xAB, 0x82, 0xAD, 0x82, 0xAF, 0x82, 0xB1}),
            true},
        FieldCase {5, "あいう", Bytes({0x82, 0xA0, 0x82, 0xA2, ' '}), true},
        FieldCase {3, "aあ", Bytes({'a', 0x82, 0xA0}), true}, FieldCase {2, "aあ", "a ", true},
        FieldCase {12, "2015/04/01", "2015/04/01  ", true},
        FieldCase {12, "2015/04/01 overflow", "2015/04/01 o", true},
        FieldCase {4, "ｱｲｳｴｵ", "\xB1\xB2\xB3\xB4", true},
        FieldCase {3, "ｱあ", Bytes({0xB1, 0x82, 0xA0}), true}, FieldCase {0, "abc", "", true},
        FieldCase {4, "", "    ", true}, FieldCase {5, "ab😀cd", "ab?cd", false},
        FieldCase {3, "abc😀", "abc", true}, FieldCase {2, "a\xFF", "a?", false},
        FieldCase {3, "a😀bc😀", "a?b", false}));

class Cp932DecodeField : public testing::TestWithParam<Case>
{
};

// The field ends at the first NUL and only ASCII spaces at its end are removed. Leading spaces,
// tabs and the full-width space 81 40 stay. Bytes behind the NUL are not judged, so FD FD there
// leaves the flag true.
TEST_P(Cp932DecodeField, CutsAtNulAndTrimsSpaces)
{
    bool ok = false;
    EXPECT_EQ(DecodeField(GetParam().input, &ok), GetParam().output);
    EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(Fields, Cp932DecodeField,
    testing::Values(Case {std::string(20, '\0'), ""}, Case {std::string(20, ' '), ""},
        Case {"", ""}, Case {"ABC\0DEF   "s, "ABC"}, Case {"  ABC  ", "ABC"},
        Case {Bytes({0x81, 0x40, 'A', 0x81, 0x40, ' ', ' '}), "　A　"},
        Case {"\x8E\x52\x93\x63        ", "山田"}, Case {"A\0\xFD\xFD"s, "A"},
        Case {"\t A \t", "\t A \t"}));

TEST(Cp932, DecodeFieldFlagsBadBytesBeforeTheNul)
{
    // The lone 81 stands before the NUL and so counts, unlike bad bytes behind it.
    bool ok = true;
    EXPECT_EQ(DecodeField("A\x81  \0\0"s, &ok), "A" + kFffd);
    EXPECT_FALSE(ok);
}

// More distinct texts than any cache holds, read back in another order:
// every answer must still belong to its own text.
TEST(Cp932, ManyDistinctTextsKeepTheirOwnResults)
{
    std::vector<std::string> names;
    std::vector<std::string> encoded;
    for (int i = 0; i < 3000; ++i) {
        // Every seventh text gets an emoji that cannot be encoded, so answers with and without
        // loss are mixed and a flag taken from a neighbour would show.
        names.push_back("山田" + std::to_string(i) + (i % 7 == 0 ? "😀" : ""));
        encoded.push_back(EncodeCp932(names.back()));
    }
    // The first pass did not ask for the flag. This one does, and must get the right one even for
    // a text that was converted before.
    for (int i = 2999; i >= 0; --i) {
        SCOPED_TRACE(names[i]);
        bool ok = false;
        EXPECT_EQ(EncodeCp932(names[i], &ok), encoded[i]);
        EXPECT_EQ(ok, i % 7 != 0);
        // The emoji is the last four bytes of the UTF-8 text, so they are cut off and the question
        // mark takes their place: 山田0😀 is expected back as 山田0?.
        const std::string expected
            = i % 7 == 0 ? names[i].substr(0, names[i].size() - 4) + "?" : names[i];
        EXPECT_EQ(DecodeCp932(encoded[i], &ok), expected);
        // True for the lossy texts as well, because a question mark is an ordinary character when
        // read.
        EXPECT_TRUE(ok);
    }
}

TEST(Cp932, ThreadsConvertIndependently)
{
    const std::vector<std::string> texts = {"誕生日", "紙婚式", "一周忌", "山田太郎", "髙橋①"};
    // One counter for each thread, so no two threads write the same element; they are read only
    // after all have been joined.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // The offset t starts each thread at a different text, so different conversions
                // run side by side.
                const std::string& text = texts[(i + t) % texts.size()];
                bool ok = false;
                const std::string field = EncodeField(text, 20, &ok);
                // The conditions run from left to right, so the last !ok sees the flag set by
                // DecodeField. All texts are shorter than 20 bytes and must return whole once the
                // padding is trimmed.
                if (!ok || DecodeField(field, &ok) != text || !ok)
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// Random bytes, read as code page 932 and as UTF-8: never a crash, always
// well-formed UTF-8 out, the flag exactly when something was replaced, and
// a field that never ends inside a character.
TEST(Cp932, ArbitraryInputIsHandled)
{
    // The fixed seed repeats the same sequence on each run with the same library, and the trace
    // below prints the bytes of a failing round.
    std::mt19937 random(932);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string input(length(random), '\0');
        for (char& c : input)
            c = static_cast<char>(byte(random));
        SCOPED_TRACE(Hex(input));

        bool ok = false;
        const std::string text = DecodeCp932(input, &ok);
        ASSERT_TRUE(IsWellFormedUtf8(text));
        // No code decodes to U+FFFD by right, so finding it in the text always means that
        // something was replaced.
        EXPECT_EQ(ok, text.find(kFffd) == std::string::npos);

        // The same bytes are now taken as UTF-8, which most random input is not.
        const std::string bytes = EncodeCp932(input, &ok);
        // Encoding never lengthens a text: ASCII stays one byte, longer characters need at most
        // two, and broken input gives no more than one question mark per byte.
        EXPECT_LE(bytes.size(), input.size());
        // This holds in one direction only, since well-formed text can still contain characters
        // the code page lacks.
        if (!IsWellFormedUtf8(input)) {
            EXPECT_FALSE(ok);
        }
        if (ok) {
            EXPECT_EQ(CountCharacters(DecodeCp932(bytes)), CountCharacters(input));
        }

        // The odd width makes double-byte characters run into the edge. text may hold U+FFFD, but
        // that is written as a question mark, so the field must read back without a flag even when
        // the input was damaged.
        const std::string field = EncodeField(text, 11);
        ASSERT_EQ(field.size(), 11u);
        bool fieldOk = false;
        const std::string back = DecodeField(field, &fieldOk);
        ASSERT_TRUE(IsWellFormedUtf8(back));
        EXPECT_TRUE(fieldOk) << "a cut field holds whole characters only";
    }
}

} // namespace
} // namespace memoran
