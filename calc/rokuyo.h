#pragma once

#include "core/dates.h"

#include <optional>
#include <span>
#include <string>

namespace memoran {

// The years almanacs publish the 六曜 for. Before 1912 ICU computes the
// lunisolar calendar at another meridian than Japan's, which puts some new
// moons on the wrong day; after 2100 nobody prints it.
inline constexpr int kFirstRokuyoYear = 1912;
inline constexpr int kLastRokuyoYear = 2100;

// A date of the 旧暦, the Japanese lunisolar calendar.
struct KyurekiDate
{
    int year = 0; // the Gregorian year its 1月1日 fell in
    int month = 0; // 1..12; a leap month has the number of the month before it
    bool leap = false; // 閏月
    int day = 0; // 1..30

    bool operator==(const KyurekiDate&) const = default;
};

// In the almanac's order: 旧暦 1月1日 is always 先勝.
enum class Rokuyo { Sensho, Tomobiki, Senbu, Butsumetsu, Taian, Shakko };

// The 旧暦 date of a Gregorian date, as ICU's lunisolar calendar at UTC+9
// gives it (kept in a table); nothing outside kFirstRokuyoYear..kLastRokuyoYear.
std::optional<KyurekiDate> KyurekiDateOf(Ymd date);
std::optional<KyurekiDate> KyurekiDateOf(int year, int month, int day);
// The 旧暦 dates of out.size() days from `first` on, in one pass.
void KyurekiDatesFrom(Ymd first, std::span<std::optional<KyurekiDate>> out);

// (旧暦 month + day) mod 6 counted from 大安; a leap month counts as its month.
Rokuyo RokuyoOf(const KyurekiDate& date);
std::optional<Rokuyo> RokuyoOf(Ymd date);

// "先勝", "友引", "先負", "仏滅", "大安" or "赤口".
const std::string& RokuyoText(Rokuyo rokuyo);

// The 六曜 name of a date; empty outside kFirstRokuyoYear..kLastRokuyoYear.
std::string RokuyoName(int year, int month, int day);

// "旧暦 2025年閏6月1日".
std::string KyurekiText(const KyurekiDate& date);

} // namespace memoran
