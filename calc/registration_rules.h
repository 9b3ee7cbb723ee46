#pragma once

#include "core/grid.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace memoran {

inline constexpr char kAutomaticFrequency[] = "自動計算";
inline constexpr char kManualEntry[] = "手入力";

// 誕生日, 結婚 and 逝去: the only categories whose occasions are computed.
bool IsAutomaticCategory(std::string_view category);

// A row takes part in the save checks when one of its category, name, date
// and frequency cells holds more than spaces.
bool RowTakesPart(const Grid& table, int row);

// The frequency panel's choices for a row of this category.
std::vector<std::string> FrequencyChoices(std::string_view category);

// The characters of a text that the data files cannot store, each once, in
// the order met; empty when every character can be stored. Given by store/,
// which knows the code page.
using UnstorableFinder = std::function<std::string(std::string_view)>;

// What a save must stop at, in the order it is looked for.
enum class SaveRefusal {
    None,
    MissingCells, // an empty category, name, date or frequency in a taking-part row
    AutomaticFrequency, // "自動計算" on a category that is not computed
    UnstorableText, // a character the code page cannot hold
    InvalidDate, // a date no occasion can be generated from
};

struct SaveCheck
{
    SaveRefusal refusal = SaveRefusal::None;
    std::vector<std::pair<int, int>> cells; // (row, column) to paint save red
    std::string characters; // UnstorableText: the offending characters
};

// Runs the checks over the data rows; the first rule that finds cells decides.
// InvalidDate lists its date cells in row order: the first is the one named.
SaveCheck CheckForSave(const Grid& table, const UnstorableFinder& unstorable);
// The last of those checks alone, for a rewrite that skips the others (a row
// delete): UnstorableText or None.
SaveCheck CheckStorable(const Grid& table, const UnstorableFinder& unstorable);

// The date panel's three boxes read as numbers: leading digits after any
// spaces, 0 for a text that does not start with digits. Full-width digits
// count as digits, as they do wherever a number is typed.
int ReadPanelNumber(std::string_view typed);

enum class DateBox { None, Year, Month, Day };

struct PanelDate
{
    DateBox failed = DateBox::None; // the first box out of range
    std::string date; // "yyyy/mm/dd" when none failed
};

// Year 1900..2200, month 1..12, day 1..31, checked in that order; a day
// beyond the month's end carries into the next month (2019, 2, 30 is 2019/03/02).
PanelDate ComposePanelDate(std::string_view year, std::string_view month, std::string_view day);

// The year list grown to `lastYear`, for children born since it was written.
void ExtendYearList(std::vector<std::string>* years, int lastYear);

} // namespace memoran
