// Any bytes as the list's year box: the search reads, its banner can be
// shown, and narrowing a table by it keeps exactly the rows of its years.
#include "fuzz/fuzz_support.h"

#include "calc/list_rows.h"
#include "calc/list_search.h"
#include "calc/table_columns.h"

#include <array>

using namespace memoran;

namespace {

constexpr std::array<const char*, 9> kDates = {"1873/01/01", "1999/12/31", "2000/02/29",
    "2026/12/18", "2099/01/01", "", "   ", "-5/01/01", "12345/01/01"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first two bytes move the years the list can go to.
    const int firstYear = 1873 - (size >= 1 ? int(data[0]) : 0);
    const int lastYear = 2099 + (size >= 2 ? int(data[1]) * 40 : 0);
    const std::string_view text = fuzz::AsText(data, size);

    const YearSearch search = ParseYearSearch(text, firstYear, lastYear);
    FUZZ_CHECK(fuzz::IsUtf8(search.boxText) || !fuzz::IsUtf8(text));
    if (search.range) {
        FUZZ_CHECK(search.first >= firstYear && search.last <= lastYear);
        FUZZ_CHECK(
            search.boxText == std::to_string(search.first) + "-" + std::to_string(search.last));
    }
    const std::string banner = YearSearchBanner(search);
    FUZZ_CHECK(!banner.empty());

    OccasionTable table;
    for (const char* date : kDates)
        table.Add(date, 0, 0, "0", 0, 0);
    ListRows list;
    list.Reset(&table);
    const int shown = list.NarrowByYear(search);
    int expected = 0;
    for (int place = 0; place < list.Size(); ++place) {
        std::string buffer;
        int year = 0;
        bool matches = search.empty;
        if (!search.empty && RowYear(list.Text(place, kDbColDate, buffer), &year))
            matches
                = search.range ? year >= search.first && year <= search.last : year == search.first;
        FUZZ_CHECK(list.Hidden(place) == !matches);
        expected += matches ? 1 : 0;
    }
    FUZZ_CHECK(shown == expected);
    return 0;
}
