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
// of one folder finds the same state; a folder that cannot be resolved (not
// created yet) keeps its spelling.
std::string CanonicalFolder(std::string_view folder)
{
    std::string spelled = WithoutTrailingSeparators(std::string(folder));
    char resolved[PATH_MAX];
    if (::realpath(spelled.c_str(), resolved) != nullptr)
        return resolved;
    return spelled;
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
