#pragma once

// The grid's storage, shared by grid.cpp (the table), grid_cells.cpp (the
// cells' texts and styles) and grid_sort.cpp (the sort). Not for use outside
// core/grid*.

#include "core/grid.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace memoran::grid_internal {

// Twips: 300 is one line of a 9-point font with its padding (20 px); 1000 fits
// about ten half-width characters (67 px).
constexpr int kInitialRowHeight = 300;
constexpr int kInitialColWidth = 1000;

struct StyleHash
{
    std::size_t operator()(const CellStyle& s) const noexcept;
};

// Equality of two cell texts. Most are short, and for them a few whole-word
// loads (overlapping ones) are far cheaper than a call to memcmp.
inline bool SameText(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    auto load = [](const char* p, auto word) {
        std::memcpy(&word, p, sizeof word);
        return word;
    };
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8 && n <= 16)
        return load(x, std::uint64_t()) == load(y, std::uint64_t())
            && load(x + n - 8, std::uint64_t()) == load(y + n - 8, std::uint64_t());
    if (n >= 4 && n < 8)
        return load(x, std::uint32_t()) == load(y, std::uint32_t())
            && load(x + n - 4, std::uint32_t()) == load(y + n - 4, std::uint32_t());
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }
    return std::memcmp(x, y, n) == 0;
}

// Distinct texts, each stored once in one byte block; id 0 is the empty text.
// An open-addressing table of ids finds a text again, so that filling and
// refilling allocate nothing once the blocks have grown to the table's size.
class TextPool
{
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    TextPool();
    std::string_view Get(std::uint32_t id) const
    {
        return {m_bytes.data() + m_starts[id], m_starts[id + 1] - m_starts[id]};
    }
    std::size_t Size() const { return m_starts.size() - 1; }
    std::uint32_t Intern(std::string_view text);
    // Back to the empty text alone; the memory stays for the next fill.
    void Clear();

private:
    std::uint32_t Probe(std::string_view text, std::uint32_t hash) const;
    void Rehash(std::size_t buckets);

    std::vector<char> m_bytes;
    std::vector<std::uint32_t> m_starts; // text i is m_bytes[m_starts[i], m_starts[i + 1])
    std::vector<std::uint32_t> m_hashes; // per id, so that growing the table reads no text
    std::vector<std::uint32_t> m_buckets; // id + 1; 0 is a free bucket
};

// A cell of an inline column: texts of up to 11 bytes (dates, numbers, short
// labels) sit in the column block itself; a longer text is an id in the
// column's pool.
struct InlineCell
{
    static constexpr std::size_t kCapacity = 11;
    static constexpr std::uint8_t kPooled = 0xFF;

    char bytes[kCapacity];
    std::uint8_t size; // 0..kCapacity, or kPooled: bytes[0..3] hold the pool id
};
static_assert(sizeof(InlineCell) == 12);

// Pooled: every cell is a 4-byte id, for columns of a few repeated texts
// (names, labels, elapsed years, icon numbers). Inline: for columns of mostly
// distinct short texts (dates, sequence numbers), where a pool would hold each
// text once anyway and add an id to it.
enum class Layout : std::uint8_t { Pooled, Inline };

// One column's cells, one entry per storage slot. Fills, sorts and searches
// walk a column or a few, so each column is one block read in slot order,
// and a large table is a handful of allocations, not one per cell.
class ColumnCells
{
public:
    Layout CellLayout() const { return m_layout; }
    std::size_t Slots() const { return m_slots; }
    std::string_view Text(std::uint32_t slot) const
    {
        if (m_layout == Layout::Pooled)
            return m_pool.Get(m_ids[slot]);
        return InlineText(m_inline[slot]);
    }
    // False when the cell already held the text.
    bool SetText(std::uint32_t slot, std::string_view text);

    // Index into the grid's interned looks; 0 is the default look.
    std::uint32_t Style(std::uint32_t slot) const;
    void SetStyle(std::uint32_t slot, std::uint32_t style);

    // New slots are empty and have no look; dropped ones are gone.
    void Resize(std::size_t slots);
    // Slot `to` takes the text and look of slot `from`, which keeps its own.
    void Move(std::uint32_t from, std::uint32_t to);
    void Swap(std::uint32_t a, std::uint32_t b);
    // Every cell empty and without a look; the layout and memory stay.
    void Clear(std::size_t slots);

    // For the sort, which keys a pooled column once per distinct text.
    const TextPool& Pool() const { return m_pool; }
    const std::vector<std::uint32_t>& Ids() const { return m_ids; }
    const std::vector<InlineCell>& Inline() const { return m_inline; }

