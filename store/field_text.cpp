/*
 * Measures UTF-8 text against a code page 932 field by encoding it one character at a time. Both
 * public functions share the walk in ForEachCharacter, which ends early when the visitor returns
 * false.
 */
#include "store/field_text.h"

#include "store/cp932.h"

namespace memoran {

namespace {

// Bytes of the UTF-8 sequence that starts with this byte; 1 for a stray byte,
// which the encoder then replaces on its own.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

template<typename Visit> void ForEachCharacter(std::string_view utf8, Visit visit)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(utf8[i]));
        // A sequence cut off by the end of the text is passed on as the bytes that remain.
        if (i + length > utf8.size())
            length = utf8.size() - i;
        if (!visit(utf8.substr(i, length)))
            return;
        i += length;
    }
}

} // namespace

std::string FitToFieldWidth(std::string_view utf8, std::size_t width)
{
    std::string kept;
    std::size_t bytes = 0;
    ForEachCharacter(utf8, [&](std::string_view character) {
        // Three kanji of two bytes each at width 5 add up to 2, 4 and 6: the third goes over, so
        // two are kept.
        bytes += EncodeCp932(character).size();
        if (bytes > width)
            return false;
        kept += character;
        return true;
    });
    return kept;
}

std::string UnstorableCharacters(std::string_view utf8)
{
    std::string found;
    ForEachCharacter(utf8, [&](std::string_view character) {
        bool ok = true;
        EncodeCp932(character, &ok);
        if (!ok && found.find(character) == std::string::npos)
            found += character;
        return true;
    });
    return found;
}

} // namespace memoran
