#pragma once

#include <string>
#include <string_view>

namespace memoran {

// Paths use the platform's separator wherever the helpers below speak of a
// backslash.
constexpr char kPathSeparator = '/';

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

} // namespace memoran
