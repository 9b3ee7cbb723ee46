#pragma once

#include "core/file_error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace memoran {

// Which file a path named when it was read: where it stood (device, inode),
// its size and modification time, and a hash of the bytes read from it.
struct FileIdentity
{
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t hash = 0; // ContentHash of the bytes
};

// 64-bit FNV-1a: enough to tell one version of a small data file from another
// written by a program that means no harm.
std::uint64_t ContentHash(std::string_view bytes);

// The identity of the file at `path` (symlinks followed) holding `bytes`,
// which the caller has just read from it; a file gone since gives exists false.
FileIdentity IdentityOf(const std::string& path, std::string_view bytes);

// Reads the file anew for its identity. A missing file is no failure: it gives
// exists false.
IoResult ReadFileIdentity(const std::string& path, FileIdentity* identity);

// The same version of the file: both missing, or both there with the same
// bytes. A file replaced by a copy of itself (a sync program writes a new
// inode and time) loses nothing when written over, so only the bytes count.
bool SameVersion(const FileIdentity& a, const FileIdentity& b);

} // namespace memoran
