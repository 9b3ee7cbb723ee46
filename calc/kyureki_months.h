#pragma once

#include <cstdint>
#include <span>

namespace memoran {

// The first day of one 旧暦 month.
struct KyurekiMonthStart
{
    std::int32_t firstDay; // days since 1970-01-01
    std::int16_t year; // the Gregorian year its 1月1日 fell in
    std::int8_t month; // 1..12; a leap month has the number of the month before it
    std::int8_t leap; // 1 for a 閏月
};

// Every 旧暦 month from the one holding 1912-01-01 to the one holding
// 2100-12-31, in order.
std::span<const KyurekiMonthStart> KyurekiMonths();

} // namespace memoran
