// The grid's sort: keys built from the cells, then a radix sort of the keys.
#include "core/grid.h"

#include "core/grid_internal.h"
#include "core/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace memoran {

using grid_internal::ColumnCells;
using grid_internal::InlineCell;
using grid_internal::Layout;
using grid_internal::RowInfo;

namespace {

// Sort keys are unsigned numbers in the order of their texts, sorted by a
// radix sort: no comparisons are made, which in a comparison sort of 142,000
// dates are mostly branches the processor guesses wrong.

// A number's bits turned so that their unsigned order is the numeric order.
struct NumberKey
{
    std::uint64_t bits;
    std::uint32_t index; // data row
};

NumberKey MakeNumberKey(double value, std::uint32_t index)
{
    if (value == 0)
        value = 0; // -0 is 0
    std::uint64_t bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof bits);
    constexpr std::uint64_t kSign = std::uint64_t(1) << 63;
    return {(bits & kSign) != 0 ? ~bits : bits | kSign, index};
}

constexpr std::size_t kKeyBytes = 16;

// The first 16 bytes of a text as two big-endian words, zero-padded: when they
// differ they order the texts as a byte-wise comparison would, without
// touching the text itself. `size` is the text's length, capped just above
// 16: only texts alike in those bytes and longer than them are read again.
struct TextKey
{
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t index; // data row
    std::uint32_t size;
};

std::uint64_t BigEndianWord(const char* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

// Whole-word reads only: a short text's second word is read ending at its
// last byte and shifted into place.
TextKey MakeTextKey(std::string_view text, std::uint32_t index)
{
    const char* bytes = text.data();
    const std::size_t size = text.size();
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    if (size >= kKeyBytes) {
        high = BigEndianWord(bytes);
        low = BigEndianWord(bytes + 8);
    } else if (size >= 8) {
        high = BigEndianWord(bytes);
        if (size > 8)
            low = BigEndianWord(bytes + size - 8) << (8 * (kKeyBytes - size));
    } else {
        for (std::size_t i = 0; i < size; ++i)
            high |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (56 - 8 * i);
    }
    return {high, low, index, std::uint32_t(std::min(size, kKeyBytes + 1))};
}

// Byte `d` of a key, 0 the least significant.
constexpr std::size_t kNumberDigits = 8;
unsigned Digit(const NumberKey& key, std::size_t d)
{
    return unsigned(key.bits >> (8 * d)) & 0xFF;
}

// The capped size is the least significant digit: of two texts alike in their
// padded first 16 bytes, the shorter one is a prefix of the longer.
constexpr std::size_t kTextDigits = 17;
unsigned Digit(const TextKey& key, std::size_t d)
{
    if (d == 0)
        return key.size;
    if (d <= 8)
        return unsigned(key.low >> (8 * (d - 1))) & 0xFF;
    return unsigned(key.high >> (8 * (d - 9))) & 0xFF;
}

constexpr std::size_t kPackedDigits = 8;
unsigned Digit(std::uint64_t key, std::size_t d)
{
    return unsigned(key >> (8 * d)) & 0xFF;
}

// Sets in `differences` the bits in which `key` differs from `first`.
void MarkDifferences(NumberKey& differences, const NumberKey& key, const NumberKey& first)
{
    differences.bits |= key.bits ^ first.bits;
}

void MarkDifferences(TextKey& differences, const TextKey& key, const TextKey& first)
{
    differences.high |= key.high ^ first.high;
    differences.low |= key.low ^ first.low;
    differences.size |= key.size ^ first.size;
}

void MarkDifferences(std::uint64_t& differences, std::uint64_t key, std::uint64_t first)
{
    differences |= key ^ first;
}

using Counts = std::array<std::uint32_t, 256>;

// Bucket starts for one digit; descending takes the buckets from the top.
Counts BucketStarts(const Counts& counts, bool descending)
{
    Counts starts;
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        std::size_t bucket = descending ? 255 - i : i;
        starts[bucket] = start;
        start += counts[bucket];
    }
    return starts;
}

// Least significant digit first, so each pass keeps the order of the one
// before and equal keys keep their order. Digits all keys share (the '/' of
// dates, their padding) are neither counted nor passed over. The result ends
// in `keys`; `scratch` is the second buffer.
template<class Key, std::size_t Digits>
void RadixSort(std::span<Key> keys, std::vector<Key>& scratch, bool descending)
{
    if (keys.size() < 2)
        return;
    Key differences {};
    for (const Key& key : keys)
        MarkDifferences(differences, key, keys.front());
    std::array<bool, Digits> varies;
    for (std::size_t d = 0; d < Digits; ++d)
        varies[d] = Digit(differences, d) != 0;
    std::array<Counts, Digits> counts {};
    for (const Key& key : keys)
        for (std::size_t d = 0; d < Digits; ++d)
            if (varies[d])
                ++counts[d][Digit(key, d)];
    scratch.resize(keys.size());
    Key* from = keys.data();
    Key* to = scratch.data();
    for (std::size_t d = 0; d < Digits; ++d) {
        if (!varies[d])
            continue;
        Counts next = BucketStarts(counts[d], descending);
        for (std::size_t i = 0; i < keys.size(); ++i)
            to[next[Digit(from[i], d)]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys.data())
        std::copy(from, from + keys.size(), keys.data());
}

// The data rows of `keys` (given in row order) in key order.
template<class Key, std::size_t Digits>
std::vector<std::uint32_t> SortedRows(std::vector<Key>& keys, bool descending)
{
    std::vector<Key> scratch;
    RadixSort<Key, Digits>(std::span<Key>(keys), scratch, descending);
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const Key& key : keys)
        order.push_back(key.index);
    return order;
}

