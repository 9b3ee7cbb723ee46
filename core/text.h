#pragma once

#include <cstdint>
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

// Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4).
double RoundHalfEven(double value);

// A cell's numeric value as a 16-bit integer: its leading number, halves to
// the even neighbour; 0 for an empty or non-numeric text or a value that does
// not fit.
std::int16_t CellInt16(std::string_view text);

} // namespace memoran
