#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace memoran {

// The longest start of the text, whole characters only, whose code page 932
// form fits in `width` bytes: what a fixed field keeps of it.
std::string FitToFieldWidth(std::string_view utf8, std::size_t width);

// The characters that code page 932 cannot hold (they would be written as
// "?"), each once, in the order met; empty when all can be stored.
std::string UnstorableCharacters(std::string_view utf8);

} // namespace memoran
