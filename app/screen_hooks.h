#pragma once

#include <functional>

namespace memoran {

// Places where the shell calls into a screen by name. A screen fills its
// hooks when it is built; calling an empty hook does nothing, so the shell
// and the start-up sequence never depend on which screens exist yet.
enum class ScreenHook {
    LayOutCalendar, // calendar grid layout, holiday labels and icon places
    RefreshMonth, // fill the calendar for CurrentYear / CurrentMonth
    ShowTodayMonth, // set the calendar captions to today's month and fill it
    PlaceIconPalette, // the registration screen's 20 icons
    FillChoiceLists, // the registration screen's choice lists
    SetListYearBox, // the list screen's year search box to today's year
    SetSettingsBoxes, // the tools screen's two "表示しない" check boxes
    BuildUpcomingList, // the upcoming-events list
    OpeningWindow, // the one-point comment or the upcoming-events window
    Count
};

void SetScreenHook(ScreenHook hook, std::function<void()> action);
void RunScreenHook(ScreenHook hook);
bool HasScreenHook(ScreenHook hook);
// Empties every hook (tests that build screens anew).
void ClearScreenHooks();

} // namespace memoran
