#pragma once

#include "core/file_error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace memoran {

// "notice_state" in the state folder: the day `memoran --notify` last posted
// its notices and the ids the notification server gave them, so that a
// day's set is posted once and the next day's replaces it.
inline constexpr char kNoticeStateFileName[] = "notice_state";

struct NoticeState
{
    std::string day; // "yyyy/mm/dd"; empty: never posted
    std::vector<std::uint32_t> ids; // in the order posted; 0 never stands here
};

// A missing file is an empty state.
IoResult ReadNoticeState(const std::string& stateFolder, NoticeState* state);
IoResult WriteNoticeState(const std::string& stateFolder, const NoticeState& state);

} // namespace memoran
