// Any bytes as a date text: a date that reads formats to a text that reads
// as the same date, and the date arithmetic the occasions use stays on real
// dates.
#include "fuzz/fuzz_support.h"

#include "core/dates.h"

#include <optional>

using namespace memoran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::AsText(data, size);
    const std::optional<Ymd> date = ParseDate(text);
    FUZZ_CHECK(IsValidDate(text) == date.has_value());
    const std::string normalized = NormalizeDateText(text);
    FUZZ_CHECK(NormalizeDateText(normalized) == normalized);
    if (!date) {
        FUZZ_CHECK(normalized == text);
        return 0;
    }
    FUZZ_CHECK(date->ok());
    const std::string formatted = FormatDate(*date);
    FUZZ_CHECK(formatted == normalized);
    FUZZ_CHECK(IsPaddedDateText(formatted));
    FUZZ_CHECK(ParseDate(formatted) == date);

    // Offsets from the input's last bytes, within what a registration spans.
    const int years = size >= 1 ? int(data[size - 1]) - 128 : 0;
    const int monthsLater = size >= 2 ? int(data[size - 2]) * 4 - 512 : 0;
    const int days = size >= 3 ? (int(data[size - 3]) << 4) - 2048 : 0;
    FUZZ_CHECK(AddYears(*date, years).ok());
    FUZZ_CHECK(AddMonths(*date, monthsLater).ok());
    const Ymd later = AddDays(*date, days);
    FUZZ_CHECK(later.ok());
    FUZZ_CHECK(DaysBetween(*date, later) == days);
    const int weekday = Weekday(*date);
    FUZZ_CHECK(weekday >= 1 && weekday <= 7);
    FUZZ_CHECK(MakeDate(YearOf(*date), MonthOf(*date), DayOf(*date)) == *date);
    FUZZ_CHECK(LastDayOfMonth(YearOf(*date), MonthOf(*date)).ok());
    return 0;
}
