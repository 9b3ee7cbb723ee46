#include "export/biff8_stream.h"

#include "core/font_names.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace memoran {
namespace {

// Record types of the BIFF8 records we write.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kWindow2 = 0x023E;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kSupBook = 0x01AE;
constexpr std::uint16_t kExternSheet = 0x0017;
constexpr std::uint16_t kName = 0x0018;
constexpr std::uint16_t kPrintHeaders = 0x002A;
constexpr std::uint16_t kPrintGridLines = 0x002B;
constexpr std::uint16_t kGridSet = 0x0082;
constexpr std::uint16_t kWsBool = 0x0081;
constexpr std::uint16_t kDefaultRowHeight = 0x0225;
constexpr std::uint16_t kSetup = 0x00A1;
constexpr std::uint16_t kDefColWidth = 0x0055;
constexpr std::uint16_t kColInfo = 0x007D;

// A record's data may not pass this; longer data goes on in CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;
// Spreadsheet programs expect the stream in the big-block part of the
// container, which starts at 4096 bytes.
constexpr std::size_t kMinStreamSize = 4096;
// Excel shows at most 31 characters of a sheet name and refuses longer ones.
constexpr std::size_t kMaxSheetNameUnits = 31;
// The first 15 XF records are styles, the 16th the default cell format.
constexpr int kStyleXfCount = 15;
constexpr std::uint16_t kCellXf = 15;
// Column widths count characters of the default font's "0" in 256ths; a
// kanji is as wide as two. A column stands one character clear of its
// longest text on each side, and is never wider than a long note needs
// for a page to stay readable when it is fitted to the paper's width.
constexpr std::size_t kColumnPadding = 2;
constexpr std::size_t kMinColumnChars = 4;
constexpr std::size_t kMaxColumnChars = 60;

class Writer
{
public:
    // Writes after the first `base` bytes of `bytes`; offsets count from there.
    Writer(std::string* bytes, std::size_t base)
        : m_bytes(*bytes)
        , m_base(base)
    {
    }

    std::size_t Size() const { return m_bytes.size() - m_base; }
    void Put8(std::uint8_t v) { m_bytes.push_back(char(v)); }
    void Put16(std::uint16_t v)
    {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        m_bytes.append(b, 2);
    }
    void Put32(std::uint32_t v)
    {
        const char b[4]
            = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        m_bytes.append(b, 4);
    }
    void PutBytes(std::string_view b) { m_bytes.append(b); }
    // `count` bytes more, to be written where the returned pointer points.
    char* Grow(std::size_t count)
    {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + count);
        return m_bytes.data() + at;
    }
    void Patch32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[m_base + at + i] = char((v >> (8 * i)) & 0xFF);
    }

    // A record whose length is filled in by End().
    void Begin(std::uint16_t type)
    {
        Put16(type);
        m_lengthAt = Size();
        Put16(0);
    }
    void End()
    {
        const std::size_t length = Size() - m_lengthAt - 2;
        m_bytes[m_base + m_lengthAt] = char(length & 0xFF);
        m_bytes[m_base + m_lengthAt + 1] = char(length >> 8);
    }
    // Data bytes of the open record so far.
    std::size_t RecordData() const { return Size() - m_lengthAt - 2; }
    // Offset of the write position from the open record's header.
    std::size_t RecordOffset() const { return Size() - m_lengthAt + 2; }

private:
    std::string& m_bytes;
    std::size_t m_base;
    std::size_t m_lengthAt = 0;
};

void PutBof(Writer& w, std::uint16_t substream)
{
    w.Begin(kBof);
    w.Put16(0x0600); // BIFF8
    w.Put16(substream);
    w.Put16(0x0DBB); // build
    w.Put16(0x07CC); // year
    w.Put32(0x00000000); // file history
    w.Put32(0x00000006); // lowest BIFF version to read this
    w.End();
}

void PutEof(Writer& w)
{
    w.Begin(kEof);
    w.End();
}

// A string with an 8-bit character count, always stored as UTF-16.
void PutShortString(Writer& w, const std::string& utf16)
{
    w.Put8(std::uint8_t(utf16.size() / 2));
    w.Put8(0x01);
    w.PutBytes(utf16);
}

