#include "export/ics_lines.h"

#include <cstdint>
#include <cstring>

namespace memoran {

namespace {

constexpr std::size_t kRunOctets = 74;
// A whole category line holds up to 75 octets, as RFC 5545 allows.
constexpr std::size_t kFoldOctets = 75;
constexpr int kLastWrittenYear = 9999;

bool IsBreakAfter(char c)
{
    return c == ';' || c == ':' || c == ' ';
}

bool StartsCharacter(char c)
{
    const auto byte = std::uint8_t(c);
    return (byte & 0x80) == 0 || (byte & 0xC0) == 0xC0;
}

// The length of the next run of `rest` (the line with its CR LF).
std::size_t RunLength(std::string_view rest)
{
    if (rest.size() <= kRunOctets)
        return rest.size();
    for (std::size_t at = kRunOctets - 1; at > 0; --at) {
        if (IsBreakAfter(rest[at]))
            return at + 1;
    }
    // A last run one octet too long would be cut between its CR and LF,
    // leaving a bare CR that strict readers take for part of the line (as
    // libical wrote it); kept whole it is still 75 octets at most.
    if (rest.size() == kRunOctets + 1 && rest.ends_with("\r\n"))
        return rest.size();
    for (std::size_t at = kRunOctets; at > 0; --at) {
        if (StartsCharacter(rest[at]))
            return at;
    }
    return kRunOctets;
}

void PutDigits(char* to, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        to[i] = char('0' + value % 10);
        value /= 10;
    }
}

} // namespace

void AppendIcsEscaped(std::string* out, std::string_view text)
{
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* escaped = nullptr;
        switch (c) {
        case '\\':
            escaped = "\\\\";
            break;
        case ';':
            escaped = "\\;";
            break;
        case ',':
            escaped = "\\,";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\r':
        case '\b':
        case '\f':
            escaped = "";
            break;
        default:
            continue;
        }
        out->append(text.substr(plain, i - plain));
        out->append(escaped);
        plain = i + 1;
    }
    out->append(text.substr(plain));
}

void AppendIcsFolded(std::string* out, std::string_view line)
{
    // Most lines fit: no copy with the CR LF.
    if (line.size() + 2 <= kRunOctets) {
        out->append(line);
        out->append("\r\n");
        return;
    }
    std::string whole;
    whole.reserve(line.size() + 2);
    whole.append(line);
    whole.append("\r\n");
    std::string_view rest = whole;
    bool first = true;
    while (!rest.empty()) {
        const std::size_t run = RunLength(rest);
        if (!first)
            out->append("\r\n ");
        first = false;
        out->append(rest.substr(0, run));
        rest.remove_prefix(run);
    }
}

void AppendIcsTextProperty(
    std::string* out, std::string_view name, std::string_view text, std::string* scratch)
{
    scratch->assign(name);
    scratch->push_back(':');
    AppendIcsEscaped(scratch, text);
    AppendIcsFolded(out, *scratch);
}

bool AppendIcsDateProperty(std::string* out, std::string_view name, Ymd date)
{
    const int year = YearOf(date);
    if (year < 1 || year > kLastWrittenYear)
        return false;
    char digits[8];
    PutDigits(digits, year, 4);
    PutDigits(digits + 4, MonthOf(date), 2);
    PutDigits(digits + 6, DayOf(date), 2);
    out->append(name);
    out->append(";VALUE=DATE:");
    out->append(digits, sizeof digits);
    out->append("\r\n");
    return true;
}

std::string IcsStampLine(std::time_t stamp)
{
    std::tm utc {};
    ::gmtime_r(&stamp, &utc);
    char text[16];
    PutDigits(text, utc.tm_year + 1900, 4);
    PutDigits(text + 4, utc.tm_mon + 1, 2);
    PutDigits(text + 6, utc.tm_mday, 2);
    text[8] = 'T';
    PutDigits(text + 9, utc.tm_hour, 2);
    PutDigits(text + 11, utc.tm_min, 2);
    PutDigits(text + 13, utc.tm_sec, 2);
    text[15] = 'Z';
    return "DTSTAMP:" + std::string(text, sizeof text) + "\r\n";
}

std::string IcsCategoriesLine(std::string_view category)
{
    std::string line = "CATEGORIES:";
    AppendIcsEscaped(&line, category);
    std::string folded;
    std::string_view rest = line;
    std::size_t room = kFoldOctets;
    while (rest.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && !StartsCharacter(rest[cut]))
            --cut;
        // Bytes that start no character anywhere are cut where they stand.
        if (cut == 0)
            cut = room;
        folded.append(rest.substr(0, cut));
        folded.append("\r\n ");
        rest.remove_prefix(cut);
        room = kFoldOctets - 1;
    }
    folded.append(rest);
    folded.append("\r\n");
    return folded;
}

} // namespace memoran
