#include "core/grid.h"

#include "core/dates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>
#include <utility>

namespace memoran {

namespace {

const std::string kEmptyText;
const CellStyle kDefaultStyle;

// Twips: 300 is one line of a 9-point font with its padding (20 px); 1000 fits
// about ten half-width characters (67 px).
constexpr int kInitialRowHeight = 300;
constexpr int kInitialColWidth = 1000;

struct StyleHash
{
    std::size_t operator()(const CellStyle& s) const noexcept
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
};

// A row in display order. Its cells stay in their storage slot when rows
// move: a sort or a removal only reorders these records.
struct RowInfo
{
    std::uint32_t slot = 0; // index of the row's cells in every column's storage
    int height = -1; // -1: the grid's default height
    bool hidden = false;
};

// One column's cells, one entry per storage slot. Fills, sorts and searches
// walk a column or a few, so each column is one block read in slot order,
// and a large table is a handful of allocations, not one per row.
struct ColumnCells
{
    std::vector<std::string> texts;
    std::vector<std::uint32_t> styles; // index into the interned style table; 0 is the default look
};

struct Column
{
    int width = -1; // -1: the grid's default width
    Align align = Align::Default;
    std::string format;
    bool hidden = false;
    bool editable = true;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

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

// The data rows of `keys` (given in row order) in key order. Least significant
// digit first, so each pass keeps the order of the one before and equal keys
// stay in row order. Digits all keys share (the '/' of dates, their padding)
// are neither counted nor passed over.
template<class Key, std::size_t Digits>
std::vector<std::uint32_t> SortedRows(std::vector<Key>& keys, bool descending)
{
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    if (!keys.empty()) {
        Key differences {};
        for (const Key& key : keys)
            MarkDifferences(differences, key, keys.front());
        std::array<bool, Digits> varies;
        for (std::size_t d = 0; d < Digits; ++d)
            varies[d] = Digit(differences, d) != 0;
        std::vector<Counts> counts(Digits, Counts {});
        for (const Key& key : keys)
            for (std::size_t d = 0; d < Digits; ++d)
                if (varies[d])
                    ++counts[d][Digit(key, d)];
        std::vector<Key> sorted(keys.size());
        for (std::size_t d = 0; d < Digits; ++d) {
            if (!varies[d])
                continue;
            Counts next = BucketStarts(counts[d], descending);
            for (const Key& key : keys)
                sorted[next[Digit(key, d)]++] = key;
            keys.swap(sorted);
        }
    }
    for (const Key& key : keys)
        order.push_back(key.index);
    return order;
}

} // namespace

bool ParseNumber(std::string_view text, double* value)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    std::string_view body = text.substr(begin, end - begin);
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    int digits = 0;
    int points = 0;
    for (char c : body) {
        if (IsDigit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    if (value) {
        double v = 0;
        auto result
            = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::fixed);
        if (result.ec == std::errc::result_out_of_range)
            v = std::numeric_limits<double>::max();
        *value = negative ? -v : v;
    }
    return true;
}

double LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    double value = 0;
    if (!ParseNumber(text.substr(start, i - start), &value))
        return 0;
    return value;
}

std::string FormatForDisplay(const std::string& text, const std::string& format)
{
    if (format == "yyyy/mm/dd") {
        if (auto date = ParseDate(text))
            return FormatDate(*date);
        return text;
    }
    if (format == "d") {
        if (auto date = ParseDate(text))
            return std::to_string(unsigned(date->day()));
        return text;
    }
    if (format == "#####") {
        double value = 0;
        if (!ParseNumber(text, &value))
            return text;
        double rounded = std::round(value);
        // Every digit of "#####" is optional, so zero shows as nothing.
        if (rounded == 0)
            return {};
        if (std::fabs(rounded) < 1e18)
            return std::to_string(static_cast<long long>(rounded));
        char buffer[400];
        auto result
            = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0);
        return std::string(buffer, result.ptr);
    }
    return text;
}