void PutGlobalsHead(Writer& w)
{
    PutBof(w, 0x0005);
    w.Begin(kCodePage);
    w.Put16(1200); // UTF-16
    w.End();

    w.Begin(kWindow1);
    w.Put16(0x0000); // position and size in twips
    w.Put16(0x0000);
    w.Put16(0x4000);
    w.Put16(0x2000);
    w.Put16(0x0038); // horizontal and vertical scroll bars, sheet tabs
    w.Put16(0); // active sheet
    w.Put16(0); // first tab shown
    w.Put16(1); // selected sheets
    w.Put16(0x0258); // tab bar width ratio
    w.End();

    // Font 4 does not exist in BIFF: four records give fonts 0 to 3.
    std::string fontName;
    AppendUtf16Le(kMsPGothic, &fontName);
    for (int i = 0; i < 4; ++i) {
        w.Begin(kFont);
        w.Put16(220); // 11 points in twentieths
        w.Put16(0x0000);
        w.Put16(0x7FFF); // automatic colour
        w.Put16(400); // normal weight
        w.Put16(0); // no super- or subscript
        w.Put8(0); // no underline
        w.Put8(0); // family
        w.Put8(0x80); // Shift-JIS character set
        w.Put8(0);
        PutShortString(w, fontName);
        w.End();
    }

    for (int i = 0; i <= kStyleXfCount; ++i) {
        const bool style = i < kStyleXfCount;
        w.Begin(kXf);
        w.Put16(0); // font
        w.Put16(0); // General format
        w.Put16(style ? 0xFFF5 : 0x0001); // style flag and no parent, or locked with parent 0
        w.Put8(0x20); // bottom aligned
        w.Put8(0);
        w.Put8(0);
        w.Put8(style ? 0xF4 : 0x00); // which attributes the XF sets
        w.Put32(0); // no borders
        w.Put32(0);
        w.Put16(0x20C0); // pattern colours: automatic
        w.End();
    }

    w.Begin(kStyle);
    w.Put16(0x8000); // built-in style on XF 0
    w.Put8(0); // "Normal"
    w.Put8(0xFF);
    w.End();
}

std::size_t Utf16Units(std::string_view utf16)
{
    return utf16.size() / 2;
}

// Writes the SST, going on in CONTINUE records, and the EXTSST index that
// lets a reader find every dsst-th string.
bool PutSharedStrings(Writer& w, const WorkbookCells& strings, std::uint32_t references)
{
    const std::size_t count = strings.texts.size();
    const std::size_t perBucket = std::max<std::size_t>(8, count / 128 + 1);
    std::vector<std::pair<std::uint32_t, std::uint16_t>> buckets;

    w.Begin(kSst);
    w.Put32(references);
    w.Put32(std::uint32_t(count));
    std::string utf16;
    for (std::size_t i = 0; i < count; ++i) {
        utf16.clear();
        AppendUtf16Le(strings.texts[i], &utf16);
        if (Utf16Units(utf16) > kMaxCellUnits)
            return false;
        // The string's head (count and flags) and its first character stay together.
        if (w.RecordData() + 5 > kMaxRecordData) {
            w.End();
            w.Begin(kContinue);
        }
        if (i % perBucket == 0)
            buckets.emplace_back(std::uint32_t(w.Size()), std::uint16_t(w.RecordOffset()));
        w.Put16(std::uint16_t(Utf16Units(utf16)));
        w.Put8(0x01);
        std::string_view rest = utf16;
        while (true) {
            const std::size_t room = (kMaxRecordData - w.RecordData()) & ~std::size_t(1);
            const std::size_t part = std::min(room, rest.size());
            w.PutBytes(rest.substr(0, part));
            rest.remove_prefix(part);
            if (rest.empty())
                break;
            // A string cut at a record's end goes on with its flags repeated.
            w.End();
            w.Begin(kContinue);
            w.Put8(0x01);
        }
    }
    w.End();

    w.Begin(kExtSst);
    w.Put16(std::uint16_t(perBucket));
    for (const auto& [position, offset] : buckets) {
        w.Put32(position);
        w.Put16(offset);
        w.Put16(0);
    }
    w.End();
    return true;
}

