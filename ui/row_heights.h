#pragma once

#include <functional>
#include <vector>

class QHeaderView;

namespace memoran {

// A table's row heights in pixels as its vertical header holds them: the
// size most rows have is the header's default, the others are set row by row.
struct RowPixelSizes
{
    int standard = 0;
    std::vector<int> sizes; // per view row
};

// The pixel sizes of `rows` rows, heightOf(row) twips each, starting `top`
// twips down: the rows' pixel edges are their twips edges rounded while few
// rows differ from `usual` pixels (each such row costs the header a pass over
// all its rows), otherwise every row is rounded on its own. No size is above
// `largest`. At least one row.
RowPixelSizes FitRowPixelSizes(
    int rows, long long top, int usual, int largest, const std::function<int(int row)>& heightOf);

// The sizes into the header. It keeps section sizes across model resets, so
// the rows sized last time (`sizedRows`) go back to the default unless they
// are sized again; `sizedRows` becomes the rows sized now.
void ApplyRowPixelSizes(
    QHeaderView* header, const RowPixelSizes& sizes, std::vector<int>* sizedRows);

} // namespace memoran
