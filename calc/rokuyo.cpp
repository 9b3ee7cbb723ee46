#include "calc/rokuyo.h"
#include "calc/rokuyo_testing.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace memoran {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// ICU's Korean lunisolar calendar reckons its new moons and solar terms at
// UTC+9 from 1912 on, the meridian of the Japanese 旧暦; its Chinese one
// reckons at UTC+8 and starts some months a day early for Japan.
constexpr char kLunisolarLocale[] = "ja_JP@calendar=dangi";
// The Korean calendar counts its years from 2333 BC.
constexpr int kDangiYearOffset = 2333;
constexpr double kMillisPerDay = 86400000.0;

const std::array<std::string, 6> kRokuyoTexts = {"先勝", "友引", "先負", "仏滅", "大安", "赤口"};

int DayNumber(int year, unsigned month, unsigned day)
{
    const sys_days date {
        Ymd {std::chrono::year {year}, std::chrono::month {month}, std::chrono::day {day}}};
    return int(date.time_since_epoch().count());
}

// The first day of one 旧暦 month.
struct MonthStart
{
    int firstDay = 0; // days since 1970-01-01
    int year = 0;
    int month = 0;
    bool leap = false;
};

// ICU needs tens of microseconds per date, so the month starts that cover a
// Gregorian year are found once, with one or two ICU look-ups per month, and
// every day of the year is counted from them. The table only remembers what
// ICU said; the calendar object is not thread-safe, so both sit behind the lock.
class KyurekiTable
{
public:
    // Fills out[i] for first + i days, under one lock.
    void FindDays(sys_days first, std::span<std::optional<KyurekiDate>> out)
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = FindLocked(first + days(static_cast<int>(i)));
    }

    std::optional<KyurekiDate> Find(sys_days date)
    {
        std::lock_guard lock(m_mutex);
        return FindLocked(date);
    }

    void Forget()
    {
        std::lock_guard lock(m_mutex);
        m_years = {};
    }

private:
    struct YearBlock
    {
        bool built = false;
        std::vector<MonthStart> starts; // empty when ICU failed for the year
    };

    std::optional<KyurekiDate> FindLocked(sys_days date)
    {
        const int year = int(Ymd {date}.year());
        if (year < kFirstRokuyoYear || year > kLastRokuyoYear)
            return std::nullopt;
        YearBlock& block = m_years[std::size_t(year - kFirstRokuyoYear)];
        if (!block.built) {
            block.starts = BuildYear(year);
            block.built = true;
        }
        const std::vector<MonthStart>& starts = block.starts;
        const int day = int(date.time_since_epoch().count());
        auto next = std::upper_bound(starts.begin(), starts.end(), day,
            [](int d, const MonthStart& start) { return d < start.firstDay; });
        if (next == starts.begin())
            return std::nullopt;
        const MonthStart& start = *(next - 1);
        return KyurekiDate {start.year, start.month, start.leap, day - start.firstDay + 1};
    }

    // The 旧暦 date ICU gives for a day; day 0 on failure.
    KyurekiDate Ask(int day)
    {
        if (!m_calendar) {
            UErrorCode status = U_ZERO_ERROR;
            // GMT: the day given is the civil date; ICU applies its meridian itself.
            m_calendar.reset(icu::Calendar::createInstance(
                icu::TimeZone::getGMT()->clone(), icu::Locale(kLunisolarLocale), status));
            if (U_FAILURE(status))
                m_calendar.reset();
        }
        if (!m_calendar)
            return {};
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(day * kMillisPerDay, status);
        KyurekiDate result;
        result.year = m_calendar->get(UCAL_EXTENDED_YEAR, status) - kDangiYearOffset;
        result.month = m_calendar->get(UCAL_MONTH, status) + 1;
        result.leap = m_calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
        result.day = m_calendar->get(UCAL_DATE, status);
        if (U_FAILURE(status) || result.month < 1 || result.month > 12 || result.day < 1
            || result.day > 30)
            return {};
        return result;
    }

    std::vector<MonthStart> BuildYear(int year)
    {
        const int first = DayNumber(year, 1, 1);
        const int last = DayNumber(year, 12, 31);
        std::vector<MonthStart> starts;
        KyurekiDate date = Ask(first);
        if (date.day == 0)
            return {};
        int start = first - (date.day - 1);
        for (;;) {
            starts.push_back({start, date.year, date.month, date.leap});
            // A lunar month has 29 or 30 days.
            int next = start + 29;
            if (next > last)
                break;
            date = Ask(next);
            if (date.day != 1) {
                ++next;
                if (next > last)
                    break;
                date = Ask(next);
            }
            if (date.day != 1)
                return {};
            start = next;
        }
        return starts;
    }

    std::mutex m_mutex;
    std::unique_ptr<icu::Calendar> m_calendar;
    std::array<YearBlock, kLastRokuyoYear - kFirstRokuyoYear + 1> m_years;
};

KyurekiTable& Table()
{
    static KyurekiTable table;
    return table;
}

} // namespace

std::optional<KyurekiDate> KyurekiDateOf(Ymd date)
{
    if (!date.ok())
        return std::nullopt;
    return Table().Find(sys_days {date});
}

void KyurekiDatesFrom(Ymd first, std::span<std::optional<KyurekiDate>> out)
{
    if (!first.ok()) {
        std::fill(out.begin(), out.end(), std::nullopt);
        return;
    }
    Table().FindDays(sys_days {first}, out);
}

void ForgetKyurekiYears()
{
    Table().Forget();
}

std::optional<KyurekiDate> KyurekiDateOf(int year, int month, int day)
{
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
    if (date.leap)
        text += "閏";
    text += std::to_string(date.month) + "月" + std::to_string(date.day) + "日";
    return text;
}

} // namespace memoran