// A pooled column's keys, worked out once per distinct text.
struct PooledKey
{
    bool number;
    double value;
    TextKey text;
};

} // namespace

void SortPackedKeys(std::span<std::uint64_t> keys, std::vector<std::uint64_t>& scratch)
{
    RadixSort<std::uint64_t, kPackedDigits>(keys, scratch, false);
}

void Grid::Sort(int col, SortOrder order, bool numericOnly)
{
    auto& impl = *m_impl;
    if (!impl.ValidCol(col))
        return;
    const std::size_t first = std::size_t(std::min(impl.fixedRows, Rows()));
    const std::size_t count = impl.rows.size() - first;
    if (count < 2)
        return;

    const ColumnCells& column = impl.cells[std::size_t(col)];
    const std::vector<RowInfo>& rows = impl.rows;
    auto textOf = [&](std::uint32_t index) { return column.Text(rows[first + index].slot); };
    std::vector<NumberKey> numbers;
    std::vector<TextKey> texts;
    numbers.reserve(count);
    texts.reserve(numericOnly ? 0 : count);
    bool anyLong = false;
    auto add = [&](std::string_view text, std::uint32_t i) {
        double value = 0;
        if (ParseNumber(text, &value)) {
            numbers.push_back(MakeNumberKey(value, i));
        } else if (numericOnly) {
            numbers.push_back(MakeNumberKey(0, i));
        } else {
            texts.push_back(MakeTextKey(text, i));
            anyLong |= text.size() > kKeyBytes;
        }
    };
    // After a sort the slots are scattered and each cell is a cache miss;
    // asking for the cells some rows ahead overlaps the misses.
    constexpr std::size_t kAhead = 16;
    if (column.CellLayout() == Layout::Pooled) {
        const auto& pool = column.Pool();
        std::vector<PooledKey> keys(pool.Size());
        for (std::uint32_t id = 0; id < keys.size(); ++id) {
            std::string_view text = pool.Get(id);
            PooledKey& key = keys[id];
            key.number = ParseNumber(text, &key.value);
            if (!key.number && numericOnly) {
                key.number = true;
                key.value = 0;
            }
            key.text = MakeTextKey(text, 0);
            anyLong |= !key.number && text.size() > kKeyBytes;
        }
        const auto& ids = column.Ids();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i + kAhead < count)
                __builtin_prefetch(&ids[rows[first + i + kAhead].slot]);
            const PooledKey& key = keys[ids[rows[first + i].slot]];
            if (key.number) {
                numbers.push_back(MakeNumberKey(key.value, i));
            } else {
                texts.push_back(key.text);
                texts.back().index = i;
            }
        }
    } else {
        const auto& cells = column.Inline();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i + kAhead < count)
                __builtin_prefetch(&cells[rows[first + i + kAhead].slot]);
            add(column.InlineText(cells[rows[first + i].slot]), i);
        }
    }
    bool descending = order == SortOrder::Descending;
    std::vector<std::uint32_t> numberOrder
        = SortedRows<NumberKey, kNumberDigits>(numbers, descending);
    std::vector<std::uint32_t> textOrder = SortedRows<TextKey, kTextDigits>(texts, descending);

    // Texts alike in their first 16 bytes and longer stand together now, in
    // row order; their full texts decide.
    auto alike = [&](std::uint32_t a, std::uint32_t b) {
        std::string_view x = textOf(a);
        std::string_view y = textOf(b);
        return x.size() > kKeyBytes && y.size() > kKeyBytes
            && std::memcmp(x.data(), y.data(), kKeyBytes) == 0;
    };
    for (auto run = textOrder.begin(); anyLong && run != textOrder.end();) {
        auto end = run + 1;
        while (end != textOrder.end() && alike(*run, *end))
            ++end;
        if (end - run > 1)
            std::sort(run, end, [&](std::uint32_t a, std::uint32_t b) {
                int c = textOf(a).compare(textOf(b));
                if (c != 0)
                    return descending ? c > 0 : c < 0;
                return a < b;
            });
        run = end;
    }

    // Numbers come before texts; descending turns the whole order round. Only
    // the row records move; the cells stay where they are.
    std::vector<RowInfo> sorted;
    sorted.reserve(rows.size());
    sorted.insert(sorted.end(), rows.begin(), rows.begin() + std::ptrdiff_t(first));
    auto take = [&](const std::vector<std::uint32_t>& indices) {
        for (std::size_t i = 0; i < indices.size(); ++i) {
            if (i + kAhead < indices.size())
                __builtin_prefetch(&rows[first + indices[i + kAhead]]);
            sorted.push_back(rows[first + indices[i]]);
        }
    };
    if (descending) {
        take(textOrder);
        take(numberOrder);
    } else {
        take(numberOrder);
        take(textOrder);
    }
    impl.rows.swap(sorted);
    impl.shownDirty = true;
    impl.NotifyReset();
}

} // namespace memoran
