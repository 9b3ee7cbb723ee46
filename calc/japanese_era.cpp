#include "calc/japanese_era.h"

#include <unicode/calendar.h>
#include <unicode/fieldpos.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

namespace memoran {

namespace {

constexpr char kEraLocale[] = "ja_JP@calendar=japanese";
constexpr char kFirstYearText[] = "元";
constexpr char kYearUnit[] = "年";
constexpr char kEraJoin[] = "・";

// The names of the eras since the Gregorian calendar, by ICU's era number.
// ICU's formatter loads the Japanese locale's date formats (over a megabyte
// at every start) to say them; it is asked only for an era after these.
struct KnownEra
{
    int number;
    const char* name;
};
constexpr KnownEra kKnownEras[]
    = {{232, "明治"}, {233, "大正"}, {234, "昭和"}, {235, "平成"}, {236, "令和"}};

// Building a calendar loads locale data: it is made once, the formatter only
// when an era has no name above. Both work in GMT, so a date is never moved
// across midnight by the zone.
struct EraFormatter
{
    std::unique_ptr<icu::Calendar> calendar;
    std::unique_ptr<icu::SimpleDateFormat> eraName; // "G": 令和, 平成 ..
    bool eraNameTried = false;

    EraFormatter()
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar.reset(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(), icu::Locale(kEraLocale), status));
        if (U_FAILURE(status))
            calendar.reset();
    }

    icu::SimpleDateFormat* EraName()
    {
        if (!eraNameTried) {
            eraNameTried = true;
            UErrorCode status = U_ZERO_ERROR;
            eraName = std::make_unique<icu::SimpleDateFormat>(
                icu::UnicodeString(u"G"), icu::Locale(kEraLocale), status);
            if (U_FAILURE(status))
                eraName.reset();
        }
        return eraName.get();
    }
};

EraFormatter& Formatter()
{
    static EraFormatter formatter;
    return formatter;
}

} // namespace

std::string JapaneseEraYear(Ymd date)
{
    if (!date.ok() || YearOf(date) < kFirstEraYear)
        return {};
    EraFormatter& formatter = Formatter();
    if (!formatter.calendar)
        return {};
    icu::Calendar& calendar = *formatter.calendar;
    calendar.clear();
    // The extended year of the Japanese calendar is the Gregorian year.
    calendar.set(UCAL_EXTENDED_YEAR, YearOf(date));
    calendar.set(UCAL_MONTH, MonthOf(date) - 1);
    calendar.set(UCAL_DATE, DayOf(date));
    UErrorCode status = U_ZERO_ERROR;
    const int eraYear = calendar.get(UCAL_YEAR, status);
    const int eraNumber = calendar.get(UCAL_ERA, status);
    if (U_FAILURE(status))
        return {};
    std::string text;
    for (const KnownEra& known : kKnownEras) {
        if (known.number == eraNumber)
            text = known.name;
    }
    if (text.empty()) {
        icu::SimpleDateFormat* eraName = formatter.EraName();
        if (eraName == nullptr)
            return {};
        icu::UnicodeString era;
        icu::FieldPosition position;
        eraName->format(calendar, era, position);
        if (era.isEmpty())
            return {};
        era.toUTF8String(text);
    }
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
