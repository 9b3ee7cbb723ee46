/*
 * Brings text into comparable forms and turns cell text into small integers. Normalising
 * upper-cases and then narrows full-width characters, with a short path for ASCII that needs no
 * ICU. Integer cells go through the leading-number reader, then rounding, then a range check.
 */
#include "core/text.h"

#include "core/number_format.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace memoran {

namespace {

// Filtered so that arrows, box signs and the like keep the forms code page
// 932 can hold; the unfiltered transform would narrow them too.
constexpr const char* kNarrowingRules
    = R"(::[\u3000\uFF01-\uFF5E\u3001\u3002\u300C\u300D\u30A1-\u30FC] Fullwidth-Halfwidth; \u309B > \uFF9E; \u309C > \uFF9F;)";

const icu::Transliterator* Narrowing()
{
    // Built once, on first use. A failure is kept too: it is reported a single time, and later
    // calls get null.
    static const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UParseError parseError {};
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createFromRules("Memoraku-Narrow",
                icu::UnicodeString::fromUTF8(kNarrowingRules), UTRANS_FORWARD, parseError, status));
        if (U_FAILURE(status)) {
            std::fprintf(
                stderr, "memoran: half-width transform unavailable: %s\n", u_errorName(status));
            t.reset();
        }
        return t;
    }();
    return transliterator.get();
}

icu::UnicodeString ToUpperRoot(const icu::UnicodeString& text)
{
    // Full case mapping may lengthen the text (ß becomes SS).
    std::vector<UChar> buffer(std::size_t(text.length()) + 16);
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        // The empty locale selects root casing rules, so the result does not depend on the user's
        // language (Turkish would turn "i" into a dotted capital).
        int32_t length = u_strToUpper(
            buffer.data(), int32_t(buffer.size()), text.getBuffer(), text.length(), "", &status);
        // On overflow ICU returns the length it needs, so the second pass fits; a buffer filled
        // exactly only raises a warning, which U_FAILURE ignores.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            buffer.resize(std::size_t(length));
            continue;
        }
        if (U_FAILURE(status))
            return text;
        return icu::UnicodeString(buffer.data(), length);
    }
}

} // namespace

std::string NormalizeInput(std::string_view text)
{
    // Pure ASCII has nothing to narrow; the search runs this over many rows.
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
        std::string upper(text);
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        }
        return upper;
    }
    icu::UnicodeString unicode = ToUpperRoot(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size()))));
    // Full-width "ａ" is already "Ａ" by now and narrows to "A". Without a transliterator the text
    // stays upper-cased but wide.
    if (const icu::Transliterator* narrowing = Narrowing())
        narrowing->transliterate(unicode);
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

std::string_view TrimSpaces(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // Past this check a non-space character exists, so the search from the end cannot return npos.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TrimFixedField(std::string_view text)
{
    // Spaces in place of the NUL and what follows it are trimmed away anyway.
    return std::string(TrimSpaces(text.substr(0, text.find('\0'))));
}

double RoundHalfEven(double value)
{
    double lower = std::floor(value);
    double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Since lower comes
    // from floor, -2.5 has lower -3, which is odd, and gives -2.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

std::int16_t CellInt16(std::string_view text)
{
    double value = RoundHalfEven(LeadingNumber(text));
    // The check must precede the cast, because converting an out-of-range double is undefined. It
    // sees the rounded value: "32767.4" gives 32767, but "32767.5" rounds to 32768 and gives 0.
    if (!(value >= std::numeric_limits<std::int16_t>::min()
            && value <= std::numeric_limits<std::int16_t>::max()))
        return 0;
    return static_cast<std::int16_t>(value);
}

} // namespace memoran
