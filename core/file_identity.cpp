/*
 * Tells versions of a file apart by the bytes read from it. IdentityOf joins what stat says of the
 * path with size and hash taken from the caller's bytes; ReadFileIdentity first reads those bytes
 * itself, and SameVersion compares two results.
 */
#include "core/file_identity.h"

#include "core/atomic_writer.h"

#include <sys/stat.h>

#include <cerrno>

namespace memoran {

std::uint64_t ContentHash(std::string_view bytes)
{
    constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t hash = kOffsetBasis;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would be sign-extended and
        // flip the upper 56 bits of the hash as well.
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    return hash;
}

FileIdentity IdentityOf(const std::string& path, std::string_view bytes)
{
    FileIdentity identity;
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return identity;
    identity.exists = true;
    identity.device = std::uint64_t(info.st_dev);
    identity.inode = std::uint64_t(info.st_ino);
    // The bytes decide, not the size stat gives: the file may have grown
    // between the read and this call.
    identity.size = bytes.size();
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
    identity.hash = ContentHash(bytes);
    return identity;
}

IoResult ReadFileIdentity(const std::string& path, FileIdentity* identity)
{
    *identity = {};
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return IoResult::Success();
        return IoResultFromErrno(errno);
    }
    std::string bytes;
    if (IoResult read = ReadWholeFile(path, &bytes); !read.ok())
        return read;
    *identity = IdentityOf(path, bytes);
    return IoResult::Success();
}

bool SameVersion(const FileIdentity& a, const FileIdentity& b)
{
    // Without a file the size and hash are only defaults, so they must not be compared; two
    // missing files count as the same version.
    if (!a.exists || !b.exists)
        return a.exists == b.exists;
    return a.size == b.size && a.hash == b.hash;
}

} // namespace memoran
