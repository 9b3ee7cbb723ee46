/*
 * Saves and reloads what calendar publishing remembers: the last run's time and result, and for
 * each collection URL its sync token and the events' hashes and etags. Each line starts with a
 * tag. Event lines do not name their collection but belong to the collection line before them, so
 * the order of lines matters.
 */
#include "store/caldav_state.h"

#include "store/state_lines.h"

#include <charconv>
#include <vector>

namespace memoran {

namespace {

constexpr char kHeader[] = "memoraku caldav state 1";
constexpr char kLastLine[] = "last";
constexpr char kCollectionLine[] = "collection";
constexpr char kEventLine[] = "event";

} // namespace

IoResult ReadCalDavState(const std::string& stateFolder, CalDavState* state)
{
    *state = {};
    std::vector<std::vector<std::string>> lines;
    // The result is returned only at the end; whatever lines were delivered are still parsed.
    IoResult read = ReadStateLines(stateFolder + kCalDavStateFileName, kHeader, &lines);
    PublishedCollection* collection = nullptr;
    for (std::vector<std::string>& f : lines) {
        // A line with an unknown tag or another field count is skipped, and the rest still loads.
        if (f.size() == 4 && f[0] == kLastLine) {
            // Text that is not a number leaves lastTime at its reset value.
            std::from_chars(f[1].data(), f[1].data() + f[1].size(), state->lastTime);
            state->lastSucceeded = f[2] == "1";
            state->lastResult = std::move(f[3]);
        } else if (f.size() == 3 && f[0] == kCollectionLine) {
            collection = &state->collections[f[1]];
            collection->syncToken = std::move(f[2]);
        } else if (f.size() == 4 && f[0] == kEventLine && collection != nullptr) {
            collection->events[f[1]] = {std::move(f[2]), std::move(f[3])};
        }
    }
    return read;
}

IoResult WriteCalDavState(const std::string& stateFolder, const CalDavState& state)
{
    std::string body = StateLine({kLastLine, std::to_string(state.lastTime),
        state.lastSucceeded ? "1" : "0", state.lastResult});
    for (const auto& [url, collection] : state.collections) {
        // Written even for a collection without events, so its sync token is kept.
        body += StateLine({kCollectionLine, url, collection.syncToken});
        for (const auto& [uid, event] : collection.events)
            body += StateLine({kEventLine, uid, event.contentHash, event.etag});
    }
    return WriteStateFile(stateFolder, kCalDavStateFileName, kHeader, body);
}

} // namespace memoran
