#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"

#include "core/text_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace memoran {

namespace {

struct Fault
{
    bool armed = false;
    int skipCalls = 0;
    int error = 0;
    std::size_t afterBytes = 0;

    // True when this call is the one the fault strikes.
    bool Strikes()
    {
        if (!armed)
            return false;
        if (skipCalls > 0) {
            --skipCalls;
            return false;
        }
        armed = false;
        return true;
    }
};

struct Faults
{
    Fault write;
    Fault rename;
    Fault read;
};

Faults& FileFaults()
{
    static Faults faults;
    return faults;
}

// Keeps a long file name's temporary sibling within the name length limit,
// cut at a character boundary so the folder never lists broken UTF-8.
std::string ShortStem(const std::string& fileName)
{
    constexpr std::size_t kMaxStem = 64;
    if (fileName.size() <= kMaxStem)
        return fileName;
    std::size_t cut = kMaxStem;
    while (cut > 0 && (static_cast<unsigned char>(fileName[cut]) & 0xC0) == 0x80)
        --cut;
    return fileName.substr(0, cut);
}

int OpenUniqueTemporary(
    const std::string& folder, const std::string& fileName, std::string* tempPath)
{
    static unsigned counter = 0;
    const std::string prefix
        = folder + "." + ShortStem(fileName) + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tempPath = prefix + std::to_string(++counter);
        int fd = ::open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Returns 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes, std::optional<Fault> fault)
{
    std::size_t limit = fault ? std::min(fault->afterBytes, bytes.size()) : bytes.size();
    std::size_t written = 0;
    while (written < limit) {
        ssize_t n = ::write(fd, bytes.data() + written, limit - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += std::size_t(n);
    }
    return fault ? fault->error : 0;
}

void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The new file is complete and in place by now; a file system that cannot
    // sync folders must not turn a finished replacement into a reported failure.
    ::fsync(fd);
    ::close(fd);
}

} // namespace

IoResult WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    PathParts parts = SplitPath(path);
    if (parts.fileName.empty())
        return IoResultFromErrno(EISDIR);

    Faults& faults = FileFaults();
    std::optional<Fault> writeFault;
    if (Fault pending = faults.write; faults.write.Strikes())
        writeFault = pending;
    const bool renameFails = faults.rename.Strikes();
    const int renameError = faults.rename.error;

    std::string tempPath;
    int fd = OpenUniqueTemporary(parts.folder, parts.fileName, &tempPath);
    if (fd < 0)
        return IoResultFromCreateErrno(errno);

    int err = WriteAll(fd, bytes, writeFault);
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && renameFails)
        err = renameError;
    if (err == 0 && ::rename(tempPath.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(tempPath.c_str());
        return IoResultFromErrno(err);
    }
    SyncFolder(parts.folder);
    return IoResult::Success();
}

IoResult ReadWholeFile(const std::string& path, std::string* bytes)
{
    bytes->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return IoResultFromErrno(errno);
    if (FileFaults().read.Strikes()) {
        ::close(fd);
        return IoResultFromErrno(FileFaults().read.error);
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        bytes->reserve(std::size_t(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            bytes->clear();
            return IoResultFromErrno(err);
        }
        bytes->append(buffer, std::size_t(n));
    }
    ::close(fd);
    return IoResult::Success();
}

IoResult RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        return IoResultFromErrno(errno);
    return IoResult::Success();
}

void FailWriteForTesting(std::size_t afterBytes, int error, int skipCalls)
{
    FileFaults().write = {true, skipCalls, error != 0 ? error : EIO, afterBytes};
}

void FailRenameForTesting(int error, int skipCalls)
{
    FileFaults().rename = {true, skipCalls, error != 0 ? error : EACCES, 0};
}

void FailReadForTesting(int error, int skipCalls)
{
    FileFaults().read = {true, skipCalls, error != 0 ? error : EIO, 0};
}

void ClearFileFaultsForTesting()
{
    FileFaults() = {};
}

} // namespace memoran
