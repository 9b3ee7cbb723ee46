#pragma once

#include <string>
#include <string_view>

namespace memoran {

// 32 lower-case hex digits and a terminating zero.
struct HashText
{
    char text[33];
};

// A 128-bit hash of `bytes` as hex: two FNV-1a passes with different offsets
// and a final mix. Stable across builds and machines (calendar UIDs, the
// state files' content hashes and the master's identity are made from it),
// and wide enough that 142,000 occasions keep distinct values by a wide margin.
HashText ContentHash(std::string_view bytes);

inline std::string ContentHashString(std::string_view bytes)
{
    return ContentHash(bytes).text;
}

} // namespace memoran
