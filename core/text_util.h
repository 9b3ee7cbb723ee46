#pragma once

#include "core/file_error.h"

#include <string>
#include <string_view>
#include <utility>

namespace memoran {

// Paths use the platform's separator wherever the helpers below speak of a
// backslash.
constexpr char kPathSeparator = '/';

// Upper case (root locale, so i stays I under any locale), then full-width
// digits, Latin letters, signs, the ideographic space and katakana to their
// half-width forms. Hiragana, kanji and other signs stay as they are.
std::string NormalizeInput(std::string_view text);

// The text without U+0020 spaces at either end (ideographic spaces stay).
std::string_view TrimSpaces(std::string_view text);

// A text field read from a fixed-width record: everything from the first NUL
// on counts as padding, then U+0020 spaces are trimmed at both ends
// (ideographic spaces stay).
std::string TrimFixedField(std::string_view text);

// Appends the separator when the path does not end with one; changes the
// argument and returns the result.
std::string EnsureTrailingBackslash(std::string& path);

// Creates every level of a folder path; every error (an existing level, a
// root, no permission) is ignored.
void MakeFolderPath(std::string_view path);

struct PathParts
{
    std::string folder; // up to and including the last separator; empty without one
    std::string fileName; // everything after it
};
PathParts SplitPath(std::string_view fullPath);

// Copies a file over an existing destination through the atomic writer, so
// the old destination survives any failure.
IoResult CopyFileOver(const std::string& source, const std::string& destination);

template<typename T> void SwapValues(T& a, T& b)
{
    using std::swap;
    swap(a, b);
}

} // namespace memoran
