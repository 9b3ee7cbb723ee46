#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// Colours as 0xRRGGBB; kDefaultColor leaves the view's own colour.
using Color = std::uint32_t;
constexpr Color kDefaultColor = 0xFF000000u;
constexpr Color Rgb(int r, int g, int b)
{
    return (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) | Color(b & 0xFF);
}

// Horizontal alignment; text is always centred vertically. General puts
// numbers to the right and other texts to the left.
enum class Align : std::uint8_t { Default, General, Left, Center, Right };

// Everything a cell can look like. A field at its default value means "as the
// column / the view has it".
struct CellStyle
{
    Color back = kDefaultColor;
    Color fore = kDefaultColor;
    std::string fontName; // empty = view default
    float fontSize = 0; // points; 0 = view default
    std::int8_t bold = -1; // -1 default, 0 normal, 1 bold
    Align align = Align::Default;
    int picture = 0; // 0 = none; otherwise a number the view's picture provider knows
    Align pictureAlign = Align::Default;

    bool operator==(const CellStyle&) const = default;
};

enum class SortOrder : std::uint8_t { Ascending, Descending };

// What changed, for the view. Bulk operations and batches end in one Reset;
// a single edit outside a batch reports its cell.
struct GridChange
{
    enum class Kind : std::uint8_t {
        Reset, // anything may have changed: rows, columns, looks, shown rows
        Cell, // one cell's text or look (row, col)
        Visibility, // the grid as a whole was shown or hidden
        CurrentCell, // the current cell moved
        TopRow, // a new top row was requested
    };
    Kind kind = Kind::Reset;
    int row = -1;
    int col = -1;
};

// One column's texts for Grid::LoadColumns, row by row. A column of a few
// repeated texts (names, labels, elapsed years, icon numbers) comes pooled:
// row r reads pool[ids[r]], and the grid keeps a 4-byte id per cell. Any other
// column (dates, sequence numbers) comes as one text per row: row r reads
// texts[r], kept in the cell itself up to 11 bytes. A row missing from either
// form, or an id outside the pool, reads as the empty text. The texts are
// copied: the spans need only last for the call.
struct GridColumnTexts
{
    std::span<const std::string_view> pool;
    std::span<const std::uint32_t> ids;
    std::span<const std::string_view> texts;
};

// The Qt-free table behind every table of the program: rows x columns of
// UTF-8 texts with their looks. Sizes are in twips. Rows and columns count
// from 0; fixed rows and columns (0 or 1) come first and are headers.
class Grid
{
public:
    Grid();
    ~Grid();
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    // Size. Setting a count adds empty rows or columns at the end or drops the
    // last ones; the rest keep their contents and looks.
    int Rows() const;
    int Cols() const;
    void SetRows(int rows);
    void SetCols(int cols);
    int FixedRows() const;
    int FixedCols() const;
    void SetFixedRows(int n);
    void SetFixedCols(int n);

    // Texts. Reading outside the grid gives an empty text; writing outside is ignored.
    // Cells are kept compactly (pooled ids, short texts inline), so a text is
    // read as a view: it stays valid until that cell or any other part of the
    // grid is next changed. Copy it to keep it longer.
    std::string_view Text(int row, int col) const;
    void SetText(int row, int col, std::string text);
    // Text as the column's display format shows it ("yyyy/mm/dd", "#####", "d").
    std::string DisplayText(int row, int col) const;

    // Looks of one cell or of the rectangle (row1, col1)..(row2, col2), inclusive.
    const CellStyle& Style(int row, int col) const;
    void SetStyle(int row, int col, const CellStyle& style);
    void ModifyStyle(
        int row1, int col1, int row2, int col2, const std::function<void(CellStyle&)>& change);
    void SetBackColor(int row1, int col1, int row2, int col2, Color color);
    void SetForeColor(int row1, int col1, int row2, int col2, Color color);
    void SetFontName(int row1, int col1, int row2, int col2, const std::string& name);
    void SetFontSize(int row1, int col1, int row2, int col2, float points);
    void SetBold(int row1, int col1, int row2, int col2, bool bold);
    void SetCellAlign(int row1, int col1, int row2, int col2, Align align);
    void SetPicture(int row, int col, int picture);
    void SetPictureAlign(int row1, int col1, int row2, int col2, Align align);

