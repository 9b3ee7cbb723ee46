/*
 * Works out Japan's holidays from rules once and then answers lookups by date from a flat table.
 * Builder collects them in a run of consecutive days, where the neighbours of a day are simply the
 * entries beside it, also across month ends. Named holidays go in first, then the days squeezed
 * between them, then substitutes, and plain Sundays last. The result is copied into month cells of
 * 31 days, and HolidayText turns a cell's number into its name.
 */
#include "calc/holiday_table.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace memoran {

namespace {

using namespace std::chrono;

// The values are stored in the table's bytes and index kNames, so both lists must keep the same
// order. kNone has to stay 0, the index of the empty name.
enum Name : std::uint8_t {
    kNone,
    kSunday,
    kNewYear,
    kComingOfAge,
    kFoundation,
    kEmperor,
    kVernal,
    kShowa,
    kConstitution,
    kGreenery,
    kChildren,
    kMarine,
    kMountain,
    kAgedDay,
    kAutumnal,
    kHealthSports,
    kSports,
    kCulture,
    kLabour,
    kCitizens,
    kSubstitute,
    kAbdication,
    kEnthronement,
    kEnthronementCeremony,
    kNameCount
};

const std::array<const char*, kNameCount> kNames = {
    "",
    kSundayMarker,
    "元日",
    "成人の日",
    "建国記念日",
    "天皇誕生日",
    "春分の日",
    "昭和の日",
    "憲法記念日",
    "みどりの日",
    "こどもの日",
    "海の日",
    "山の日",
    "敬老の日",
    "秋分の日",
    "体育の日",
    "スポーツの日",
    "文化の日",
    "勤労感謝の日",
    "国民の休日",
    "振替休日",
    "天皇陛下譲位",
    "新天皇即位",
    "即位の日",
};

// The cells are laid out as the three-dimensional table the calendar knows:
// one empty year on either side, 12 months of 31 days each.
constexpr int kTableFirstYear = kHolidayFirstYear - 1;
constexpr int kTableYears = kHolidayLastYear - kHolidayFirstYear + 3;
using Table = std::array<std::uint8_t, kTableYears * 12 * 31>;

// Months take 31 cells whatever their length: 1 January 2011 is cell (1 * 12 + 0) * 31 + 0 = 372.
// A date such as 30 February has a cell of its own, which stays kNone.
int CellIndex(int year, unsigned month, unsigned day)
{
    return ((year - kTableFirstYear) * 12 + int(month) - 1) * 31 + int(day) - 1;
}

// The equinox days are set each year from the astronomical almanac; this
// approximation (valid 1980..2099) reproduces them. Integer arithmetic in
// millionths keeps the floor exact.
int VernalEquinoxDay(int year)
{
    const int n = year - 1980;
    // The first term drifts by the fraction of a year and n / 4 takes the leap days back out. For
    // 2026, n is 46: 31984024 / 1000000 = 31, less 11, gives 20 March.
    return (20843100 + 242194 * n) / 1000000 - n / 4;
}

int AutumnalEquinoxDay(int year)
{
    const int n = year - 1980;
    return (23248800 + 242194 * n) / 1000000 - n / 4;
}

class Builder
{
public:
    Builder()
        : m_first(sys_days(year(kHolidayFirstYear) / January / 1))
        , m_days((sys_days(year(kHolidayLastYear + 1) / January / 1) - m_first).count(), kNone)
    {
    }

    void Set(int y, unsigned m, unsigned d, Name name)
    {
        m_days[Offset(year(y) / month(m) / d)] = name;
    }

    void SetNthMonday(int y, unsigned m, unsigned n, Name name)
    {
        const year_month_day date(sys_days(year(y) / month(m) / Monday[n]));
        m_days[Offset(date)] = name;
    }

