/*
 * Measures text in one font, trading precision for speed. The estimate decodes UTF-8 by hand and
 * adds up cached character advances, so repeated characters cost a lookup; the exact path lays out
 * the whole string each time and leaves the cache alone.
 */
#include "ui/text_measurer.h"

#include "ui/qt_text.h"

#include <QFont>
#include <QString>

namespace memoran {

TextMeasurer::TextMeasurer(const QFont& font)
    : m_metrics(font)
{
}

int TextMeasurer::Estimate(std::string_view text)
{
    int width = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t code = lead;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0) {
                length = 2;
                // The lead byte's payload bits start the code, and each following byte adds six.
                // E3 81 82 gives 3, then 0xC1, then 0x3042.
                code = lead & 0x1F;
            } else if ((lead & 0xF0) == 0xE0) {
                length = 3;
                code = lead & 0x0F;
            } else if ((lead & 0xF8) == 0xF0) {
                length = 4;
                code = lead & 0x07;
            } else {
                // A byte that cannot start a character is skipped and adds no width.
                ++i;
                continue;
            }
            // A character cut off at the end of the text is left out; the width so far is
            // returned.
            if (i + length > text.size())
                break;
            for (std::size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        width += Advance(code);
    }
    return width;
}

int TextMeasurer::Exact(const std::string& text) const
{
    return m_metrics.horizontalAdvance(ToQString(text));
}

int TextMeasurer::Advance(char32_t code)
{
    if (code <= 0xFFFF) {
        // The table of 65536 entries is allocated at the first lookup, so a measurer used only for
        // Exact never pays for it.
        if (m_bmp.empty())
            m_bmp.assign(0x10000, -1);
        auto& width = m_bmp[code];
        if (width < 0)
            width = Measure(code);
        return width;
    }
    auto found = m_other.find(code);
    if (found == m_other.end())
        found = m_other.emplace(code, Measure(code)).first;
    return found->second;
}

int TextMeasurer::Measure(char32_t code) const
{
    return m_metrics.horizontalAdvance(QString::fromUcs4(&code, 1));
}

} // namespace memoran
