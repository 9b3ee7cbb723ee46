/*
 * Turns the dates of contact cards into preview lines for registration and decides which of them
 * start out ticked. BuildImportLines reads each date with ReadContactDate, then checks the name
 * and looks for the same entry in the master grid and among earlier lines. After a name is edited,
 * RecheckImportLine repeats all but the date check for that line, and CheckedImportLines finally
 * picks what is to be registered. Two flags carry the outcome: importable says whether a line may
 * go in at all, while a reason on an importable line merely leaves it unticked at first.
 */
#include "calc/contact_import.h"

#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/text.h"

#include <chrono>
#include <set>
#include <tuple>

namespace memoran {

namespace {

// Both texts are compared exactly with the master's category column, so they must match what is
// stored there.
constexpr char kWeddingCategory[] = "結婚";
constexpr char kBirthdayCategoryText[] = "誕生日";
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2200;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits [from, from + count) as a number; -1 when any is not a digit.
int Digits(std::string_view text, std::size_t from, std::size_t count)
{
    // Text that is too short also gives -1. Callers ask for four digits at most, so the value
    // cannot overflow.
    if (from + count > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!IsDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Returns a view into the caller's text, which must outlive it.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

using LineKey = std::tuple<std::string, std::string, std::string>;

LineKey KeyOf(const ImportLine& line)
{
    return {line.category, line.name, line.date};
}

// The master's name and date are normalized before comparing, but the line's are taken as they
// stand, so an edited name has to arrive already trimmed.
bool RegisteredInTable(const Grid& master, const ImportLine& line)
{
    for (int r = master.FixedRows(); r < master.Rows(); ++r) {
        if (master.Text(r, kMasterColCategory) == line.category
            && TrimSpaces(master.Text(r, kMasterColName)) == line.name
            && NormalizeDateText(master.Text(r, kMasterColDate)) == line.date)
            return true;
    }
    return false;
}

// The reason of the name alone; empty when the field can hold it.
std::string NameReason(const std::string& name, const NameRules& rules)
{
    // The first problem found wins. An empty name returns before either rule is called.
    if (name.empty())
        return kImportNoName;
    if (const std::string bad = rules.unstorable(name); !bad.empty())
        return kImportUnstorable + bad;
    if (!rules.fitsField(name))
        return kImportNameTooLong;
    return {};
}

// Everything but the date, which an edit of the name cannot change.
void CheckNameAndTable(ImportLine* line, bool repeated, const Grid& master, const NameRules& rules)
{
    line->reason = NameReason(line->name, rules);
    // Set from the name's reason alone, before the table is consulted. A registered or repeated
    // line thus keeps importable true and can still be ticked by hand.
    line->importable = line->reason.empty();
    if (!line->importable)
        return;
    if (RegisteredInTable(master, *line))
        line->reason = kImportRegistered;
    else if (repeated)
        line->reason = kImportRepeated;
}

const char* DateReason(ContactDateProblem problem)
{
    switch (problem) {
    case ContactDateProblem::NoYear:
        return kImportNoYear;
    case ContactDateProblem::YearOutOfRange:
        return kImportYearOutOfRange;
    case ContactDateProblem::Unreadable:
        return kImportUnreadableDate;
    case ContactDateProblem::None:
        break;
    }
    return "";
}

// Looks only backwards, so the first of several equal lines is not a repeat. Lines whose date did
// not read are skipped, as their date field holds the card's raw text.
bool RepeatsAnEarlierLine(const std::vector<ImportLine>& lines, std::size_t index)
{
    const LineKey key = KeyOf(lines[index]);
    for (std::size_t i = 0; i < index; ++i) {
        if (lines[i].dateReads && KeyOf(lines[i]) == key)
            return true;
    }
    return false;
}

} // namespace

ContactDateReading ReadContactDate(std::string_view value, bool yearOmitted)
{
    std::string_view text = Trimmed(value);
    // A date-time: the day is what is registered.
    if (const std::size_t t = text.find_first_of("Tt"); t != std::string_view::npos)
        text = text.substr(0, t);
    ContactDateReading reading;
    // "--0315" and "--03-15": a month and day without a year.
    if (text.size() >= 2 && text[0] == '-' && text[1] == '-') {
        reading.problem = ContactDateProblem::NoYear;
        return reading;
    }
    int year = -1;
    int month = -1;
    int day = -1;
    // Length decides the form: 8 characters for "19800315", 10 for "1980-03-15" with the same
    // separator twice. "1980-3-15" has 9 and matches neither, so the parts stay -1.
    if (text.size() == 8) {
        year = Digits(text, 0, 4);
        month = Digits(text, 4, 2);
        day = Digits(text, 6, 2);
    } else if (text.size() == 10 && text[4] == text[7]
        && (text[4] == '-' || text[4] == '/' || text[4] == '.')) {
        year = Digits(text, 0, 4);
        month = Digits(text, 5, 2);
        day = Digits(text, 8, 2);
    }
    const std::chrono::year_month_day date {std::chrono::year(year),
        std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day))};
    // The signs are tested as well because -1 turned into an unsigned month or day no longer shows
    // the failure. ok() rejects days the calendar lacks, such as 1981-02-29.
    if (year < 0 || month < 0 || day < 0 || !date.ok()) {
        reading.problem = ContactDateProblem::Unreadable;
        return reading;
    }
    // Comes after the validity test, so garbage is still reported as unreadable, and before the
    // range test, so a filler year such as 1800 is reported as a missing year.
    if (yearOmitted) {
        reading.problem = ContactDateProblem::NoYear;
        return reading;
    }
    if (year < kFirstYear || year > kLastYear) {
        reading.problem = ContactDateProblem::YearOutOfRange;
        return reading;
    }
    reading.date = FormatDate(date);
    return reading;
}

std::vector<ImportLine> BuildImportLines(
    const std::vector<ContactCard>& cards, const Grid& master, const NameRules& rules)
{
    std::vector<ImportLine> lines;
    std::set<LineKey> seen;
    for (const ContactCard& card : cards) {
        for (const ContactDate& contactDate : card.dates) {
            // Tested before every line, including those that cannot be imported; dates beyond the
            // limit are dropped without a notice.
            if (lines.size() >= kImportLineLimit)
                return lines;
            ImportLine line;
            line.category = contactDate.kind == ContactDateKind::Wedding ? kWeddingCategory
                                                                         : kBirthdayCategoryText;
            line.name = TrimSpaces(card.name);
            const ContactDateReading reading
                = ReadContactDate(contactDate.value, contactDate.yearOmitted);
            line.dateReads = reading.problem == ContactDateProblem::None;
            if (!line.dateReads) {
                // Keeps the card's own text so that the preview can show what failed to read. The
                // line never enters seen, and importable and checked stay false.
                line.date = std::string(Trimmed(contactDate.value));
                line.reason = DateReason(reading.problem);
                lines.push_back(std::move(line));
                continue;
            }
            line.date = reading.date;
            // insert reports false in second when the key is already there. Lines with an unusable
            // name are entered too, as RepeatsAnEarlierLine also counts them.
            const bool repeated = !seen.insert(KeyOf(line)).second;
            CheckNameAndTable(&line, repeated, master, rules);
            line.checked = line.importable && line.reason.empty();
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

void RecheckImportLine(
    std::vector<ImportLine>* lines, std::size_t index, const Grid& master, const NameRules& rules)
{
    ImportLine& line = (*lines)[index];
    if (!line.dateReads)
        return;
    // Must be read before CheckNameAndTable overwrites the flag.
    const bool wasImportable = line.importable;
    CheckNameAndTable(&line, RepeatsAnEarlierLine(*lines, index), master, rules);
    // A line that was importable and still is keeps its tick as the user left it, even if the new
    // name is already registered. Only a change of importable moves the tick.
    if (!line.importable)
        line.checked = false;
    else if (!wasImportable)
        line.checked = line.reason.empty();
}

// The pointers refer to elements of lines, so that vector must stay alive and unchanged while they
// are in use.
std::vector<const ImportLine*> CheckedImportLines(const std::vector<ImportLine>& lines)
{
    std::vector<const ImportLine*> checked;
    for (const ImportLine& line : lines) {
        if (line.checked && line.importable)
            checked.push_back(&line);
    }
    return checked;
}

} // namespace memoran
