#include "ui/row_heights.h"

#include "ui/twips.h"

#include <QHeaderView>

#include <algorithm>

namespace memoran {

namespace {

// Exact pixel edges are kept while rows x passes stay below this (a few
// milliseconds).
constexpr long long kSectionBudget = 4'000'000;
// Rows sized last time beyond which the header is rebuilt rather than each
// row put back on its own.
constexpr std::size_t kResetSizedRowsAbove = 64;

// The size most rows have.
int MostCommon(const std::vector<int>& sizes)
{
    const int largest = *std::max_element(sizes.begin(), sizes.end());
    std::vector<int> counts(std::size_t(largest) + 1);
    for (int size : sizes)
        ++counts[std::size_t(size)];
    return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

} // namespace

RowPixelSizes FitRowPixelSizes(
    int rows, long long top, int usual, int largest, const std::function<int(int row)>& heightOf)
{
    RowPixelSizes fitted;
    fitted.sizes.assign(std::size_t(rows), 0);
    std::vector<int>& sizes = fitted.sizes;
    const long long allowed = std::max<long long>(1, kSectionBudget / rows);
    auto differingFrom = [&sizes](int standard) {
        return std::count_if(
            sizes.begin(), sizes.end(), [standard](int s) { return s != standard; });
    };
    long long differing = 0;
    for (int row = 0; row < rows && differing <= allowed; ++row) {
        const long long bottom = top + heightOf(row);
        const int size = std::min(TwipsEdge(bottom) - TwipsEdge(top), largest);
        sizes[std::size_t(row)] = size;
        differing += size != usual;
        top = bottom;
    }
    bool exact = differing <= allowed;
    if (exact) {
        fitted.standard = MostCommon(sizes);
        exact = differingFrom(fitted.standard) <= allowed;
    }
    if (!exact) {
        for (int row = 0; row < rows; ++row)
            sizes[std::size_t(row)] = std::min(TwipsEdge(heightOf(row)), largest);
        fitted.standard = MostCommon(sizes);
    }
    return fitted;
}

void ApplyRowPixelSizes(
    QHeaderView* header, const RowPixelSizes& fitted, std::vector<int>* sizedRows)
{
    const int rows = int(fitted.sizes.size());
    // Each resize walks every section, so many of them are undone at once instead.
    if (sizedRows->size() > kResetSizedRowsAbove) {
        header->reset();
        sizedRows->clear();
    }
    if (header->defaultSectionSize() != fitted.standard)
        header->setDefaultSectionSize(fitted.standard);
    for (int row : *sizedRows)
        if (row < rows && fitted.sizes[std::size_t(row)] == fitted.standard)
            header->resizeSection(row, fitted.standard);
    sizedRows->clear();
    for (int row = 0; row < rows; ++row) {
        const int size = fitted.sizes[std::size_t(row)];
        if (size != fitted.standard) {
            header->resizeSection(row, size);
            sizedRows->push_back(row);
        }
    }
}

} // namespace memoran
