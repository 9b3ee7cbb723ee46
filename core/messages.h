#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace memoran {

// Line buffer of message boxes: lines from index 1 on, ended by a line "*".
// Index 0 is unused; lines behind the "*" are left over and ignored.
using MessageLineBuffer = std::array<std::string, 21>;

// For i = 1..20, stop at the first "*"; otherwise append line i, CR, two
// spaces, CR.
std::string BuildMessage(const MessageLineBuffer& lines);
// Writes `lines` into the buffer from index 1 and the end line "*" after
// them; returns BuildMessage(buffer).
std::string SetMessageLines(
    MessageLineBuffer& buffer, std::initializer_list<std::string_view> lines);

// Content and remedy of the error box for an error code; codes outside the
// known table show their own description and an empty remedy.
struct ErrorText
{
    std::string content;
    std::string remedy;
};
ErrorText ErrorTextFor(int code, std::string_view description);

// Fills lines 1..8 with the error box lines for `location` and the error,
// and returns the built message.
std::string BuildErrorBoxMessage(
    MessageLineBuffer& lines, std::string_view location, int code, std::string_view description);

} // namespace memoran
