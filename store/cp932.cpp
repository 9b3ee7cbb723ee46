#include "store/cp932.h"

#include "core/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>
#include <vector>

namespace memoran {

namespace {

constexpr std::size_t kNone = std::string::npos;

// A data file holds 142,000 records of a few dozen distinct labels and the
// names, each name in a run of its registration's records: a small cache of
// recent field texts turns nearly every non-ASCII field into a lookup. Two
// ways per set, so that two frequent texts sharing a set do not evict each
// other on every record.
constexpr std::size_t kCacheSets = 256;
constexpr std::size_t kCacheWays = 2;
// Field texts are at most 20 bytes, 60 as UTF-8; longer ones are not worth a slot.
constexpr std::size_t kMaxCachedLength = 64;

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";
constexpr char kUnencodable = '?';

bool IsLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsTrailByte(unsigned char b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

bool IsAscii(std::string_view s)
{
    unsigned char any = 0;
    for (const char c : s)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

std::size_t AsciiPrefixLength(std::string_view s)
{
    std::size_t n = 0;
    while (n < s.size() && static_cast<unsigned char>(s[n]) < 0x80)
        ++n;
    return n;
}

// Bytes to drop at an undecodable position: a lead byte with a proper trail
// is one bad character; otherwise only the first byte goes, so that a space
// or letter after a stray lead byte still reads as itself.
std::size_t BadCp932Length(std::string_view rest)
{
    const auto b0 = static_cast<unsigned char>(rest[0]);
    if (IsLeadByte(b0) && rest.size() >= 2 && IsTrailByte(static_cast<unsigned char>(rest[1])))
        return 2;
    return 1;
}

// Bytes to drop at an unencodable position: a whole well-formed character
// that code page 932 lacks, or the maximal ill-formed subpart of broken
// UTF-8 (one "?" each, the usual replacement practice).
std::size_t BadUtf8Length(std::string_view rest)
{
    const auto b0 = static_cast<unsigned char>(rest[0]);
    std::size_t need = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0)
            lo = 0xA0; // overlong below
        if (b0 == 0xED)
            hi = 0x9F; // surrogates above
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F; // beyond U+10FFFF above
    }
    std::size_t i = 1;
    for (; i <= need && i < rest.size(); ++i) {
        const auto b = static_cast<unsigned char>(rest[i]);
        if (b < lo || b > hi)
            break;
        lo = 0x80;
        hi = 0xBF;
    }
    return i;
}

struct Converted
{
    std::string_view text; // valid until the next conversion on this thread
    std::size_t firstBad = kNone; // offset in text of the first replacement
};

struct CacheEntry
{
    std::string key;
    std::string value;
    std::size_t firstBad = kNone;
    bool filled = false;
};

class Converter
{
public:
    Converter()
        : m_toText(iconv_open("UTF-8", "CP932"))
        , m_toBytes(iconv_open("CP932", "UTF-8"))
        , m_decoded(kCacheSets * kCacheWays)
        , m_encoded(kCacheSets * kCacheWays)
    {
    }

    ~Converter()
    {
        if (m_toText != kNoDescriptor)
            iconv_close(m_toText);
        if (m_toBytes != kNoDescriptor)
            iconv_close(m_toBytes);
    }

    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Both directions leave ASCII as it is: 0x00-0x7F are the same bytes in
    // code page 932 and in UTF-8.
    Converted Decode(std::string_view bytes)
    {
        if (IsAscii(bytes))
            return {bytes, kNone};
        return Cached(m_decoded, bytes, [this](std::string_view in, std::string& out) {
            return Convert(m_toText, in, 3 * in.size(), kReplacementUtf8, BadCp932Length, out);
        });
    }

    Converted Encode(std::string_view utf8)
    {
        if (IsAscii(utf8))
            return {utf8, kNone};
        return Cached(m_encoded, utf8, [this](std::string_view in, std::string& out) {
            return Convert(
                m_toBytes, in, in.size(), std::string_view(&kUnencodable, 1), BadUtf8Length, out);
        });
    }

private:
    static inline const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

    template<class ConvertFn>
    Converted Cached(std::vector<CacheEntry>& cache, std::string_view in, ConvertFn convert)
    {
        if (in.size() > kMaxCachedLength) {
            const std::size_t firstBad = convert(in, m_scratch);
            return {m_scratch, firstBad};
        }
        // The set's first way is the most recently used one; a miss replaces
        // the second after moving the first there.
        CacheEntry* set = &cache[std::hash<std::string_view> {}(in) % kCacheSets * kCacheWays];
        auto holds = [in](const CacheEntry& e) { return e.filled && e.key == in; };
        if (!holds(set[0])) {
            std::swap(set[0], set[1]);
            if (!holds(set[0])) {
                set[0].firstBad = convert(in, set[0].value);
                set[0].key.assign(in);
                set[0].filled = true;
            }
        }
        return {set[0].value, set[0].firstBad};
    }

