/*
 * Reads numbers out of cell text and renders cell text under a column format. Both number readers
 * share one strict parser: the lenient one first cuts out the leading part that looks like a
 * number and passes only that on. Display formatting hands the text back unchanged when it doesn't
 * parse or the format is not one handled here.
 */
#include "core/number_format.h"

#include "core/dates.h"
#include "core/text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace memoran {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

bool ParseNumber(std::string_view text, double* value)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    std::string_view body = text.substr(begin, end - begin);
    bool negative = false;
    // The sign is taken off by hand because from_chars rejects a leading '+'; a second sign, as in
    // "--5", then fails the character loop.
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    int digits = 0;
    int points = 0;
    for (char c : body) {
        if (IsAsciiDigit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    // "5." and ".5" pass with one digit each, while "", "-" and "." have none and fail.
    if (digits == 0 || points > 1)
        return false;
    if (value) {
        double v = 0;
        auto result
            = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::fixed);
        // from_chars leaves v untouched when out of range, so a number of 400 nines would
        // otherwise read as 0.
        if (result.ec == std::errc::result_out_of_range)
            v = std::numeric_limits<double>::max();
        *value = negative ? -v : v;
    }
    return true;
}

double LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && IsAsciiDigit(text[i]))
        ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsAsciiDigit(text[i]))
            ++i;
    }
    double value = 0;
    // "1.2.3" is cut to "1.2" and "1e5" to "1"; a lone "-" fails in the parser and gives 0.
    if (!ParseNumber(text.substr(start, i - start), &value))
        return 0;
    return value;
}

std::string FormatForDisplay(std::string_view text, const std::string& format)
{
    if (format == kDateFormat) {
        if (auto date = ParseDate(text))
            return FormatDate(*date);
        return std::string(text);
    }
    if (format == "d") {
        if (auto date = ParseDate(text))
            return std::to_string(unsigned(date->day()));
        return std::string(text);
    }
    if (format == "#####") {
        double value = 0;
        if (!ParseNumber(text, &value))
            return std::string(text);
        // Halves round away from zero, so "2.5" shows as 3, unlike RoundHalfEven; "-0.4" becomes
        // negative zero, which still equals 0 below.
        double rounded = std::round(value);
        // Every digit of "#####" is optional, so zero shows as nothing.
        if (rounded == 0)
            return {};
        // The bound keeps the cast within long long, which ends near 9.2e18.
        if (std::fabs(rounded) < 1e18)
            return std::to_string(static_cast<long long>(rounded));
        // The largest double has 309 digits before the point, so 400 characters hold it with its
        // sign.
        char buffer[400];
        auto result
            = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0);
        return std::string(buffer, result.ptr);
    }
    return std::string(text);
}

} // namespace memoran