// How many "0"s wide a text is: East Asian wide, full-width and ambiguous
// characters (kanji, kana, ◆, ①) count two, the longest line counts.
std::size_t DisplayChars(std::string_view text)
{
    std::size_t widest = 0;
    std::size_t line = 0;
    std::int32_t i = 0;
    const auto length = std::int32_t(text.size());
    while (i < length) {
        // ASCII is narrow throughout: no look-up for dates and numbers.
        if (std::uint8_t(text[std::size_t(i)]) < 0x80) {
            if (text[std::size_t(i++)] == '\n')
                line = 0;
            else
                widest = std::max(widest, ++line);
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, length, c);
        const auto width = UEastAsianWidth(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
        line += width == U_EA_WIDE || width == U_EA_FULLWIDTH || width == U_EA_AMBIGUOUS ? 2 : 1;
        widest = std::max(widest, line);
    }
    return widest;
}

// The width of each column in 256ths of a character, fitted to its texts.
std::vector<std::uint16_t> ColumnWidths(const WorkbookCells& cells)
{
    // Each distinct text is measured once.
    std::vector<std::uint16_t> textChars(cells.texts.size());
    for (std::size_t i = 0; i < cells.texts.size(); ++i)
        textChars[i] = std::uint16_t(std::min(DisplayChars(cells.texts[i]), kMaxColumnChars));
    // A column at a time, its widest kept in a register.
    std::vector<std::size_t> chars(cells.columns, 0);
    for (std::size_t c = 0; c < cells.columns; ++c) {
        std::size_t widest = 0;
        const std::uint32_t* cell = cells.cells.data() + c;
        for (std::size_t r = 0; r < cells.rows; ++r, cell += cells.columns)
            if (*cell != WorkbookCells::kNoText)
                widest = std::max<std::size_t>(widest, textChars[*cell]);
        chars[c] = widest;
    }
    std::vector<std::uint16_t> widths(cells.columns);
    for (std::size_t c = 0; c < cells.columns; ++c)
        widths[c] = std::uint16_t(
            std::clamp(chars[c] + kColumnPadding, kMinColumnChars, kMaxColumnChars) * 256);
    return widths;
}

// The header row printed at the top of every page: a built-in
// "Print_Titles" name per sheet on the sheet's first row, through the
// workbook's reference to its own sheets.
void PutPrintTitles(Writer& w, std::size_t sheets)
{
    w.Begin(kSupBook);
    w.Put16(std::uint16_t(sheets));
    w.Put16(0x0401); // this workbook's own sheets
    w.End();

    w.Begin(kExternSheet);
    w.Put16(std::uint16_t(sheets));
    for (std::size_t s = 0; s < sheets; ++s) {
        w.Put16(0); // the SUPBOOK above
        w.Put16(std::uint16_t(s));
        w.Put16(std::uint16_t(s));
    }
    w.End();

    for (std::size_t s = 0; s < sheets; ++s) {
        w.Begin(kName);
        w.Put16(0x0020); // built-in name
        w.Put8(0); // no keyboard shortcut
        w.Put8(1); // the name: one built-in code
        w.Put16(11); // formula bytes
        w.Put16(0);
        w.Put16(std::uint16_t(s + 1)); // local to sheet s
        w.Put8(0);
        w.Put8(0);
        w.Put8(0);
        w.Put8(0);
        w.Put8(0x00); // the name's characters: 8-bit
        w.Put8(0x07); // Print_Titles
        w.Put8(0x3B); // tArea3d: sheet s, row 1, columns A to IV, absolute
        w.Put16(std::uint16_t(s));
        w.Put16(0);
        w.Put16(0);
        w.Put16(0x0000);
        w.Put16(0x00FF);
        w.End();
    }
}

// Printed with its grid lines, as wide as one page and as many pages long
// as it takes, in columns fitted to the texts.
void PutPrintSetupAndColumns(Writer& w, const std::vector<std::uint16_t>& widths)
{
    w.Begin(kPrintHeaders);
    w.Put16(0);
    w.End();
    w.Begin(kPrintGridLines);
    w.Put16(1);
    w.End();
    w.Begin(kGridSet);
    w.Put16(1);
    w.End();
    // Rows as high as the table's on the screen: room for the kanji, and
    // for a figure written in by hand on the printed record.
    w.Begin(kDefaultRowHeight);
    w.Put16(0x0001); // not the default font's height
    w.Put16(350); // twips
    w.End();
    w.Begin(kWsBool);
    w.Put16(0x05C1); // the usual outline flags and "fit to pages"
    w.End();

    w.Begin(kSetup);
    w.Put16(9); // A4
    w.Put16(100); // scale, unused when fitted
    w.Put16(1); // first page number
    w.Put16(1); // one page wide
    w.Put16(0); // as many pages tall as needed
    w.Put16(0x0002); // portrait; paper, scale and orientation valid
    w.Put16(600); // resolution
    w.Put16(600);
    const double headerMargin = 0.3; // inches
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof headerMargin);
    std::memcpy(&bits, &headerMargin, sizeof bits);
    for (int twice = 0; twice < 2; ++twice) { // header and footer margins
        w.Put32(std::uint32_t(bits));
        w.Put32(std::uint32_t(bits >> 32));
    }
    w.Put16(1); // copies
    w.End();

    w.Begin(kDefColWidth);
    w.Put16(8);
    w.End();
    for (std::size_t c = 0; c < widths.size(); ++c) {
        w.Begin(kColInfo);
        w.Put16(std::uint16_t(c));
        w.Put16(std::uint16_t(c));
        w.Put16(widths[c]);
        w.Put16(kCellXf);
        w.Put16(0); // shown, no outline
        w.Put16(0);
        w.End();
    }
}

