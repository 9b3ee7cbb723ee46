#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace memoran {

// Code page 932 with Microsoft's table (glibc's "CP932"), the encoding of
// every text field of the data files. Texts in the program are UTF-8.
//
// Reading: 0x00-0x7F are ASCII as they stand (0x5C is "\", 0x7E is "~"),
// A1-DF the half-width katakana, a lead byte 81-9F or E0-FC with a trail
// 40-7E or 80-FC one double-byte character (F040-F9FC the user-defined
// area, U+E000-U+E757). Bytes that are no character (80, A0, FD-FF, a lead
// byte without a valid trail, an unassigned pair) read as U+FFFD; a lead
// byte followed by a non-trail byte is replaced alone, so the next byte
// still reads as itself.
//
// Writing: every character the table holds gets its code; a character with
// two codes (NEC row 13 and the NEC-selected IBM rows ED/EE repeat IBM and
// standard codes) gets Microsoft's preferred one, so those codes do not come
// back byte for byte. glibc also accepts the JIS forms of a few signs
// (U+301C as well as U+FF5E gives 8160, U+00A5 gives 5C), so text from other
// systems keeps its meaning; they read back as the table's own character.
// Anything else, and each invalid UTF-8 sequence, becomes "?".
//
// Where `ok` is given it is always set: false when anything was replaced.

std::string DecodeCp932(std::string_view bytes, bool* ok = nullptr);
std::string EncodeCp932(std::string_view utf8, bool* ok = nullptr);

// Writes exactly `width` bytes to `dest`: the encoded text cut to the width
// at a character boundary, then spaces. `ok` concerns only what was kept;
// cutting is not a failure.
void EncodeField(std::string_view utf8, char* dest, std::size_t width, bool* ok = nullptr);
std::string EncodeField(std::string_view utf8, std::size_t width, bool* ok = nullptr);

// Reads a fixed-width text field: everything from the first NUL on is not
// part of the text, then leading and trailing spaces (U+0020 only) go; a
// field of zero bytes or spaces reads as "".
std::string DecodeField(std::string_view bytes, bool* ok = nullptr);

} // namespace memoran
