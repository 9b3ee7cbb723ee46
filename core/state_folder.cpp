#include "core/state_folder.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

namespace memoran {
namespace {

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The folder as the kernel names it, so that a symlinked or relative spelling
// of one folder finds the same state. A folder not created yet is named by
// its nearest existing parent and the rest as spelled: the data folder is
// settled before the first start creates it, and must find the same state
// once it exists.
std::string CanonicalFolder(std::string_view folder)
{
    const std::string spelled = WithoutTrailingSeparators(std::string(folder));
    std::string existing = spelled;
    std::string rest;
    char resolved[PATH_MAX];
    while (::realpath(existing.c_str(), resolved) == nullptr) {
        const std::size_t slash = existing.find_last_of('/');
        if (slash == std::string::npos || slash == 0 || errno != ENOENT)
            return spelled;
        rest = existing.substr(slash) + rest;
        existing.resize(slash);
    }
    std::string canonical = resolved;
    if (canonical == "/" && !rest.empty())
        canonical.clear();
    return canonical + rest;
}

// FNV-1a: stable across builds and machines, unlike std::hash, so a state
// folder is found again after an upgrade.
std::uint64_t Fnv1a64(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

std::string StateFolderPathFor(
    std::string_view programFolder, const char* xdgStateHome, const char* home)
{
    std::string root;
    // XDG's base directory rules say a relative value is to be ignored.
    if (IsAbsolute(xdgStateHome))
        root = WithoutTrailingSeparators(xdgStateHome);
    else if (IsAbsolute(home))
        root = WithoutTrailingSeparators(home) + "/.local/state";
    else
        return {};
    if (root == "/")
        root.clear();
    char name[17];
    std::snprintf(name, sizeof name, "%016llx",
        static_cast<unsigned long long>(Fnv1a64(CanonicalFolder(programFolder))));
    return root + "/memoraku/" + name + "/";
}

std::string StateFolderPath(std::string_view programFolder)
{
    return StateFolderPathFor(programFolder, ::getenv("XDG_STATE_HOME"), ::getenv("HOME"));
}

IoResult EnsureStateFolder(const std::string& stateFolder)
{
    if (stateFolder.empty() || stateFolder[0] != '/')
        return IoResultFromErrno(ENOENT);
    std::string path = WithoutTrailingSeparators(stateFolder);
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        std::string level = path.substr(0, at);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return IoResultFromCreateErrno(errno);
        if (at == std::string::npos)
            break;
    }
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return IoResultFromErrno(errno);
    if (!S_ISDIR(info.st_mode))
        return IoResultFromErrno(ENOTDIR);
    return IoResult::Success();
}

} // namespace memoran