struct Grid::Impl
{
    std::vector<RowInfo> rows;
    std::vector<Column> cols;
    std::vector<ColumnCells> cells; // one per column, beside cols
    int fixedRows = 0;
    int fixedCols = 0;
    int defaultRowHeight = kInitialRowHeight;
    int defaultColWidth = kInitialColWidth;

    // A deque, so that a look returned by Style() stays valid while new looks are added.
    std::deque<CellStyle> styles {CellStyle {}};
    std::unordered_map<CellStyle, std::uint32_t, StyleHash> styleIndex {{CellStyle {}, 0}};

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

    bool ValidCell(int r, int c) const
    {
        return r >= 0 && c >= 0 && r < int(rows.size()) && c < int(cols.size());
    }
    bool ValidRow(int r) const { return r >= 0 && r < int(rows.size()); }
    bool ValidCol(int c) const { return c >= 0 && c < int(cols.size()); }

    std::uint32_t Intern(const CellStyle& style)
    {
        // A NaN size would never compare equal and so would add a new entry on every call.
        if (std::isnan(style.fontSize)) {
            CellStyle sane = style;
            sane.fontSize = 0;
            return Intern(sane);
        }
        auto [it, inserted] = styleIndex.try_emplace(style, std::uint32_t(styles.size()));
        if (inserted)
            styles.push_back(style);
        return it->second;
    }

    void Emit(const GridChange& change)
    {
        auto copy = listeners;
        for (auto& [id, listener] : copy)
            if (listener)
                listener(change);
    }

    // One cell's change, on the path of every bulk fill: inside a batch it only marks the batch.
    void NotifyCell(int r, int c)
    {
        if (batchDepth > 0)
            batchChanged = true;
        else
            Emit(GridChange {GridChange::Kind::Cell, r, c});
    }

    void Notify(GridChange::Kind kind, int r = -1, int c = -1)
    {
        if (batchDepth > 0) {
            switch (kind) {
            case GridChange::Kind::Visibility:
                pendingVisibility = true;
                break;
            case GridChange::Kind::CurrentCell:
                pendingCurrentCell = true;
                break;
            case GridChange::Kind::TopRow:
                pendingTopRow = true;
                break;
            default:
                batchChanged = true;
                break;
            }
            return;
        }
        Emit(GridChange {kind, r, c});
    }

    void NotifyReset() { Notify(GridChange::Kind::Reset); }

    std::uint32_t SlotOf(int r) const { return rows[std::size_t(r)].slot; }
    std::string& TextAt(int r, int c) { return cells[std::size_t(c)].texts[SlotOf(r)]; }
    std::uint32_t& StyleAt(int r, int c) { return cells[std::size_t(c)].styles[SlotOf(r)]; }

    void MoveSlot(std::uint32_t from, std::uint32_t to)
    {
        for (auto& column : cells) {
            column.texts[to] = std::move(column.texts[from]);
            column.styles[to] = column.styles[from];
        }
    }

    // Storage holds exactly the slots of the rows; new rows take new slots at
    // the end. Dropped rows free slots anywhere after a sort: kept rows from
    // beyond the new end move into them, so that the storage can be cut.
    void ResizeRows(std::size_t count)
    {
        std::size_t old = rows.size();
        if (count < old) {
            std::vector<std::uint32_t> freed;
            for (std::size_t r = count; r < old; ++r)
                if (rows[r].slot < count)
                    freed.push_back(rows[r].slot);
            auto next = freed.begin();
            for (std::size_t r = 0; r < count && next != freed.end(); ++r) {
                if (rows[r].slot >= count) {
                    MoveSlot(rows[r].slot, *next);
                    rows[r].slot = *next++;
                }
            }
        }
        rows.resize(count);
        for (std::size_t r = old; r < count; ++r)
            rows[r].slot = std::uint32_t(r);
        for (auto& column : cells) {
            column.texts.resize(count);
            column.styles.resize(count, 0);
        }
    }

