#include "core/grid_internal.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace memoran {

namespace {

// Below this many distinct texts a column is always pooled and its pool is
// only tidied; a large table also needs more than one distinct text in 16
// cells before the ids stop paying for themselves.
constexpr std::size_t kMinPoolLimit = 256;
constexpr std::size_t kCellsPerPooledText = 16;
// A map of styled cells costs about ten times a dense entry per cell.
constexpr std::size_t kMinDenseStyles = 64;
constexpr std::size_t kCellsPerSparseStyle = 8;

// Cell texts are short, so a word at a time with a multiply beats a general
// byte hash on the path of every fill.
std::uint32_t HashText(std::string_view text)
{
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = std::uint64_t(n) * 0x9E3779B97F4A7C15ull;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    // The tail in whole loads (overlapping ones): bytes copied one by one into
    // a word and read back as a word stall the processor.
    std::uint64_t tail = 0;
    if (text.size() >= 8) {
        std::memcpy(&tail, text.data() + text.size() - 8, 8);
    } else if (n >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        tail = std::uint64_t(first) << 32 | last;
    } else if (n > 0) {
        auto byte = [p](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(p[i])); };
        tail = byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1);
    }
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return std::uint32_t(h);
}

} // namespace

namespace grid_internal {

std::size_t StyleHash::operator()(const CellStyle& s) const noexcept
{
    std::size_t h = std::hash<std::string>()(s.fontName);
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(s.back);
    mix(s.fore);
    std::uint32_t sizeBits = 0;
    static_assert(sizeof(float) == sizeof(sizeBits));
    float size = s.fontSize == 0 ? 0.0f : s.fontSize; // -0 and 0 compare equal
    std::memcpy(&sizeBits, &size, sizeof(size));
    mix(sizeBits);
    mix(std::uint64_t(std::uint8_t(s.bold)) | (std::uint64_t(s.align) << 8)
        | (std::uint64_t(s.pictureAlign) << 16));
    mix(std::uint64_t(std::uint32_t(s.picture)));
    return h;
}

TextPool::TextPool()
    : m_starts {0, 0}
    , m_hashes {0}
    , m_buckets(16, 0)
{
}

// The bucket holding `text`, or the free bucket where it would go.
std::uint32_t TextPool::Probe(std::string_view text, std::uint32_t hash) const
{
    const std::size_t mask = m_buckets.size() - 1;
    for (std::size_t b = hash & mask;; b = (b + 1) & mask) {
        std::uint32_t entry = m_buckets[b];
        if (entry == 0)
            return std::uint32_t(b);
        if (m_hashes[entry - 1] == hash && SameText(Get(entry - 1), text))
            return std::uint32_t(b);
    }
}

std::uint32_t TextPool::Intern(std::string_view text)
{
    if (text.empty())
        return 0;
    const std::uint32_t hash = HashText(text);
    const std::uint32_t bucket = Probe(text, hash);
    if (m_buckets[bucket] != 0)
        return m_buckets[bucket] - 1;
    const std::uint32_t id = std::uint32_t(Size());
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_starts.push_back(std::uint32_t(m_bytes.size()));
    m_hashes.push_back(hash);
    m_buckets[bucket] = id + 1;
    // At most half full, so that a probe ends after a step or two.
    if (Size() * 2 > m_buckets.size())
        Rehash(m_buckets.size() * 2);
    return id;
}

void TextPool::Rehash(std::size_t buckets)
{
    m_buckets.assign(buckets, 0);
    const std::size_t mask = buckets - 1;
    for (std::uint32_t id = 1; id < Size(); ++id) {
        std::size_t b = m_hashes[id] & mask;
        while (m_buckets[b] != 0)
            b = (b + 1) & mask;
        m_buckets[b] = id + 1;
    }
}

void TextPool::Clear()
{
    m_bytes.clear();
    m_starts.resize(2);
    m_starts[1] = 0;
    m_hashes.resize(1);
    std::fill(m_buckets.begin(), m_buckets.end(), 0);
}

std::uint32_t ColumnCells::PooledId(const InlineCell& cell)
{
    std::uint32_t id = 0;
    std::memcpy(&id, cell.bytes, sizeof id);
    return id;
}

// In place: a cell built aside and copied would be read back as words before
// its byte-wise stores have landed.
namespace {

// Up to 16 bytes with fixed-size moves that the compiler inlines: a library
// call per cell would cost more than the copy on a 142,000-row load.
void CopySmall(char* to, const char* from, std::size_t n)
{
    if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

} // namespace

void ColumnCells::WriteInline(InlineCell& cell, std::string_view text)
{
    cell = InlineCell {};
    if (text.size() <= InlineCell::kCapacity) {
        if (!text.empty()) // an empty view may have no data at all
            CopySmall(cell.bytes, text.data(), text.size());
        cell.size = std::uint8_t(text.size());
    } else {
        std::uint32_t id = m_pool.Intern(text);
        std::memcpy(cell.bytes, &id, sizeof id);
        cell.size = InlineCell::kPooled;
    }
}

// Equal pooled texts have equal ids, so a pooled cell's old text is never read.
bool ColumnCells::SetText(std::uint32_t slot, std::string_view text)
{
    if (m_layout == Layout::Pooled) {
        // A generation writes one registration's rows together: their names repeat.
        if (!SameText(m_pool.Get(m_lastId), text))
            m_lastId = m_pool.Intern(text);
        const std::uint32_t id = m_lastId;
        if (m_ids[slot] == id)
            return false;
        m_ids[slot] = id;
    } else {
        InlineCell& cell = m_inline[slot];
        if (text.size() <= InlineCell::kCapacity) {
            if (cell.size <= InlineCell::kCapacity
                && SameText(std::string_view(cell.bytes, cell.size), text))
                return false;
        } else if (cell.size == InlineCell::kPooled && SameText(InlineText(cell), text)) {
            return false;
        }
        WriteInline(cell, text);
    }
    if (m_pool.Size() > m_poolLimit)
        TidyPool();
    return true;
}

void ColumnCells::TidyPool()
{
    constexpr std::uint32_t kUnused = TextPool::kNone;
    std::vector<std::uint32_t> remap(m_pool.Size(), kUnused);
    std::size_t live = 0;
    std::size_t shortLive = 0;
    auto mark = [&](std::uint32_t id) {
        if (remap[id] != kUnused)
            return;
        remap[id] = 0;
        ++live;
        shortLive += m_pool.Get(id).size() <= InlineCell::kCapacity;
    };
    if (m_layout == Layout::Pooled) {
        for (std::uint32_t id : m_ids)
            mark(id);
        // Many distinct texts that fit a cell: ids and a pool would only add to them.
        if (live > std::max(kMinPoolLimit, m_slots / kCellsPerPooledText) && shortLive * 2 > live) {
            ToInline();
            return;
        }
    } else {
        for (const InlineCell& cell : m_inline)
            if (cell.size == InlineCell::kPooled)
                mark(PooledId(cell));
    }
    TextPool kept;
    for (std::uint32_t id = 0; id < remap.size(); ++id)
        if (remap[id] != kUnused)
            remap[id] = kept.Intern(m_pool.Get(id));
    if (m_layout == Layout::Pooled) {
        for (std::uint32_t& id : m_ids)
            id = remap[id];
    } else {
        for (InlineCell& cell : m_inline) {
            if (cell.size == InlineCell::kPooled) {
                std::uint32_t id = remap[PooledId(cell)];
                std::memcpy(cell.bytes, &id, sizeof id);
            }
        }
    }
    m_pool = std::move(kept);
    m_lastId = 0;
    m_poolLimit = std::max(kMinPoolLimit, 2 * m_pool.Size());
}

void ColumnCells::ToInline()
{
    TextPool old = std::move(m_pool);
    m_pool = TextPool();
    m_inline.resize(m_slots);
    for (std::size_t slot = 0; slot < m_slots; ++slot)
        WriteInline(m_inline[slot], old.Get(m_ids[slot]));
    // Only one of the two blocks is kept, so that the column costs what its layout says.
    std::vector<std::uint32_t>().swap(m_ids);
    m_layout = Layout::Inline;
    m_lastId = 0;
    m_poolLimit = std::max(kMinPoolLimit, 2 * m_pool.Size());
}

std::uint32_t ColumnCells::Style(std::uint32_t slot) const
{
    if (m_denseStyles)
        return m_styles[slot];
    if (m_sparseStyles.empty())
        return 0;
    auto it = m_sparseStyles.find(slot);
    return it == m_sparseStyles.end() ? 0 : it->second;
}

void ColumnCells::SetStyle(std::uint32_t slot, std::uint32_t style)
{
    if (m_denseStyles) {
        m_styles[slot] = style;
        return;
    }
    if (style == 0) {
        m_sparseStyles.erase(slot);
        return;
    }
    m_sparseStyles[slot] = style;
    if (m_sparseStyles.size() > std::max(kMinDenseStyles, m_slots / kCellsPerSparseStyle)) {
        m_styles.assign(m_slots, 0);
        for (auto [at, look] : m_sparseStyles)
            m_styles[at] = look;
        std::unordered_map<std::uint32_t, std::uint32_t>().swap(m_sparseStyles);
        m_denseStyles = true;
    }
}

void ColumnCells::Resize(std::size_t slots)
{
    if (m_layout == Layout::Pooled)
        m_ids.resize(slots, 0);
    else
        m_inline.resize(slots, InlineCell {});
    if (m_denseStyles)
        m_styles.resize(slots, 0);
    else if (slots < m_slots)
        std::erase_if(m_sparseStyles, [slots](const auto& entry) { return entry.first >= slots; });
    m_slots = slots;
}

void ColumnCells::Move(std::uint32_t from, std::uint32_t to)
{
    if (m_layout == Layout::Pooled)
        m_ids[to] = m_ids[from];
    else
        m_inline[to] = m_inline[from];
    SetStyle(to, Style(from));
}

void ColumnCells::Swap(std::uint32_t a, std::uint32_t b)
{
    if (m_layout == Layout::Pooled)
        std::swap(m_ids[a], m_ids[b]);
    else
        std::swap(m_inline[a], m_inline[b]);
    std::uint32_t lookA = Style(a);
    std::uint32_t lookB = Style(b);
    SetStyle(a, lookB);
    SetStyle(b, lookA);
}

void ColumnCells::Clear(std::size_t slots)
{
    m_pool.Clear();
    m_lastId = 0;
    // The limit stays: a refill of the same table has as many distinct texts.
    if (m_layout == Layout::Pooled)
        m_ids.assign(slots, 0);
    else
        m_inline.assign(slots, InlineCell {});
    // A column that once had many looks keeps its block: it is refilled alike.
    if (m_denseStyles)
        m_styles.assign(slots, 0);
    else
        m_sparseStyles.clear();
    m_slots = slots;
}

void ColumnCells::Load(std::size_t first, std::size_t count, const GridColumnTexts& texts,
    std::string& scratchBytes, std::vector<std::uint32_t>& scratchEnds)
{
    // The header texts live in the pool or the block about to be rebuilt.
    scratchBytes.clear();
    scratchEnds.clear();
    for (std::uint32_t slot = 0; slot < first; ++slot) {
        scratchBytes += Text(slot);
        scratchEnds.push_back(std::uint32_t(scratchBytes.size()));
    }
    auto header = [&](std::size_t slot) {
        std::size_t begin = slot == 0 ? 0 : scratchEnds[slot - 1];
        return std::string_view(scratchBytes).substr(begin, scratchEnds[slot] - begin);
    };
    m_pool.Clear();
    m_lastId = 0;
    const std::size_t total = first + count;
    const bool pooled = !texts.ids.empty() || !texts.pool.empty() || texts.texts.empty();
    if (pooled) {
        if (m_layout != Layout::Pooled)
            std::vector<InlineCell>().swap(m_inline);
        m_layout = Layout::Pooled;
        m_ids.resize(total);
        for (std::size_t slot = 0; slot < first; ++slot)
            m_ids[slot] = m_pool.Intern(header(slot));
        // The header is copied into the pool now, so its scratch can map the loader's ids.
        std::vector<std::uint32_t>& remap = scratchEnds;
        remap.resize(texts.pool.size());
        for (std::size_t i = 0; i < texts.pool.size(); ++i)
            remap[i] = m_pool.Intern(texts.pool[i]);
        for (std::size_t r = 0; r < count; ++r) {
            std::uint32_t id = r < texts.ids.size() ? texts.ids[r] : TextPool::kNone;
            m_ids[first + r] = id < remap.size() ? remap[id] : 0;
        }
    } else {
        if (m_layout != Layout::Inline)
            std::vector<std::uint32_t>().swap(m_ids);
        m_layout = Layout::Inline;
        m_inline.resize(total);
        for (std::size_t slot = 0; slot < first; ++slot)
            WriteInline(m_inline[slot], header(slot));
        for (std::size_t r = 0; r < count; ++r)
            WriteInline(
                m_inline[first + r], r < texts.texts.size() ? texts.texts[r] : std::string_view());
    }
    if (m_denseStyles) {
        m_styles.resize(total);
        std::fill(m_styles.begin() + std::ptrdiff_t(first), m_styles.end(), 0);
    } else {
        std::erase_if(m_sparseStyles, [first](const auto& entry) { return entry.first >= first; });
    }
    m_slots = total;
    m_poolLimit = std::max(kMinPoolLimit, 2 * m_pool.Size());
}

} // namespace grid_internal

} // namespace memoran
