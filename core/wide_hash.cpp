#include "core/wide_hash.h"

#include <cstdint>

namespace memoran {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

std::uint64_t Mixed(std::uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash;
}

// Written by hand because snprintf took a tenth of a calendar export.
void AppendHex(std::uint64_t value, char* to)
{
    constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 15; i >= 0; --i) {
        to[i] = kDigits[value & 0xf];
        value >>= 4;
    }
}

} // namespace

// Both passes in one loop: the multiplications of one do not wait for the other's.
HashText WideHash(std::string_view bytes)
{
    std::uint64_t first = 0xcbf29ce484222325ULL;
    std::uint64_t second = 0x84222325cbf29ce4ULL;
    for (unsigned char c : bytes) {
        first = (first ^ c) * kFnvPrime;
        second = (second ^ c) * kFnvPrime;
    }
    HashText hash;
    AppendHex(Mixed(first), hash.text);
    AppendHex(Mixed(second), hash.text + 16);
    hash.text[32] = '\0';
    return hash;
}

} // namespace memoran