    void ResizeCols(int count)
    {
        cols.resize(std::size_t(count));
        cells.resize(std::size_t(count));
        for (auto& column : cells) {
            column.texts.resize(rows.size());
            column.styles.resize(rows.size(), 0);
        }
    }

    // Like the table it stands in for, the grid has a current cell at the first data cell
    // once there is one, and keeps the current cell's numbers unless they fell off the end.
    // `leaveFixed` moves a current cell that now lies in the headers into the data.
    bool FixPosition(bool leaveFixed)
    {
        int oldRow = row;
        int oldCol = col;
        auto fix = [leaveFixed](int& at, int count, int fixed) {
            if (at >= count)
                at = count - 1;
            if ((at < 0 || (leaveFixed && at < fixed)) && count > fixed)
                at = fixed;
        };
        fix(row, int(rows.size()), fixedRows);
        fix(col, int(cols.size()), fixedCols);
        if (topRow >= int(rows.size()))
            topRow = std::max(0, int(rows.size()) - 1);
        return row != oldRow || col != oldCol;
    }

    // Shown rows and the current cell may change with any change of rows or columns.
    void StructureChanged(bool leaveFixed = false)
    {
        shownDirty = true;
        bool moved = FixPosition(leaveFixed);
        NotifyReset();
        if (moved)
            Notify(GridChange::Kind::CurrentCell, row, col);
    }

    // Empties every cell and row, leaving `count` rows. Rows beyond it go
    // first, so that no work is spent on them; the rest are emptied in place
    // in one pass, and the columns keep their memory for the refill.
    void ClearContents(std::size_t count)
    {
        for (auto& column : cells) {
            if (column.texts.size() > count)
                column.texts.resize(count);
            for (auto& text : column.texts)
                text.clear();
            column.texts.resize(count);
            column.styles.assign(count, 0);
        }
        // All cells are alike now, so every row may take the slot of its number.
        rows.resize(count);
        for (std::size_t r = 0; r < count; ++r)
            rows[r] = RowInfo {std::uint32_t(r)};
        for (auto& c : cols)
            c = Column {};
        defaultRowHeight = kInitialRowHeight;
        defaultColWidth = kInitialColWidth;
        styles.assign(1, CellStyle {});
        styleIndex.clear();
        styleIndex.emplace(CellStyle {}, 0);
        shownDirty = true;
    }

    template<class Change> void ChangeRange(int row1, int col1, int row2, int col2, Change&& change)
    {
        if (row1 > row2)
            std::swap(row1, row2);
        if (col1 > col2)
            std::swap(col1, col2);
        row1 = std::max(row1, 0);
        col1 = std::max(col1, 0);
        row2 = std::min(row2, int(rows.size()) - 1);
        col2 = std::min(col2, int(cols.size()) - 1);
        if (row1 > row2 || col1 > col2)
            return;
        // The change depends only on the old look, so each old look is changed and interned once.
        constexpr std::uint32_t kUnmapped = std::numeric_limits<std::uint32_t>::max();
        std::vector<std::uint32_t> mapped(styles.size(), kUnmapped);
        bool changed = false;
        for (int c = col1; c <= col2; ++c) {
            auto& column = cells[std::size_t(c)].styles;
            for (int r = row1; r <= row2; ++r) {
                std::uint32_t& index = column[SlotOf(r)];
                std::uint32_t old = index;
                if (mapped[old] == kUnmapped) {
                    CellStyle style = styles[old];
                    change(style);
                    mapped[old] = Intern(style);
                }
                changed |= mapped[old] != old;
                index = mapped[old];
            }
        }
        if (!changed)
            return;
        if (row1 == row2 && col1 == col2)
            Notify(GridChange::Kind::Cell, row1, col1);
        else
            NotifyReset();
    }