    // Rows: height (twips; unset rows use the default height, 300 until set) and hidden flag.
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int twips);
    int RowHeight(int row) const;
    bool RowHasOwnHeight(int row) const;
    void SetRowHeight(int row, int twips);
    // Every row gets this height: the default changes and per-row heights go.
    void SetAllRowHeights(int twips);
    bool RowHidden(int row) const;
    void SetRowHidden(int row, bool hidden);
    void SetAllRowsHidden(bool hidden);
    // Top edge of a row: the sum of the heights of the rows above it (hidden rows included).
    int RowTop(int row) const;

    // Columns. Unset widths use the default width, 1000 twips until set.
    int DefaultColWidth() const;
    void SetDefaultColWidth(int twips);
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    Align ColAlign(int col) const;
    void SetColAlign(int col, Align align);
    const std::string& ColFormat(int col) const;
    void SetColFormat(int col, std::string format);
    bool ColHidden(int col) const;
    void SetColHidden(int col, bool hidden);
    bool ColEditable(int col) const;
    void SetColEditable(int col, bool editable);
    // Left edge of a column: the sum of the widths of the columns before it.
    int ColLeft(int col) const;

    // Current cell, requested top row and the bottom row the view last showed.
    // -1 means none; once there are data cells the current cell starts at the
    // first one, and it keeps its numbers (through sorts too) unless they fall
    // off the end.
    int Row() const;
    int Col() const;
    void SetRow(int row);
    void SetCol(int col);
    void SetCurrentCell(int row, int col);
    std::string_view CurrentText() const; // valid as long as Text()'s views
    int TopRow() const;
    void SetTopRow(int row);
    int BottomRow() const;
    void ReportViewport(int topRow, int bottomRow); // called by the view

    // Shown or hidden as a whole, and whether typing into cells is allowed.
    bool Visible() const;
    void SetVisible(bool visible);
    bool Editable() const;
    void SetEditable(bool editable);

    // Clears every text and look (sizes, heights, widths, formats, hidden
    // flags back to defaults); keeps the row and column counts.
    void Clear();
    // Clears and sets the counts in one step.
    void Reset(int rows, int cols);
    void RemoveRow(int row);

    // Bulk load for a loader that has the rows in their final order: the grid
    // gets firstRow + rows rows, the rows above firstRow (headers) keep their
    // texts, looks, heights and flags, and row firstRow + r takes its texts from
    // row r of columns[c] in column c (columns past Cols() are ignored; grid
    // columns past columns.size() are empty). Loaded rows have no looks, own
    // heights or hidden flags. Column settings (widths, formats) and the fixed
    // rows stay. The grid's memory is reused: reloading the same sizes
    // allocates nothing but the listeners' notification. Ends in one Reset.
    // firstRow above Rows() is ignored.
    //
    // A database loader decodes each record once into a packed key, sorts the
    // keys with SortPackedKeys and fills the columns in key order:
    //     key = std::uint64_t(yyyymmdd) << 32 | recordIndex
    // gives Sort(dateCol, Ascending)'s order, stable for equal dates, when every
    // date text is zero-padded "yyyy/mm/dd" (IsPaddedDateText): such texts are
    // no numbers, and their byte order is their date order. Otherwise load in
    // file order and call Sort.
    void LoadColumns(int firstRow, int rows, std::span<const GridColumnTexts> columns);

    // Sorts the data rows (below the fixed rows) by one column, stable. Texts
    // that read wholly as numbers come first by value, then all other texts
    // by code point. numericOnly compares every text by its numeric value,
    // non-numbers as 0. Rows keep their looks, heights and hidden flags.
    void Sort(int col, SortOrder order, bool numericOnly = false);

    // Rows not hidden, fixed rows included, ascending: what the view presents.
    const std::vector<int>& ShownRows() const;
    // Index of `row` in ShownRows(), or -1 when hidden or outside.
    int ShownIndexOf(int row) const;

    // Change notification. Between BeginUpdate and EndUpdate (nestable) no
    // change is reported; the outermost EndUpdate reports one Reset if
    // anything changed, then any Visibility, CurrentCell or TopRow change
    // made inside the batch.
    void BeginUpdate();
    void EndUpdate();
    using Listener = std::function<void(const GridChange&)>;
    // Returns an id for RemoveListener.
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Sorts small packed keys ascending by a radix sort, least significant byte
// first, skipping bytes all keys share. Packing a record's position into the
// low bits keeps equal sort values in record order. `scratch` is working
// memory, kept by the caller so that a reload allocates nothing.
void SortPackedKeys(std::span<std::uint64_t> keys, std::vector<std::uint64_t>& scratch);

} // namespace memoran
