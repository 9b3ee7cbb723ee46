#pragma once

#include <string>
#include <string_view>

namespace memoran {

// A text that reads wholly as a number (optional sign, digits, one decimal
// point, surrounding spaces), and its value.
bool ParseNumber(std::string_view text, double* value);
// The numeric value of a text's leading number, 0 when it has none ("12abc" is 12).
double LeadingNumber(std::string_view text);
// How a column format shows a text: "yyyy/mm/dd" reformats valid dates, "d"
// shows the day of a date, "#####" shows whole numbers without leading zeros.
std::string FormatForDisplay(std::string_view text, const std::string& format);

} // namespace memoran