    void RebuildShown() const
    {
        shown.clear();
        for (int r = 0; r < int(rows.size()); ++r)
            if (!rows[std::size_t(r)].hidden)
                shown.push_back(r);
        shownDirty = false;
    }
};

Grid::Grid()
    : m_impl(std::make_unique<Impl>())
{
}

Grid::~Grid() = default;

int Grid::Rows() const
{
    return int(m_impl->rows.size());
}

int Grid::Cols() const
{
    return int(m_impl->cols.size());
}

void Grid::SetRows(int rows)
{
    if (rows < 0 || rows == Rows())
        return;
    m_impl->ResizeRows(std::size_t(rows));
    m_impl->StructureChanged();
}

void Grid::SetCols(int cols)
{
    if (cols < 0 || cols == Cols())
        return;
    m_impl->ResizeCols(cols);
    m_impl->StructureChanged();
}

int Grid::FixedRows() const
{
    return m_impl->fixedRows;
}

int Grid::FixedCols() const
{
    return m_impl->fixedCols;
}

void Grid::SetFixedRows(int n)
{
    if (n < 0 || n == m_impl->fixedRows)
        return;
    m_impl->fixedRows = n;
    m_impl->StructureChanged(true);
}

void Grid::SetFixedCols(int n)
{
    if (n < 0 || n == m_impl->fixedCols)
        return;
    m_impl->fixedCols = n;
    m_impl->StructureChanged(true);
}

const std::string& Grid::Text(int row, int col) const
{
    if (!m_impl->ValidCell(row, col))
        return kEmptyText;
    return m_impl->TextAt(row, col);
}

void Grid::SetText(int row, int col, std::string text)
{
    if (!m_impl->ValidCell(row, col))
        return;
    auto& cell = m_impl->TextAt(row, col);
    if (cell == text)
        return;
    cell = std::move(text);
    m_impl->NotifyCell(row, col);
}

std::string Grid::DisplayText(int row, int col) const
{
    return FormatForDisplay(Text(row, col), ColFormat(col));
}

const CellStyle& Grid::Style(int row, int col) const
{
    if (!m_impl->ValidCell(row, col))
        return kDefaultStyle;
    return m_impl->styles[m_impl->StyleAt(row, col)];
}

void Grid::SetStyle(int row, int col, const CellStyle& style)
{
    if (!m_impl->ValidCell(row, col))
        return;
    auto& index = m_impl->StyleAt(row, col);
    std::uint32_t interned = m_impl->Intern(style);
    if (index == interned)
        return;
    index = interned;
    m_impl->Notify(GridChange::Kind::Cell, row, col);
}

void Grid::ModifyStyle(
    int row1, int col1, int row2, int col2, const std::function<void(CellStyle&)>& change)
{
    if (!change)
        return;
    m_impl->ChangeRange(row1, col1, row2, col2, change);
}

void Grid::SetBackColor(int row1, int col1, int row2, int col2, Color color)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [color](CellStyle& s) { s.back = color; });
}

void Grid::SetForeColor(int row1, int col1, int row2, int col2, Color color)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [color](CellStyle& s) { s.fore = color; });
}

void Grid::SetFontName(int row1, int col1, int row2, int col2, const std::string& name)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [&name](CellStyle& s) { s.fontName = name; });
}

void Grid::SetFontSize(int row1, int col1, int row2, int col2, float points)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [points](CellStyle& s) { s.fontSize = points; });
}

void Grid::SetBold(int row1, int col1, int row2, int col2, bool bold)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [bold](CellStyle& s) { s.bold = bold ? 1 : 0; });
}

void Grid::SetCellAlign(int row1, int col1, int row2, int col2, Align align)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [align](CellStyle& s) { s.align = align; });
}

void Grid::SetPicture(int row, int col, int picture)
{
    m_impl->ChangeRange(row, col, row, col, [picture](CellStyle& s) { s.picture = picture; });
}

