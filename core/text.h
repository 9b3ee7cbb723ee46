#pragma once

#include <string>
#include <string_view>

namespace memoran {

constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Upper case (root locale, so i stays I under any locale), then full-width
// digits, Latin letters, signs, the ideographic space and katakana to their
// half-width forms. Hiragana, kanji and other signs stay as they are.
std::string NormalizeInput(std::string_view text);

// The text without U+0020 spaces at either end (ideographic spaces stay).
std::string_view TrimSpaces(std::string_view text);

// A text field read from a fixed-width record: everything from the first NUL
// on counts as padding, then U+0020 spaces are trimmed at both ends
// (ideographic spaces stay).
std::string TrimFixedField(std::string_view text);

} // namespace memoran