    void PlaceYear(int y)
    {
        Set(y, 1, 1, kNewYear);
        Set(y, 2, 11, kFoundation);
        if (y >= 2020)
            Set(y, 2, 23, kEmperor);
        Set(y, 4, 29, kShowa);
        Set(y, 5, 3, kConstitution);
        Set(y, 5, 4, kGreenery);
        Set(y, 5, 5, kChildren);
        Set(y, 11, 3, kCulture);
        Set(y, 11, 23, kLabour);
        if (y <= 2018)
            Set(y, 12, 23, kEmperor);

        SetNthMonday(y, 1, 2, kComingOfAge);
        SetNthMonday(y, 9, 3, kAgedDay);
        Set(y, 3, unsigned(VernalEquinoxDay(y)), kVernal);
        Set(y, 9, unsigned(AutumnalEquinoxDay(y)), kAutumnal);

        // The Olympic Games moved 海の日, スポーツの日 and 山の日 by law in
        // 2020 and, after the postponement, again in 2021.
        if (y == 2020) {
            Set(y, 7, 23, kMarine);
            Set(y, 7, 24, kSports);
            Set(y, 8, 10, kMountain);
        } else if (y == 2021) {
            Set(y, 7, 22, kMarine);
            Set(y, 7, 23, kSports);
            Set(y, 8, 8, kMountain);
        } else {
            SetNthMonday(y, 7, 3, kMarine);
            if (y >= 2016)
                Set(y, 8, 11, kMountain);
            SetNthMonday(y, 10, 2, y <= 2019 ? kHealthSports : kSports);
        }

        if (y == 2019) {
            Set(y, 4, 30, kAbdication);
            Set(y, 5, 1, kEnthronement);
            Set(y, 10, 22, kEnthronementCeremony);
        }
    }

    // A weekday squeezed between two holidays is a holiday too; it is judged
    // on the named holidays only, before any substitute exists.
    void PlaceCitizensHolidays()
    {
        // In September 2026 敬老の日 is the 21st and 秋分の日 the 23rd, so the 22nd becomes 国民の休日. The
        // loop leaves out the first and last day, which lack a neighbour on one side.
        std::vector<std::uint8_t> named = m_days;
        for (std::size_t i = 1; i + 1 < named.size(); ++i) {
            if (named[i] == kNone && !IsSunday(i) && named[i - 1] != kNone && named[i + 1] != kNone)
                m_days[i] = kCitizens;
        }
    }

    // A holiday on a Sunday moves its rest day to the first following day
    // without a holiday (a Sunday 4 May gives 6 May).
    void PlaceSubstitutes()
    {
        for (std::size_t i = 0; i < m_days.size(); ++i) {
            if (!IsSunday(i) || m_days[i] == kNone || m_days[i] == kSubstitute)
                continue;
            std::size_t next = i + 1;
            // Steps over named holidays and 国民の休日 alike, so a run of holidays pushes the rest day
            // behind its end.
            while (next < m_days.size() && m_days[next] != kNone)
                ++next;
            if (next < m_days.size())
                m_days[next] = kSubstitute;
        }
    }

    // Only Sundays still empty get the marker; a holiday on a Sunday keeps its name.
    void MarkSundays()
    {
        for (std::size_t i = 0; i < m_days.size(); ++i) {
            if (IsSunday(i) && m_days[i] == kNone)
                m_days[i] = kSunday;
        }
    }

    void CopyInto(Table& table) const
    {
        table.fill(kNone);
        for (std::size_t i = 0; i < m_days.size(); ++i) {
            const year_month_day date(m_first + days(i));
            table[CellIndex(int(date.year()), unsigned(date.month()), unsigned(date.day()))]
                = m_days[i];
        }
    }

private:
    // Days since 1 January of the first covered year. The date must be real and lie in the covered
    // years, as the result is used as an index without a check.
    std::size_t Offset(year_month_day date) const
    {
        return std::size_t((sys_days(date) - m_first).count());
    }

    bool IsSunday(std::size_t i) const { return weekday(m_first + days(i)) == Sunday; }

    // Must stay declared before m_days: members are initialised in this order, and the length of
    // m_days is computed from it.
    sys_days m_first;
    std::vector<std::uint8_t> m_days;
};

Table Build()
{
    Builder builder;
    for (int y = kHolidayFirstYear; y <= kHolidayLastYear; ++y)
        builder.PlaceYear(y);
    // The order matters: with Sundays marked earlier, a Monday before a Tuesday holiday would look
    // squeezed between two holidays, and an ordinary Sunday would get a substitute.
    builder.PlaceCitizensHolidays();
    builder.PlaceSubstitutes();
    builder.MarkSundays();
    Table table;
    builder.CopyInto(table);
    return table;
}

const Table& TheTable()
{
    // Built on the first call and kept; the language makes concurrent first calls wait for the one
    // initialisation.
    static const Table table = Build();
    return table;
}

} // namespace

void BuildHolidayTable()
{
    TheTable();
}

std::string HolidayText(int y, int m, int d)
{
    // Keeps the index inside the table. A day of 31 passes for a short month too and finds an
    // empty cell.
    if (y < kHolidayFirstYear || y > kHolidayLastYear || m < 1 || m > 12 || d < 1 || d > 31)
        return {};
    return kNames[TheTable()[CellIndex(y, unsigned(m), unsigned(d))]];
}

} // namespace memoran