void Grid::SetPictureAlign(int row1, int col1, int row2, int col2, Align align)
{
    m_impl->ChangeRange(row1, col1, row2, col2, [align](CellStyle& s) { s.pictureAlign = align; });
}

int Grid::DefaultRowHeight() const
{
    return m_impl->defaultRowHeight;
}

void Grid::SetDefaultRowHeight(int twips)
{
    if (twips < 0 || twips == m_impl->defaultRowHeight)
        return;
    m_impl->defaultRowHeight = twips;
    m_impl->NotifyReset();
}

int Grid::RowHeight(int row) const
{
    if (!m_impl->ValidRow(row))
        return 0;
    int height = m_impl->rows[std::size_t(row)].height;
    return height < 0 ? m_impl->defaultRowHeight : height;
}

bool Grid::RowHasOwnHeight(int row) const
{
    return m_impl->ValidRow(row) && m_impl->rows[std::size_t(row)].height >= 0;
}

void Grid::SetRowHeight(int row, int twips)
{
    if (!m_impl->ValidRow(row) || twips < 0)
        return;
    auto& height = m_impl->rows[std::size_t(row)].height;
    if (height == twips)
        return;
    height = twips;
    m_impl->NotifyReset();
}

void Grid::SetAllRowHeights(int twips)
{
    if (twips < 0)
        return;
    m_impl->defaultRowHeight = twips;
    for (auto& r : m_impl->rows)
        r.height = -1;
    m_impl->NotifyReset();
}

bool Grid::RowHidden(int row) const
{
    return m_impl->ValidRow(row) && m_impl->rows[std::size_t(row)].hidden;
}

void Grid::SetRowHidden(int row, bool hidden)
{
    if (!m_impl->ValidRow(row))
        return;
    auto& flag = m_impl->rows[std::size_t(row)].hidden;
    if (flag == hidden)
        return;
    flag = hidden;
    m_impl->shownDirty = true;
    m_impl->NotifyReset();
}

void Grid::SetAllRowsHidden(bool hidden)
{
    for (auto& r : m_impl->rows)
        r.hidden = hidden;
    m_impl->shownDirty = true;
    m_impl->NotifyReset();
}

int Grid::RowTop(int row) const
{
    int top = 0;
    int end = std::min(row, Rows());
    for (int r = 0; r < end; ++r)
        top += RowHeight(r);
    return top;
}

int Grid::DefaultColWidth() const
{
    return m_impl->defaultColWidth;
}

void Grid::SetDefaultColWidth(int twips)
{
    if (twips < 0 || twips == m_impl->defaultColWidth)
        return;
    m_impl->defaultColWidth = twips;
    m_impl->NotifyReset();
}

int Grid::ColWidth(int col) const
{
    if (!m_impl->ValidCol(col))
        return 0;
    int width = m_impl->cols[std::size_t(col)].width;
    return width < 0 ? m_impl->defaultColWidth : width;
}

void Grid::SetColWidth(int col, int twips)
{
    if (!m_impl->ValidCol(col) || twips < 0)
        return;
    auto& width = m_impl->cols[std::size_t(col)].width;
    if (width == twips)
        return;
    width = twips;
    m_impl->NotifyReset();
}

Align Grid::ColAlign(int col) const
{
    return m_impl->ValidCol(col) ? m_impl->cols[std::size_t(col)].align : Align::Default;
}

void Grid::SetColAlign(int col, Align align)
{
    if (!m_impl->ValidCol(col) || m_impl->cols[std::size_t(col)].align == align)
        return;
    m_impl->cols[std::size_t(col)].align = align;
    m_impl->NotifyReset();
}

const std::string& Grid::ColFormat(int col) const
{
    return m_impl->ValidCol(col) ? m_impl->cols[std::size_t(col)].format : kEmptyText;
}