    // Converts all of `in`, putting `replacement` for each stretch that
    // `badLength` measures where iconv stops. Without a descriptor (no gconv
    // modules) every non-ASCII stretch counts as bad, so callers still see
    // the failure instead of a crash. Returns the first replacement's offset.
    static std::size_t Convert(iconv_t cd, std::string_view in, std::size_t outGuess,
        std::string_view replacement, std::size_t (*badLength)(std::string_view), std::string& out)
    {
        out.resize(outGuess + replacement.size());
        std::size_t used = 0;
        std::size_t firstBad = kNone;
        if (cd != kNoDescriptor)
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        while (!in.empty()) {
            std::size_t done = 0;
            int error = 0;
            if (cd != kNoDescriptor) {
                char* inPtr = const_cast<char*>(in.data());
                std::size_t inLeft = in.size();
                char* outPtr = out.data() + used;
                std::size_t outLeft = out.size() - used;
                if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
                    error = errno;
                done = in.size() - inLeft;
                used = out.size() - outLeft;
            } else {
                done = AsciiPrefixLength(in);
                if (done > out.size() - used) {
                    done = out.size() - used;
                    error = E2BIG;
                } else if (done < in.size()) {
                    error = EILSEQ;
                }
                std::copy_n(in.data(), done, out.data() + used);
                used += done;
            }
            in.remove_prefix(done);
            if (in.empty())
                break;
            if (error == E2BIG || out.size() - used < replacement.size()) {
                out.resize(2 * out.size());
                continue;
            }
            // EILSEQ, or EINVAL for a sequence cut off by the end of the input.
            if (firstBad == kNone)
                firstBad = used;
            std::copy_n(replacement.data(), replacement.size(), out.data() + used);
            used += replacement.size();
            in.remove_prefix(badLength(in));
        }
        out.resize(used);
        return firstBad;
    }

    iconv_t m_toText;
    iconv_t m_toBytes;
    std::vector<CacheEntry> m_decoded;
    std::vector<CacheEntry> m_encoded;
    std::string m_scratch;
};

Converter& ThreadConverter()
{
    thread_local Converter converter;
    return converter;
}

void SetOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// The reading rule for fixed fields: from the first NUL on is padding, and
// only U+0020 is trimmed (an ideographic space is part of the text). It
// holds for code page 932 bytes as for the text: 0x00 and 0x20 are never
// trail bytes, so they are the same characters before and after decoding.
std::string_view TrimFixedText(std::string_view text)
{
    return TrimSpaces(text.substr(0, text.find('\0')));
}

// Bytes of `bytes` that fit in `width` without splitting a double-byte
// character.
std::size_t CutLength(std::string_view bytes, std::size_t width)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t step = IsLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + step > width || i + step > bytes.size())
            break;
        i += step;
    }
    return i;
}

} // namespace

std::string DecodeCp932(std::string_view bytes, bool* ok)
{
    const Converted c = ThreadConverter().Decode(bytes);
    SetOk(ok, c.firstBad == kNone);
    return std::string(c.text);
}

std::string EncodeCp932(std::string_view utf8, bool* ok)
{
    const Converted c = ThreadConverter().Encode(utf8);
    SetOk(ok, c.firstBad == kNone);
    return std::string(c.text);
}

void EncodeField(std::string_view utf8, char* dest, std::size_t width, bool* ok)
{
    const Converted c = ThreadConverter().Encode(utf8);
    // The encoder writes whole characters only, so a text that fits needs no walk.
    const std::size_t kept = c.text.size() <= width ? c.text.size() : CutLength(c.text, width);
    std::copy_n(c.text.data(), kept, dest);
    std::fill_n(dest + kept, width - kept, ' ');
    SetOk(ok, c.firstBad == kNone || c.firstBad >= kept);
}

std::string EncodeField(std::string_view utf8, std::size_t width, bool* ok)
{
    std::string field(width, ' ');
    EncodeField(utf8, field.data(), width, ok);
    return field;
}

std::string DecodeField(std::string_view bytes, bool* ok)
{
    // Trimming the bytes first keeps the padding out of the cache key, and
    // what follows a NUL is not part of the text, so its bytes are not judged.
    const Converted c = ThreadConverter().Decode(TrimFixedText(bytes));
    SetOk(ok, c.firstBad == kNone);
    return std::string(c.text);
}

} // namespace memoran
