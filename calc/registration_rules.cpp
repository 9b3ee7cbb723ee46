/*
 * Decides what may be typed into a registration row and whether a table may be saved. CheckForSave
 * goes through its rules in stages and returns at the first one that finds cells, so a result
 * names a single kind of refusal. CheckStorable is one of those stages and can also be called
 * alone. ComposePanelDate reads its boxes through ReadPanelNumber, which reports bad text as a
 * number outside the ranges, so one range test per box covers both cases.
 */
#include "calc/registration_rules.h"

#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/text.h"

#include <array>

namespace memoran {

namespace {

const std::array<std::string_view, 3> kAutomaticCategories = {"誕生日", "結婚", "逝去"};
const std::array<std::string_view, 2> kUserFrequencies = {"毎年", "単独"};
// Used by each check that walks a row's cells, so this order is also the order in which cells of
// one row are reported.
constexpr int kCheckedColumns[]
    = {kMasterColCategory, kMasterColName, kMasterColDate, kMasterColFrequency};

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2200;
// Enough digits for any year; more would overflow and read as a small number.
constexpr int kMaxDigits = 6;

} // namespace

bool IsAutomaticCategory(std::string_view category)
{
    for (std::string_view automatic : kAutomaticCategories) {
        if (category == automatic)
            return true;
    }
    return false;
}

bool RowTakesPart(const Grid& table, int row)
{
    for (int col : kCheckedColumns) {
        if (!TrimSpaces(table.Text(row, col)).empty())
            return true;
    }
    return false;
}

std::vector<std::string> FrequencyChoices(std::string_view category)
{
    std::vector<std::string> choices;
    // Offered only where the save accepts it: CheckForSave refuses this frequency on other
    // categories.
    if (IsAutomaticCategory(category))
        choices.emplace_back(kAutomaticFrequency);
    for (std::string_view frequency : kUserFrequencies)
        choices.emplace_back(frequency);
    return choices;
}

SaveCheck CheckForSave(const Grid& table, const UnstorableFinder& unstorable)
{
    std::vector<int> rows;
    for (int r = 1; r < table.Rows(); ++r) {
        if (RowTakesPart(table, r))
            rows.push_back(r);
    }

    SaveCheck check;
    for (int r : rows) {
        for (int col : kCheckedColumns) {
            // Only an exactly empty cell is missing: blanks are an entry.
            if (table.Text(r, col).empty())
                check.cells.emplace_back(r, col);
        }
    }
    // The stage ends only after the whole table was looked at, so all the missing cells are
    // reported together.
    if (!check.cells.empty()) {
        check.refusal = SaveRefusal::MissingCells;
        return check;
    }

    for (int r : rows) {
        if (!IsAutomaticCategory(table.Text(r, kMasterColCategory))
            && table.Text(r, kMasterColFrequency) == kAutomaticFrequency)
            check.cells.emplace_back(r, kMasterColFrequency);
    }
    if (!check.cells.empty()) {
        check.refusal = SaveRefusal::AutomaticFrequency;
        return check;
    }

    // Replaces the whole result; nothing is lost, since the stages above left `cells` empty.
    check = CheckStorable(table, unstorable);
    if (check.refusal != SaveRefusal::None)
        return check;

    for (int r : rows) {
        if (!IsValidDate(table.Text(r, kMasterColDate)))
            check.cells.emplace_back(r, kMasterColDate);
    }
    // Generation would skip such a row without a word, and the save would
    // report occasions that are not there.
    if (!check.cells.empty())
        check.refusal = SaveRefusal::InvalidDate;
    return check;
}

SaveCheck CheckStorable(const Grid& table, const UnstorableFinder& unstorable)
{
    SaveCheck check;
    // Every row the writer writes (a non-empty category) is looked at, not
    // only the taking-part ones: a "?" written silently would corrupt it.
    for (int r = 1; r < table.Rows(); ++r) {
        // A category of blanks only is not empty, so such a row is looked at here although
        // RowTakesPart leaves it out.
        if (table.Text(r, kMasterColCategory).empty() && !RowTakesPart(table, r))
            continue;
        for (int col : kCheckedColumns) {
            // An empty UnstorableFinder would throw std::bad_function_call here, so callers must
            // pass a real function.
            const std::string found = unstorable(table.Text(r, col));
            if (found.empty())
                continue;
            check.cells.emplace_back(r, col);
            // Each character once over the whole table.
            std::size_t i = 0;
            while (i < found.size()) {
                // The UTF-8 lead byte tells how many bytes the character has: 0xE9 gives 3, an
                // ASCII byte stays at 1. Cutting at these borders lets the search below compare
                // whole characters.
                std::size_t length = 1;
                const auto lead = static_cast<unsigned char>(found[i]);
                if (lead >= 0xF0)
                    length = 4;
                else if (lead >= 0xE0)
                    length = 3;
                else if (lead >= 0xC0)
                    length = 2;
                const std::string one = found.substr(i, length);
                if (check.characters.find(one) == std::string::npos)
                    check.characters += one;
                i += length;
            }
        }
    }
    if (!check.cells.empty())
        check.refusal = SaveRefusal::UnstorableText;
    return check;
}

int ReadPanelNumber(std::string_view typed)
{
    // Kept in a local because `text` is only a view of it.
    const std::string normalized = NormalizeInput(typed);
    const std::string_view text = normalized;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    int value = 0;
    int digits = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        // Leading zeros count as digits: "0002019" has seven and reads as 2201, which fails the
        // year, month and day ranges alike. Six digits reach at most 999999, which fits an int.
        if (++digits > kMaxDigits)
            return kLastYear + 1; // far out of every range, never wrapped into one
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

PanelDate ComposePanelDate(
    std::string_view yearText, std::string_view monthText, std::string_view dayText)
{
    const int year = ReadPanelNumber(yearText);
    const int month = ReadPanelNumber(monthText);
    const int day = ReadPanelNumber(dayText);
    if (year < kFirstYear || year > kLastYear)
        return {DateBox::Year, {}};
    if (month < 1 || month > 12)
        return {DateBox::Month, {}};
    if (day < 1 || day > 31)
        return {DateBox::Day, {}};
    // The day may pass the month's end but not 31, and December has 31 days, so the carry never
    // leaves the typed year.
    return {DateBox::None, FormatDate(MakeDate(year, month, day))};
}

void ExtendYearList(std::vector<std::string>* years, int lastYear)
{
    // Only the last entry is read, so the list must be in rising order; std::stoi throws if that
    // entry is not a number. A list ending in "2023" grown to 2025 gains 2024 and 2025, one that
    // already reaches `lastYear` stays as it is, and an empty one gets `lastYear` alone.
    int next = years->empty() ? lastYear : std::stoi(years->back()) + 1;
    for (; next <= lastYear; ++next)
        years->push_back(std::to_string(next));
}

} // namespace memoran