void Grid::SetColFormat(int col, std::string format)
{
    if (!m_impl->ValidCol(col) || m_impl->cols[std::size_t(col)].format == format)
        return;
    m_impl->cols[std::size_t(col)].format = std::move(format);
    m_impl->NotifyReset();
}

bool Grid::ColHidden(int col) const
{
    return m_impl->ValidCol(col) && m_impl->cols[std::size_t(col)].hidden;
}

void Grid::SetColHidden(int col, bool hidden)
{
    if (!m_impl->ValidCol(col) || m_impl->cols[std::size_t(col)].hidden == hidden)
        return;
    m_impl->cols[std::size_t(col)].hidden = hidden;
    m_impl->NotifyReset();
}

bool Grid::ColEditable(int col) const
{
    return m_impl->ValidCol(col) && m_impl->cols[std::size_t(col)].editable;
}

void Grid::SetColEditable(int col, bool editable)
{
    if (!m_impl->ValidCol(col) || m_impl->cols[std::size_t(col)].editable == editable)
        return;
    m_impl->cols[std::size_t(col)].editable = editable;
    m_impl->NotifyReset();
}

int Grid::ColLeft(int col) const
{
    int left = 0;
    int end = std::min(col, Cols());
    for (int c = 0; c < end; ++c)
        left += ColWidth(c);
    return left;
}

int Grid::Row() const
{
    return m_impl->row;
}

int Grid::Col() const
{
    return m_impl->col;
}

void Grid::SetRow(int row)
{
    SetCurrentCell(row, m_impl->col);
}

void Grid::SetCol(int col)
{
    SetCurrentCell(m_impl->row, col);
}

void Grid::SetCurrentCell(int row, int col)
{
    // -1 means "no current row / column"; anything else must lie inside the grid.
    if (row < -1 || row >= Rows() || col < -1 || col >= Cols())
        return;
    if (row == m_impl->row && col == m_impl->col)
        return;
    m_impl->row = row;
    m_impl->col = col;
    m_impl->Notify(GridChange::Kind::CurrentCell, row, col);
}

const std::string& Grid::CurrentText() const
{
    return Text(m_impl->row, m_impl->col);
}

int Grid::TopRow() const
{
    return m_impl->topRow;
}

void Grid::SetTopRow(int row)
{
    if (!m_impl->ValidRow(row))
        return;
    m_impl->topRow = row;
    // Reported even when unchanged: the view may have scrolled away since.
    m_impl->Notify(GridChange::Kind::TopRow, row);
}

int Grid::BottomRow() const
{
    return m_impl->bottomRow;
}

void Grid::ReportViewport(int topRow, int bottomRow)
{
    m_impl->topRow = topRow;
    m_impl->bottomRow = bottomRow;
}

bool Grid::Visible() const
{
    return m_impl->visible;
}

void Grid::SetVisible(bool visible)
{
    if (m_impl->visible == visible)
        return;
    m_impl->visible = visible;
    m_impl->Notify(GridChange::Kind::Visibility);
}

bool Grid::Editable() const
{
    return m_impl->editable;
}

void Grid::SetEditable(bool editable)
{
    m_impl->editable = editable;
}

void Grid::Clear()
{
    m_impl->ClearContents(m_impl->rows.size());
    m_impl->NotifyReset();
}

void Grid::Reset(int rows, int cols)
{
    if (rows < 0 || cols < 0)
        return;
    auto& impl = *m_impl;
    impl.cols.resize(std::size_t(cols));
    impl.cells.resize(std::size_t(cols));
    impl.ClearContents(std::size_t(rows));
    impl.StructureChanged();
}

