/*
 * Converts Gregorian dates to 旧暦 dates by searching a table of month starts, and derives the 六曜
 * from the month and day found. The look-ups all end in Find, after their callers have made sure
 * that the date exists. A date without an answer travels on as an empty optional and becomes an
 * empty string in RokuyoName.
 */
#include "calc/rokuyo.h"

#include "calc/kyureki_months.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <span>

namespace memoran {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Indexed by the value of Rokuyo, so the order must stay that of the enum.
const std::array<std::string, 6> kRokuyoTexts = {"先勝", "友引", "先負", "仏滅", "大安", "赤口"};

std::optional<KyurekiDate> Find(sys_days date)
{
    const int year = int(Ymd {date}.year());
    if (year < kFirstRokuyoYear || year > kLastRokuyoYear)
        return std::nullopt;
    // Days since 1970-01-01, negative before it; firstDay is compared on the same scale.
    const int day = int(date.time_since_epoch().count());
    const std::span<const KyurekiMonthStart> months = KyurekiMonths();
    // Finds the first month that starts after `day`, so the one before it holds the day; the table
    // must rise by firstDay. A day equal to a firstDay belongs to that month and comes out as day
    // 1.
    const auto next = std::upper_bound(months.begin(), months.end(), day,
        [](int d, const KyurekiMonthStart& start) { return d < start.firstDay; });
    if (next == months.begin())
        return std::nullopt;
    const KyurekiMonthStart& start = *(next - 1);
    return KyurekiDate {start.year, start.month, start.leap != 0, day - start.firstDay + 1};
}

} // namespace

std::optional<KyurekiDate> KyurekiDateOf(Ymd date)
{
    if (!date.ok())
        return std::nullopt;
    return Find(sys_days {date});
}

void KyurekiDatesFrom(Ymd first, std::span<std::optional<KyurekiDate>> out)
{
    if (!first.ok()) {
        // Clears the whole output, so no values from an earlier call remain.
        std::fill(out.begin(), out.end(), std::nullopt);
        return;
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = Find(sys_days {first} + days(static_cast<int>(i)));
}

std::optional<KyurekiDate> KyurekiDateOf(int year, int month, int day)
{
    // Tested before the casts, because the chrono types hold no defined value for numbers that are
    // far out of range. A day such as April 31 passes here and is caught by ok() in the other
    // overload.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return KyurekiDateOf(Ymd {std::chrono::year {year}, std::chrono::month {unsigned(month)},
        std::chrono::day {unsigned(day)}});
}

Rokuyo RokuyoOf(const KyurekiDate& date)
{
    // Remainder 0 is 大安, 1 赤口, 2 先勝, and on through the almanac's order.
    static constexpr std::array<Rokuyo, 6> kByRemainder = {Rokuyo::Taian, Rokuyo::Shakko,
        Rokuyo::Sensho, Rokuyo::Tomobiki, Rokuyo::Senbu, Rokuyo::Butsumetsu};
    // 旧暦 1月1日 gives (1 + 1) % 6 = 2, which is 先勝; the next day gives 3, 友引.
    return kByRemainder[std::size_t((date.month + date.day) % 6)];
}

std::optional<Rokuyo> RokuyoOf(Ymd date)
{
    const std::optional<KyurekiDate> kyureki = KyurekiDateOf(date);
    if (!kyureki)
        return std::nullopt;
    return RokuyoOf(*kyureki);
}

const std::string& RokuyoText(Rokuyo rokuyo)
{
    return kRokuyoTexts[std::size_t(rokuyo)];
}

std::string RokuyoName(int year, int month, int day)
{
    const std::optional<KyurekiDate> kyureki = KyurekiDateOf(year, month, day);
    if (!kyureki)
        return {};
    return RokuyoText(RokuyoOf(*kyureki));
}

std::string KyurekiText(const KyurekiDate& date)
{
    std::string text = "旧暦 " + std::to_string(date.year) + "年";
    // A leap month has the number of the month before it, so this character alone tells the two
    // apart.
    if (date.leap)
        text += "閏";
    text += std::to_string(date.month) + "月" + std::to_string(date.day) + "日";
    return text;
}

} // namespace memoran
