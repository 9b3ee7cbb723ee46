/*
 * Fills two display grids, the logic list and the list of sexagenary birth signs, from calculation
 * tables that must be loaded beforehand. Both fills follow one order: size the grid, write the
 * texts, then set the looks, with general settings before the exceptions for single rows.
 * SexagenaryOf turns a year into table positions and serves the second list.
 */
#include "calc/tool_lists.h"

#include "core/dates.h"

#include <optional>
#include <string_view>

namespace memoran {

namespace {

constexpr Color kHeaderColour = Rgb(0, 255, 255);
constexpr int kRowHeight = 400;
constexpr int kHeaderRowHeight = 350;
constexpr char kNumberFormat[] = "#####";
constexpr char kSignSeparator[] = "・";

struct SexagenaryColumn
{
    const char* header;
    int width;
    Align align;
};
const SexagenaryColumn kSexagenaryColumns[] = {
    {"氏名", 1500, Align::Center},
    {"誕生日", 1500, Align::Center},
    {"十干・干支", 1500, Align::Center},
    {"よみ　じっかん・えと", 1800, Align::Left},
};
// These number the grid columns and the entries of kSexagenaryColumns alike, so the two must
// change together.
constexpr int kNameCol = 0;
constexpr int kDateCol = 1;
constexpr int kSignCol = 2;
constexpr int kReadingCol = 3;

// The fields after the kind; missing ones are empty.
std::vector<std::string> ShownFields(std::string_view text)
{
    std::vector<std::string> fields;
    std::size_t bar = text.find('|');
    // `bar` stands on the separator before the field to be read. "k|a||c" yields "a", "" and "c";
    // a text without any separator yields only empty fields.
    while (bar != std::string_view::npos && fields.size() < kLogicListCols) {
        const std::size_t next = text.find('|', bar + 1);
        fields.emplace_back(
            text.substr(bar + 1, next == std::string_view::npos ? text.npos : next - bar - 1));
        bar = next;
    }
    fields.resize(kLogicListCols);
    return fields;
}

} // namespace

void FillLogicList(const CalculationTables& tables, Grid* grid)
{
    grid->Reset(kLogicListRows, kLogicListCols);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetColFormat(0, kNumberFormat);
    // Entries count from 1 and grid rows from 0, so entry 1 becomes the text of the fixed header
    // row.
    for (int n = 1; n <= tables.logicCount && n < kLogicListRows; ++n) {
        const std::vector<std::string> fields = ShownFields(tables.logicList[std::size_t(n)]);
        for (int col = 0; col < kLogicListCols; ++col)
            grid->SetText(n - 1, col, fields[std::size_t(col)]);
    }
    grid->SetAllRowHeights(kRowHeight);
    // Must follow SetAllRowHeights, which would otherwise overwrite it.
    grid->SetRowHeight(0, kHeaderRowHeight);
    grid->SetColAlign(0, Align::Right);
    grid->SetColAlign(1, Align::Left);
    grid->SetColAlign(2, Align::Left);
    for (int row : kLogicSectionRows) {
        grid->SetBackColor(row, 0, row, kLogicListCols - 1, kHeaderColour);
        grid->SetCellAlign(row, 0, row, kLogicListCols - 1, Align::Center);
    }
}

SexagenarySign SexagenaryOf(int year, const CalculationTables& tables)
{
    // Floor arithmetic, so that a year before 0 still finds its sign.
    const int stem = ((year % 10) + 10) % 10;
    // Gives 1 to 12, while the stem is 0 to 9. For 2024 the stem is 4 and the branch 2032 % 12 + 1
    // = 5; for -3 they are 7 and 6.
    const int branch = (((year + 8) % 12) + 12) % 12 + 1;
    SexagenarySign sign;
    sign.signs = tables.stemTable[std::size_t(stem)] + kSignSeparator
        + tables.branchTable[std::size_t(branch)];
    // The readings lie in the same tables behind the signs: 10 places on for stems and 13 for
    // branches. For 2024 that is 14 and 18; the tables must reach index 19 and 25.
    sign.readings = tables.stemTable[std::size_t(stem + 10)] + kSignSeparator
        + tables.branchTable[std::size_t(branch + 13)];
    return sign;
}

void FillSexagenaryList(
    const std::vector<Registration>& registrations, const CalculationTables& tables, Grid* grid)
{
    const int cols = int(std::size(kSexagenaryColumns));
    // Room for the header and every registration, since the number of birthdays is not known yet;
    // SetRows below cuts off what stays unused.
    grid->Reset(1 + int(registrations.size()), cols);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    for (int col = 0; col < cols; ++col)
        grid->SetText(0, col, kSexagenaryColumns[col].header);
    int row = 1;
    for (const Registration& registration : registrations) {
        if (registration.category != kBirthdayCategory)
            continue;
        grid->SetText(row, kNameCol, registration.name);
        if (const std::optional<Ymd> date = ParseDate(registration.date)) {
            const SexagenarySign sign = SexagenaryOf(YearOf(*date), tables);
            grid->SetText(row, kDateCol, FormatDate(*date));
            grid->SetText(row, kSignCol, sign.signs);
            grid->SetText(row, kReadingCol, sign.readings);
        } else {
            // A date that cannot be parsed is shown as it was entered, with no sign or reading
            // beside it.
            grid->SetText(row, kDateCol, registration.date);
        }
        ++row;
    }
    // `row` is one past the last row filled, which is also the row count with the header: one
    // birthday among three registrations leaves 2 rows. This comes before the sort so that no
    // blank rows are sorted in.
    grid->SetRows(row);
    grid->SetBackColor(0, 0, 0, cols - 1, kHeaderColour);
    grid->Sort(kDateCol, SortOrder::Ascending);
    for (int col = 0; col < cols; ++col) {
        grid->SetColWidth(col, kSexagenaryColumns[col].width);
        grid->SetColAlign(col, kSexagenaryColumns[col].align);
    }
    grid->SetAllRowHeights(kRowHeight);
    grid->SetRowHeight(0, kHeaderRowHeight);
    // Starts at column 1 because column 0 is already centred by its own column setting.
    grid->SetCellAlign(0, 1, 0, cols - 1, Align::Center);
}

} // namespace memoran