void Grid::RemoveRow(int row)
{
    if (!m_impl->ValidRow(row))
        return;
    auto& impl = *m_impl;
    // The last slot moves into the freed one, so that the storage can be cut.
    std::uint32_t freed = impl.SlotOf(row);
    std::uint32_t last = std::uint32_t(impl.rows.size() - 1);
    impl.rows.erase(impl.rows.begin() + row);
    if (freed != last) {
        impl.MoveSlot(last, freed);
        for (auto& info : impl.rows)
            if (info.slot == last)
                info.slot = freed;
    }
    for (auto& column : impl.cells) {
        column.texts.pop_back();
        column.styles.pop_back();
    }
    impl.StructureChanged();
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

    const std::vector<std::string>& column = impl.cells[std::size_t(col)].texts;
    const std::vector<RowInfo>& rows = impl.rows;
    auto textOf = [&](std::uint32_t index) -> const std::string& {
        return column[rows[first + index].slot];
    };
    std::vector<NumberKey> numbers;
    std::vector<TextKey> texts;
    numbers.reserve(count);
    texts.reserve(numericOnly ? 0 : count);
    bool anyLong = false;
    // After a sort the slots are scattered and each text is a cache miss; asking
    // for the texts some rows ahead overlaps the misses.
    constexpr std::size_t kAhead = 16;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i + kAhead < count)
            __builtin_prefetch(&column[rows[first + i + kAhead].slot]);
        if (i + kAhead / 2 < count)
            __builtin_prefetch(textOf(i + kAhead / 2).data());
        const std::string& text = textOf(i);
        double value = 0;
        if (ParseNumber(text, &value)) {
            numbers.push_back(MakeNumberKey(value, i));
        } else if (numericOnly) {
            numbers.push_back(MakeNumberKey(0, i));
        } else {
            texts.push_back(MakeTextKey(text, i));
            anyLong |= text.size() > kKeyBytes;
        }
    }
    bool descending = order == SortOrder::Descending;
    std::vector<std::uint32_t> numberOrder
        = SortedRows<NumberKey, kNumberDigits>(numbers, descending);
    std::vector<std::uint32_t> textOrder = SortedRows<TextKey, kTextDigits>(texts, descending);

    // Texts alike in their first 16 bytes and longer stand together now, in
    // row order; their full texts decide.
    auto alike = [&](std::uint32_t a, std::uint32_t b) {
        const std::string& x = textOf(a);
        const std::string& y = textOf(b);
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

const std::vector<int>& Grid::ShownRows() const
{
    if (m_impl->shownDirty)
        m_impl->RebuildShown();
    return m_impl->shown;
}

int Grid::ShownIndexOf(int row) const
{
    const auto& shown = ShownRows();
    auto it = std::lower_bound(shown.begin(), shown.end(), row);
    if (it == shown.end() || *it != row)
        return -1;
    return int(it - shown.begin());
}

void Grid::BeginUpdate()
{
    ++m_impl->batchDepth;
}

void Grid::EndUpdate()
{
    if (m_impl->batchDepth == 0)
        return;
    if (--m_impl->batchDepth > 0)
        return;
    auto& impl = *m_impl;
    bool changed = std::exchange(impl.batchChanged, false);
    bool visibility = std::exchange(impl.pendingVisibility, false);
    bool current = std::exchange(impl.pendingCurrentCell, false);
    bool top = std::exchange(impl.pendingTopRow, false);
    if (changed)
        impl.Emit(GridChange {GridChange::Kind::Reset});
    if (visibility)
        impl.Emit(GridChange {GridChange::Kind::Visibility});
    if (current)
        impl.Emit(GridChange {GridChange::Kind::CurrentCell, impl.row, impl.col});
    if (top)
        impl.Emit(GridChange {GridChange::Kind::TopRow, impl.topRow});
}

int Grid::AddListener(Listener listener)
{
    int id = m_impl->nextListenerId++;
    m_impl->listeners.emplace_back(id, std::move(listener));
    return id;
}

void Grid::RemoveListener(int id)
{
    auto& listeners = m_impl->listeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                        [id](const auto& entry) { return entry.first == id; }),
        listeners.end());
}

} // namespace memoran
