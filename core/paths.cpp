/*
 * Joins, splits and creates folder paths by plain text handling of the separator, without
 * resolving "." or "..".
 */
#include "core/paths.h"

#include <sys/stat.h>

#include <cstdio>

namespace memoran {

std::string EnsureTrailingBackslash(std::string& path)
{
    if (path.empty() || path.back() != kPathSeparator)
        path += kPathSeparator;
    return path;
}

void MakeFolderPath(std::string_view path)
{
    std::string full(path);
    EnsureTrailingBackslash(full);
    std::string prefix;
    std::size_t start = 0;
    // Parents must exist before their children, so the prefix grows one level a pass: "/a/b"
    // becomes "/a/b/" and yields "/", "/a/" and "/a/b/".
    for (std::size_t end = full.find(kPathSeparator); end != std::string::npos;
         start = end + 1, end = full.find(kPathSeparator, start)) {
        prefix.append(full, start, end - start + 1);
        ::mkdir(prefix.c_str(), 0777);
    }
}

PathParts SplitPath(std::string_view fullPath)
{
    std::size_t last = fullPath.rfind(kPathSeparator);
    if (last == std::string_view::npos)
        return {std::string(), std::string(fullPath)};
    return {std::string(fullPath.substr(0, last + 1)), std::string(fullPath.substr(last + 1))};
}

} // namespace memoran
