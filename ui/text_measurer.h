#pragma once

#include <QFontMetrics>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QFont;

namespace memoran {

// Text widths in one font: a per-character estimate for the pass over all
// rows, exact widths for the few widest.
class TextMeasurer
{
public:
    explicit TextMeasurer(const QFont& font);

    // The sum of the characters' advances of UTF-8 `text`, each measured once.
    int Estimate(std::string_view text);
    int Exact(const std::string& text) const;

private:
    int Advance(char32_t code);
    int Measure(char32_t code) const;

    QFontMetrics m_metrics;
    std::vector<int> m_bmp; // advance per character, -1 until measured
    std::unordered_map<char32_t, int> m_other;
};

} // namespace memoran
