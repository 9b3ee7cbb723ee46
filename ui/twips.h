#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace memoran {

// Sizes are given in twips; 1440 twips are one inch, 96 device-independent
// pixels, so 15 twips make one pixel. Qt scales pixels for high DPI.
inline constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel, halves away from zero, so negative places
// (controls placed above their parent's edge) round like positive ones.
constexpr int TwipsToPixels(int twips)
{
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

// A pixel edge of a table laid out in twips: edges are rounded rather than
// sizes, so that a row's top edge in pixels is its top edge in twips rounded,
// as the screens place their frames by twips.
constexpr int TwipsEdge(long long twips)
{
    const long long pixels = (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
    return pixels > 0x7fffffff ? 0x7fffffff : int(pixels);
}

constexpr QPoint TwipsPoint(int left, int top)
{
    return {TwipsToPixels(left), TwipsToPixels(top)};
}

constexpr QSize TwipsSize(int width, int height)
{
    return {TwipsToPixels(width), TwipsToPixels(height)};
}

// Rounds the four edges rather than the sizes, so controls that touch in
// twips also touch in pixels.
constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    const int x = TwipsToPixels(left);
    const int y = TwipsToPixels(top);
    return {x, y, TwipsToPixels(left + width) - x, TwipsToPixels(top + height) - y};
}

} // namespace memoran
