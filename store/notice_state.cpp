/*
 * Stores the day of the last notices and their ids as tagged lines under a fixed header. Reader
 * and writer share the header and the two tags, so a change to any of them changes both directions
 * and no longer matches files already written.
 */
#include "store/notice_state.h"

#include "store/state_lines.h"

#include <charconv>

namespace memoran {

namespace {

constexpr char kHeader[] = "memoraku notice state 1";
constexpr char kDayLine[] = "day";
constexpr char kIdLine[] = "id";

} // namespace

IoResult ReadNoticeState(const std::string& stateFolder, NoticeState* state)
{
    *state = {};
    std::vector<std::vector<std::string>> lines;
    IoResult read = ReadStateLines(stateFolder + kNoticeStateFileName, kHeader, &lines);
    // Lines with another tag or field count are skipped without an error; if several day lines
    // stand in the file, the last one wins.
    for (std::vector<std::string>& f : lines) {
        if (f.size() == 2 && f[0] == kDayLine) {
            state->day = std::move(f[1]);
        } else if (f.size() == 2 && f[0] == kIdLine) {
            std::uint32_t id = 0;
            // The number must fill the whole field: "17x" stops at the x and is dropped, as are
            // "-1", a value above 4294967295 and 0.
            const auto [end, error] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), id);
            if (error == std::errc() && end == f[1].data() + f[1].size() && id != 0)
                state->ids.push_back(id);
        }
    }
    return read;
}

IoResult WriteNoticeState(const std::string& stateFolder, const NoticeState& state)
{
    std::string body = StateLine({kDayLine, state.day});
    for (std::uint32_t id : state.ids)
        body += StateLine({kIdLine, std::to_string(id)});
    return WriteStateFile(stateFolder, kNoticeStateFileName, kHeader, body);
}

} // namespace memoran
