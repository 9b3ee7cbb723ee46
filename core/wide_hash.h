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
// and a final mix. Stable across builds and machines (calendar UIDs and the
// calendar state's content hashes are made from it), and wide enough, unlike
// the 64 bits of a file's ContentHash, that 142,000 occasions keep distinct
// UIDs by a wide margin.
HashText WideHash(std::string_view bytes);

inline std::string WideHashString(std::string_view bytes)
{
    return WideHash(bytes).text;
}

} // namespace memoran
