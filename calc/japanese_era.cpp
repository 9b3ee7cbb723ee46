#include "calc/japanese_era.h"

#include <iterator>
#include <string>

namespace memoran {

namespace {

constexpr char kFirstYearText[] = "元";
constexpr char kYearUnit[] = "年";
constexpr char kEraJoin[] = "・";

// The eras since the Gregorian calendar and the day each began, as ICU's
// Japanese calendar has them (the test holds the two together). Kept here:
// ICU's calendar costs its locale data, over 2 MB, at every start.
struct Era
{
    int year, month, day;
    const char* name;
};
constexpr Era kEras[] = {{1868, 1, 1, "明治"}, {1912, 7, 30, "大正"}, {1926, 12, 25, "昭和"},
    {1989, 1, 8, "平成"}, {2019, 5, 1, "令和"}};

} // namespace

std::string JapaneseEraYear(Ymd date)
{
    if (!date.ok() || YearOf(date) < kFirstEraYear)
        return {};
    const Era* era = std::begin(kEras);
    for (const Era& next : kEras) {
        if (date >= MakeDate(next.year, next.month, next.day))
            era = &next;
    }
    const int eraYear = YearOf(date) - era->year + 1;
    std::string text = era->name;
    text += eraYear == 1 ? std::string(kFirstYearText) : std::to_string(eraYear);
    text += kYearUnit;
    return text;
}

std::string JapaneseEraCaption(int year, int month)
{
    if (month < 1 || month > 12 || year < 1 || year > 9999)
        return {};
    const std::string first = JapaneseEraYear(MakeDate(year, month, 1));
    const std::string last = JapaneseEraYear(LastDayOfMonth(year, month));
    if (first.empty() || first == last)
        return last;
    return first + kEraJoin + last;
}

} // namespace memoran