    // Bulk load of the slots from `first` on; the slots before it (header
    // rows) keep their texts and looks.
    void Load(std::size_t first, std::size_t count, const GridColumnTexts& texts,
        std::string& scratchBytes, std::vector<std::uint32_t>& scratchEnds);

    std::string_view InlineText(const InlineCell& cell) const
    {
        if (cell.size == InlineCell::kPooled)
            return m_pool.Get(PooledId(cell));
        return {cell.bytes, cell.size};
    }
    static std::uint32_t PooledId(const InlineCell& cell);

private:
    void WriteInline(InlineCell& cell, std::string_view text);
    // The pool keeps texts no cell holds any more until it outgrows its
    // limit; then it is rebuilt from the cells, or the column goes inline.
    void TidyPool();
    void ToInline();

    Layout m_layout = Layout::Pooled;
    std::size_t m_slots = 0;
    std::vector<std::uint32_t> m_ids; // Pooled
    std::vector<InlineCell> m_inline; // Inline
    TextPool m_pool; // Pooled: every text; Inline: the long ones
    std::size_t m_poolLimit = 256;
    std::uint32_t m_lastId = 0; // the pooled text set last, tried before the pool's table

    // Most cells of a large table have no look of their own, so looks start
    // as a map of the few cells that have one and become a block per slot
    // only once many do.
    bool m_denseStyles = false;
    std::vector<std::uint32_t> m_styles; // dense: per slot
    std::unordered_map<std::uint32_t, std::uint32_t> m_sparseStyles; // slot -> look
};

// A row in display order. Its cells stay in their storage slot when rows
// move: a sort or a removal only reorders these records.
struct RowInfo
{
    std::uint32_t slot = 0; // index of the row's cells in every column's storage
    int height = -1; // -1: the grid's default height
    bool hidden = false;
};

struct Column
{
    int width = -1; // -1: the grid's default width
    Align align = Align::Default;
    std::string format;
    bool hidden = false;
    bool editable = true;
};

} // namespace memoran::grid_internal

namespace memoran {

struct Grid::Impl
{
    using RowInfo = grid_internal::RowInfo;
    using Column = grid_internal::Column;
    using ColumnCells = grid_internal::ColumnCells;

    std::vector<RowInfo> rows;
    std::vector<Column> cols;
    std::vector<ColumnCells> cells; // one per column, beside cols
    int fixedRows = 0;
    int fixedCols = 0;
    int defaultRowHeight = grid_internal::kInitialRowHeight;
    int defaultColWidth = grid_internal::kInitialColWidth;

    // A deque, so that a look returned by Style() stays valid while new looks are added.
    std::deque<CellStyle> styles {CellStyle {}};
    std::unordered_map<CellStyle, std::uint32_t, grid_internal::StyleHash> styleIndex {
        {CellStyle {}, 0}};

    int row = -1;
    int col = -1;
    int topRow = 0;
    int bottomRow = -1;
    bool visible = true;
    bool editable = false;

    mutable std::vector<int> shown;
    mutable bool shownDirty = true;

    int batchDepth = 0;
    bool batchChanged = false;
    bool pendingVisibility = false;
    bool pendingCurrentCell = false;
    bool pendingTopRow = false;

    std::vector<std::pair<int, Listener>> listeners;
    int nextListenerId = 1;

    // Kept between bulk loads: the header texts while their column is rebuilt.
    std::string loadBytes;
    std::vector<std::uint32_t> loadEnds;

    bool ValidCell(int r, int c) const
    {
        return r >= 0 && c >= 0 && r < int(rows.size()) && c < int(cols.size());
    }
    bool ValidRow(int r) const { return r >= 0 && r < int(rows.size()); }
    bool ValidCol(int c) const { return c >= 0 && c < int(cols.size()); }
    std::uint32_t SlotOf(int r) const { return rows[std::size_t(r)].slot; }

    std::uint32_t Intern(const CellStyle& style);
    void Emit(const GridChange& change);
    void NotifyCell(int r, int c);
    void Notify(GridChange::Kind kind, int r = -1, int c = -1);
    void NotifyReset() { Notify(GridChange::Kind::Reset); }
    void MoveSlot(std::uint32_t from, std::uint32_t to);
    void ResizeRows(std::size_t count);
    void ResizeCols(int count);
    bool FixPosition(bool leaveFixed);
    void StructureChanged(bool leaveFixed = false);
    void ClearContents(std::size_t count);
    void RebuildShown() const;
    template<class Change>
    void ChangeRange(int row1, int col1, int row2, int col2, Change&& change);
};

} // namespace memoran