// A LABELSST record: its header and 10 bytes of data.
constexpr std::size_t kLabelSstSize = 14;

void PutLabelSst(char* out, std::uint16_t row, std::uint16_t col, std::uint32_t sst)
{
    // Straight into place, byte by byte (the compiler joins the stores): a
    // record built on the stack and copied stalls on reading back what was
    // just written, which took most of the stream's time.
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            *out++ = char((v >> (8 * i)) & 0xFF);
    };
    put(kLabelSst, 2);
    put(10, 2);
    put(row, 2);
    put(col, 2);
    put(kCellXf, 2);
    put(sst, 4);
}

} // namespace

std::vector<std::string> WorkbookSheetNames(std::string_view sheetName, std::size_t dataRows)
{
    const std::size_t perSheet = kMaxSheetRows - 1;
    const std::size_t sheets = dataRows == 0 ? 1 : (dataRows + perSheet - 1) / perSheet;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sheets; ++i)
        names.push_back(
            i == 0 ? std::string(sheetName) : std::string(sheetName) + std::to_string(i + 1));
    return names;
}

WorkbookCells CellsOfTable(const ExportTable& table)
{
    WorkbookCells cells;
    for (const auto& row : table)
        cells.columns = std::max(cells.columns, row.size());
    cells.rows = table.size();
    if (cells.columns > kMaxSheetColumns)
        return cells; // refused by the stream; no cells needed
    cells.cells.assign(cells.rows * cells.columns, WorkbookCells::kNoText);
    std::unordered_map<std::string_view, std::uint32_t> index;
    index.reserve(table.size() * 2);
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            const std::string& text = table[r][c];
            if (text.empty())
                continue;
            ++cells.references;
            auto [it, added] = index.try_emplace(text, std::uint32_t(cells.texts.size()));
            if (added)
                cells.texts.push_back(text);
            cells.cells[r * cells.columns + c] = it->second;
        }
    }
    return cells;
}

bool ComposeWorkbookStream(
    const ExportTable& table, std::string_view sheetName, std::string* stream)
{
    return ComposeWorkbookStream(CellsOfTable(table), sheetName, stream);
}

bool ComposeWorkbookStream(
    const WorkbookCells& cells, std::string_view sheetName, std::string* stream)
{
    return ComposeWorkbookStreamAfter(cells, sheetName, 0, 0, stream);
}

