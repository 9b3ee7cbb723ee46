#pragma once

#include "core/file_error.h"

#include <cstdint>
#include <map>
#include <string>

namespace memoran {

// "caldav_state" in the state folder: what the last publishes left on the
// calendar server, so that the next one sends only what changed.
inline constexpr char kCalDavStateFileName[] = "caldav_state";

// One event this program put into a collection.
struct PublishedEvent
{
    std::string contentHash; // of the body without its DTSTAMP
    std::string etag; // as the server gave it; empty when it gave none
};

// One calendar collection published to, by its URL.
struct PublishedCollection
{
    std::string syncToken; // RFC 6578; empty: list the collection instead
    std::map<std::string, PublishedEvent> events; // by UID: only these are ever deleted
};

struct CalDavState
{
    std::map<std::string, PublishedCollection> collections; // by collection URL
    // The last publish, as the tools screen shows it.
    std::int64_t lastTime = 0; // seconds since the epoch, UTC; 0: never
    bool lastSucceeded = false;
    std::string lastResult;
};

// A missing file is an empty state.
IoResult ReadCalDavState(const std::string& stateFolder, CalDavState* state);
IoResult WriteCalDavState(const std::string& stateFolder, const CalDavState& state);

} // namespace memoran
