/*
 * Answers what day it is from three sources, tried in order: a date set by a test, one from the
 * environment, then the system clock in local time. The environment text has its dashes turned
 * into slashes, so ParseDate alone judges whether a date exists.
 */
#include "core/clock.h"
#include "core/clock_testing.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

namespace memoran {

namespace {

std::optional<Ymd>& TestingToday()
{
    static std::optional<Ymd> today;
    return today;
}

const std::optional<Ymd>& EnvironmentToday()
{
    // The variable is read once, so changing it later has no effect and the warning appears at
    // most once.
    static const std::optional<Ymd> today
        = TodayFromEnvironmentValue(std::getenv("MEMORAKU_TODAY"), std::cerr);
    return today;
}

Ymd SystemToday()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

} // namespace

Ymd Today()
{
    if (TestingToday())
        return *TestingToday();
    if (EnvironmentToday())
        return *EnvironmentToday();
    return SystemToday();
}

void SetTodayForTesting(std::optional<Ymd> today)
{
    TestingToday() = today;
}

std::optional<Ymd> ParseTodayOverride(std::string_view value)
{
    // The date rules read "yyyy/mm/dd"; the variable uses ISO dashes.
    if (value.find('/') != std::string_view::npos)
        return std::nullopt;
    std::string text(value);
    for (char& c : text) {
        if (c == '-')
            c = '/';
    }
    // ParseDate trims surrounding spaces, so without this check " 2024-01-05" would be accepted.
    if (text.find(' ') != std::string::npos)
        return std::nullopt;
    return ParseDate(text);
}

std::optional<Ymd> TodayFromEnvironmentValue(const char* value, std::ostream& warnings)
{
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    std::optional<Ymd> today = ParseTodayOverride(value);
    if (!today) {
        warnings << "memoran: MEMORAKU_TODAY=\"" << value
                 << "\" is not a date yyyy-mm-dd; using the system date\n";
    }
    return today;
}

} // namespace memoran