bool ComposeWorkbookStreamAfter(const WorkbookCells& cells, std::string_view sheetName,
    std::size_t lead, std::size_t spare, std::string* stream)
{
    stream->clear();
    const std::size_t columns = cells.columns;
    if (columns > kMaxSheetColumns)
        return false;

    const std::size_t tableRows = cells.rows;
    const std::size_t dataRows = tableRows == 0 ? 0 : tableRows - 1;
    const std::vector<std::string> names = WorkbookSheetNames(sheetName, dataRows);
    std::vector<std::string> utf16Names(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        AppendUtf16Le(names[i], &utf16Names[i]);
        if (utf16Names[i].empty() || Utf16Units(utf16Names[i]) > kMaxSheetNameUnits)
            return false;
    }

    // The header repeats on each continuation sheet.
    std::uint32_t references = cells.references;
    if (tableRows > 0)
        for (std::size_t c = 0; c < columns; ++c)
            if (cells.cells[c] != WorkbookCells::kNoText)
                references += std::uint32_t(names.size() - 1);

    const std::vector<std::uint16_t> widths = ColumnWidths(cells);

    // Room for the whole stream from the start: growing it would copy it and
    // touch fresh memory again. A text takes at most two bytes per UTF-8
    // byte and its header.
    std::size_t textBytes = 0;
    for (std::string_view text : cells.texts)
        textBytes += 3 + 2 * text.size();
    std::string& bytes = *stream;
    const std::size_t sheetBytes = 1024 + columns * 16;
    bytes.reserve(lead + cells.references * kLabelSstSize + textBytes
        + textBytes / kMaxRecordData * 5 + cells.texts.size() + names.size() * sheetBytes
        + kMinStreamSize + spare);
    bytes.resize(lead);
    Writer w(&bytes, lead);
    PutGlobalsHead(w);
    std::vector<std::size_t> sheetOffsetAt;
    for (const auto& name : utf16Names) {
        w.Begin(kBoundSheet);
        sheetOffsetAt.push_back(w.Size());
        w.Put32(0); // the sheet's BOF, patched below
        w.Put8(0); // visible
        w.Put8(0); // worksheet
        PutShortString(w, name);
        w.End();
    }
    if (tableRows > 0)
        PutPrintTitles(w, names.size());
    if (!PutSharedStrings(w, cells, references)) {
        bytes.clear();
        return false;
    }
    PutEof(w);

    const std::size_t perSheet = kMaxSheetRows - 1;
    for (std::size_t sheet = 0; sheet < names.size(); ++sheet) {
        w.Patch32(sheetOffsetAt[sheet], std::uint32_t(w.Size()));
        const std::size_t first = 1 + sheet * perSheet;
        const std::size_t last = std::min(tableRows, first + perSheet);
        const std::size_t rows = tableRows == 0 ? 0 : 1 + (last > first ? last - first : 0);
        PutBof(w, 0x0010);
        PutPrintSetupAndColumns(w, widths);
        w.Begin(kDimensions);
        w.Put32(0);
        w.Put32(std::uint32_t(rows));
        w.Put16(0);
        w.Put16(std::uint16_t(columns));
        w.Put16(0);
        w.End();

        auto putRow = [&](std::size_t tableRow, std::uint16_t sheetRow) {
            const std::uint32_t* row = cells.cells.data() + tableRow * columns;
            std::size_t filled = 0;
            for (std::size_t c = 0; c < columns; ++c)
                filled += row[c] != WorkbookCells::kNoText ? 1 : 0;
            // The row's records in place at once: appending them one by one
            // cost as much as the rest of the stream.
            char* out = w.Grow(filled * kLabelSstSize);
            for (std::size_t c = 0; c < columns; ++c) {
                if (row[c] != WorkbookCells::kNoText) {
                    PutLabelSst(out, sheetRow, std::uint16_t(c), row[c]);
                    out += kLabelSstSize;
                }
            }
        };
        if (tableRows > 0)
            putRow(0, 0);
        for (std::size_t r = first; r < last; ++r)
            putRow(r, std::uint16_t(r - first + 1));

        w.Begin(kWindow2);
        // Grid lines and headers; the first sheet selected and shown.
        w.Put16(sheet == 0 ? 0x06B6 : 0x00B6);
        w.Put16(0); // top row
        w.Put16(0); // left column
        w.Put32(64); // grid line colour: automatic
        w.Put16(0); // zoom of the page break preview: default
        w.Put16(0); // normal zoom: default
        w.Put32(0);
        w.End();
        PutEof(w);
    }

    if (w.Size() < kMinStreamSize)
        bytes.resize(lead + kMinStreamSize, '\0');
    return true;
}

void AppendUtf16Le(std::string_view utf8, std::string* out)
{
    auto putUnit = [out](std::uint32_t u) {
        out->push_back(char(u & 0xFF));
        out->push_back(char(u >> 8));
    };
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    while (i < n) {
        const auto b = std::uint8_t(utf8[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            std::size_t need = 0;
            std::uint32_t min = 0;
            if ((b & 0xE0) == 0xC0) {
                need = 1, cp = b & 0x1F, min = 0x80;
            } else if ((b & 0xF0) == 0xE0) {
                need = 2, cp = b & 0x0F, min = 0x800;
            } else if ((b & 0xF8) == 0xF0) {
                need = 3, cp = b & 0x07, min = 0x10000;
            }
            bool valid = need > 0;
            for (std::size_t k = 1; valid && k <= need; ++k) {
                if (i + k >= n || (std::uint8_t(utf8[i + k]) & 0xC0) != 0x80)
                    valid = false;
                else
                    cp = (cp << 6) | (std::uint8_t(utf8[i + k]) & 0x3F);
            }
            if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
                valid = false;
            if (valid)
                len = 1 + need;
            else
                cp = 0xFFFD;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            putUnit(0xD800 + (cp >> 10));
            putUnit(0xDC00 + (cp & 0x3FF));
        } else {
            putUnit(cp);
        }
    }
}

} // namespace memoran
