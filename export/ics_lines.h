#pragma once

#include "core/dates.h"

#include <ctime>
#include <string>
#include <string_view>

namespace memoran {

// The content lines of the calendar files, written byte for byte as libical
// 3.0 wrote them when it composed the files, so that a calendar program sees
// the same file as ever (and its copy stays the same on a re-import).

// A TEXT value's escaping: backslash, semicolon, comma and line feed
// escaped; carriage return, backspace and form feed left out.
void AppendIcsEscaped(std::string* out, std::string_view text);

// `line` (without its CR LF) and its CR LF, folded as libical folds: the
// line and its CR LF are cut into runs of at most 74 octets, each after the
// first on a line of its own after one space; a run ends after the last
// ';', ':' or ' ' among its first 74 octets, else before the last
// character's first byte within its first 75, so no character is split.
// The CR LF can thus end up cut from its line; every reader's unfolding
// puts it back.
void AppendIcsFolded(std::string* out, std::string_view line);

// "NAME:" and the escaped text, folded. `scratch` holds the unfolded line.
void AppendIcsTextProperty(
    std::string* out, std::string_view name, std::string_view text, std::string* scratch);

// "NAME;VALUE=DATE:yyyymmdd" and its CR LF. libical wrote dates after 3000
// as "00000000T000000" and 0001-01-01 without its VALUE parameter: both
// are written as the dates they are. A year past 9999 has no form: false,
// nothing written.
bool AppendIcsDateProperty(std::string* out, std::string_view name, Ymd date);

// "DTSTAMP:yyyymmddThhmmssZ" and its CR LF, `stamp` in UTC.
std::string IcsStampLine(std::time_t stamp);

// "CATEGORIES:" and the escaped category as one value, folded at 75 octets
// a line, never inside a character. libical wrote this property's value as
// a list and left its commas and semicolons as they are, so a category
// "食事,会;宴" would have read as two categories, the second cut at the
// semicolon: the line has always been composed here.
std::string IcsCategoriesLine(std::string_view category);

} // namespace memoran
