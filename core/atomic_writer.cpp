#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"

#include "core/paths.h"
#include "core/text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <atomic>
#include <chrono>
#include <future>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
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
    Fault sync;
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
std::string_view ShortStem(std::string_view fileName)
{
    if (fileName.size() <= kTemporaryStemMax)
        return fileName;
    std::size_t cut = kTemporaryStemMax;
    while (cut > 0 && (static_cast<unsigned char>(fileName[cut]) & 0xC0) == 0x80)
        --cut;
    return fileName.substr(0, cut);
}

std::uint32_t RandomPart()
{
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == ssize_t(sizeof value))
        return value;
    // The pool may not be ready this early after boot; O_EXCL keeps names
    // unique anyway, the random part only makes a collision unlikely.
    static std::atomic<std::uint32_t> counter {0};
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (++counter * 2654435761u) ^ std::uint32_t(now.tv_nsec);
}

bool IsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// fsync, or the armed fault in its place.
int SyncFile(int fd)
{
    if (Fault& fault = FileFaults().sync; fault.Strikes()) {
        errno = fault.error;
        return -1;
    }
    return ::fsync(fd);
}

// fdatasync on the way through a large file, or the armed sync fault in
// its place: a test's failing disk fails whichever flush comes first.
int SyncData(int fd)
{
    if (Fault& fault = FileFaults().sync; fault.Strikes()) {
        errno = fault.error;
        return -1;
    }
    return ::fdatasync(fd);
}

int OpenUniqueTemporary(
    const std::string& folder, const std::string& fileName, mode_t mode, std::string* tempPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tempPath = folder + TemporaryFileName(fileName);
        int fd = ::open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the temporary file the old file's owner, group and permission bits.
// Returns 0 or the errno of the failure.
int TakeOverOwnership(int fd, const struct stat& old)
{
    // Only root may give a file away, and only a member may set a group: the
    // replacement then keeps ours, which is what saving anew would give too.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
        return errno;
    // After fchown, which may clear set-id bits. File systems without Unix
    // modes (FAT) refuse a change; the temporary file is 0600 by then, so a
    // refusal can only leave it narrower, never wider.
    if (::fchmod(fd, old.st_mode & 07777) != 0 && errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    return 0;
}

IoResult ReadLink(const std::string& path, std::string* target)
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return IoResultFromErrno(errno);
        if (std::size_t(n) < buffer.size()) {
            buffer.resize(std::size_t(n));
            *target = std::move(buffer);
            return IoResult::Success();
        }
        buffer.resize(buffer.size() * 2);
    }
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

// Refuses what reading would wait on or never finish: FIFOs, devices, sockets.
IoResult RequireRegularFile(const struct stat& info, const std::string& path)
{
    if (S_ISREG(info.st_mode))
        return IoResult::Success();
    if (S_ISDIR(info.st_mode))
        return IoResultFromErrno(EISDIR);
    return NotRegularFile(path);
}

} // namespace

std::string TemporaryFileName(std::string_view targetName)
{
    char random[9];
    std::snprintf(random, sizeof random, "%08x", unsigned(RandomPart()));
    std::string name = ".";
    name += ShortStem(targetName);
    name += kTemporaryMarker;
    name += std::to_string(::getpid());
    name += '-';
    name += random;
    return name;
}

bool IsTemporaryFileName(std::string_view name)
{
    // Read from the end: the stem is the target's name and may hold anything,
    // even the marker itself.
    constexpr std::size_t kRandomDigits = 8;
    constexpr std::size_t kMaxPidDigits = 10;
    if (name.size() < kRandomDigits + 1 || name.front() != '.')
        return false;
    std::size_t end = name.size() - kRandomDigits;
    for (std::size_t i = end; i < name.size(); ++i) {
        if (!IsLowerHex(name[i]))
            return false;
    }
    if (name[--end] != '-')
        return false;
    std::size_t pidStart = end;
    while (pidStart > 0 && IsAsciiDigit(name[pidStart - 1]) && end - pidStart < kMaxPidDigits)
        --pidStart;
    if (pidStart == end || name[pidStart] == '0')
        return false;
    // What is left is the leading dot, a stem of at least one byte, the marker.
    std::string_view head = name.substr(0, pidStart);
    if (head.size() < kTemporaryMarker.size() + 2 || !head.ends_with(kTemporaryMarker))
        return false;
    return head.size() - kTemporaryMarker.size() - 1 <= kTemporaryStemMax;
}

std::size_t RemoveStaleTemporaryFiles(const std::string& folder)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    std::size_t removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryFileName(entry->d_name))
            continue;
        // We only ever create regular files; a link or folder of that name is
        // someone else's.
        struct stat info
        {
        };
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(info.st_mode))
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

IoResult ResolveLinkTarget(const std::string& path, std::string* target)
{
    // The kernel's own limit on links followed in one lookup.
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat info
        {
        };
        if (::lstat(current.c_str(), &info) != 0) {
            // A dangling link names the file that the write is to create.
            if (errno != ENOENT)
                return IoResultFromErrno(errno);
            *target = std::move(current);
            return IoResult::Success();
        }
        if (!S_ISLNK(info.st_mode)) {
            *target = std::move(current);
            return IoResult::Success();
        }
        std::string link;
        if (IoResult read = ReadLink(current, &link); !read.ok())
            return read;
        // A relative link is relative to the folder it stands in; that folder
        // as spelt here leads to the same place the kernel would go.
        current = link.starts_with(kPathSeparator) ? link : SplitPath(current).folder + link;
    }
    return IoResultFromErrno(ELOOP);
}

// A piece's bytes are flushed to the device in the background once this
// many have gone out since the last flush began.
constexpr std::size_t kFlushEvery = std::size_t(2) << 20;

struct AtomicFileWriter::State
{
    IoResult opened = IoResult::Success(); // the failure before any byte
    int fd = -1;
    int err = 0; // the first failure after opening
    std::string tempPath;
    std::string target;
    std::string folder;
    std::optional<Fault> writeFault;
    bool renameFails = false;
    int renameError = 0;
    std::size_t written = 0;
    std::size_t kicked = 0; // bytes whose writing out was asked for
    std::size_t flushed = 0; // bytes a flush in the background was started after
    std::future<int> flush; // its errno or 0
    int flushErr = 0;

    IoResult Open(const std::string& path, LinkAtPath link, FileAccess access)
    {
        if (SplitPath(path).fileName.empty())
            return IoResultFromErrno(EISDIR);

        Faults& faults = FileFaults();
        if (Fault pending = faults.write; faults.write.Strikes())
            writeFault = pending;
        renameFails = faults.rename.Strikes();
        renameError = faults.rename.error;

        // Renaming over the link itself would turn it into a plain file and leave
        // the real file behind, so the target is replaced, in its own folder.
        target = path;
        if (link == LinkAtPath::Follow) {
            if (IoResult resolved = ResolveLinkTarget(path, &target); !resolved.ok())
                return resolved;
        }
        PathParts parts = SplitPath(target);
        if (parts.fileName.empty())
            return IoResultFromErrno(EISDIR);
        folder = parts.folder;

        struct stat old
        {
        };
        bool replacing = false;
        if (link == LinkAtPath::Follow) {
            replacing = ::stat(target.c_str(), &old) == 0;
        } else if (::lstat(target.c_str(), &old) == 0) {
            if (S_ISDIR(old.st_mode))
                return IoResultFromErrno(EISDIR);
            // A link's own bits say nothing: the new file is made as a new one.
            replacing = S_ISREG(old.st_mode);
        }
        if (replacing && S_ISDIR(old.st_mode))
            return IoResultFromErrno(EISDIR);

        // A replacement starts private and takes the old file's bits before any
        // byte is written, so a 0600 file is never readable by others meanwhile.
        const bool ownerOnly = access == FileAccess::OwnerOnly;
        fd = OpenUniqueTemporary(
            parts.folder, parts.fileName, replacing || ownerOnly ? 0600 : 0644, &tempPath);
        if (fd < 0)
            return IoResultFromCreateErrno(errno);
        err = replacing && !ownerOnly ? TakeOverOwnership(fd, old) : 0;
        return IoResult::Success();
    }

    void Append(std::string_view bytes)
    {
        if (fd < 0 || err != 0)
            return;
        // What went out before starts on its way to the device while this
        // piece is copied and the next one made.
        if (written > kicked) {
            ::sync_file_range(fd, off_t(kicked), off_t(written - kicked), SYNC_FILE_RANGE_WRITE);
            kicked = written;
        }
        // A virtual disk keeps the bytes only when told to flush, and that
        // takes as long as the bytes take: flushed a few megabytes at a
        // time meanwhile, the final fsync has only the last ones left.
        if (written - flushed >= kFlushEvery && !FlushRunning()) {
            flushed = written;
            const int file = fd;
            flush = std::async(
                std::launch::async, [file] { return SyncData(file) == 0 ? 0 : errno; });
        }
        std::optional<Fault> fault;
        if (writeFault
            && writeFault->afterBytes - std::min(writeFault->afterBytes, written) < bytes.size()) {
            fault = writeFault;
            fault->afterBytes -= std::min(writeFault->afterBytes, written);
        }
        err = WriteAll(fd, bytes, fault);
        written += bytes.size();
        if (fault)
            writeFault.reset();
    }

    bool FlushRunning()
    {
        if (!flush.valid())
            return false;
        if (flush.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return true;
        WaitForFlush();
        return false;
    }

    // A failed flush fails the file: the kernel tells a write error once,
    // so the final fsync might not tell it again.
    void WaitForFlush()
    {
        if (!flush.valid())
            return;
        if (const int failed = flush.get(); failed != 0 && flushErr == 0)
            flushErr = failed;
    }

    IoResult Commit()
    {
        if (fd < 0)
            return opened;
        WaitForFlush();
        if (err == 0)
            err = flushErr;
        // A write fault strikes the file even when its bytes all went out.
        if (err == 0 && writeFault)
            err = writeFault->error;
        if (err == 0 && SyncFile(fd) != 0)
            err = errno;
        if (::close(fd) != 0 && err == 0)
            err = errno;
        fd = -1;
        if (err == 0 && renameFails)
            err = renameError;
        if (err == 0 && ::rename(tempPath.c_str(), target.c_str()) != 0)
            err = errno;
        if (err != 0) {
            ::unlink(tempPath.c_str());
            return IoResultFromErrno(err);
        }
        SyncFolder(folder);
        return IoResult::Success();
    }
};

AtomicFileWriter::AtomicFileWriter(const std::string& path, LinkAtPath link, FileAccess access)
    : m_state(std::make_unique<State>())
{
    m_state->opened = m_state->Open(path, link, access);
}

AtomicFileWriter::~AtomicFileWriter()
{
    m_state->WaitForFlush();
    if (m_state->fd >= 0) {
        ::close(m_state->fd);
        ::unlink(m_state->tempPath.c_str());
    }
}

bool AtomicFileWriter::ok() const
{
    return m_state->fd >= 0 && m_state->err == 0;
}

void AtomicFileWriter::Append(std::string_view bytes)
{
    m_state->Append(bytes);
}

IoResult AtomicFileWriter::Commit()
{
    return m_state->Commit();
}

IoResult WriteFileAtomic(
    const std::string& path, std::string_view bytes, LinkAtPath link, FileAccess access)
{
    AtomicFileWriter file(path, link, access);
    file.Append(bytes);
    return file.Commit();
}

IoResult NotRegularFile(const std::string& path)
{
    std::string name = SplitPath(path).fileName;
    std::string description = "「";
    description += name.empty() ? path : name;
    description += "」は通常のファイルではありません。";
    // The mapping's path or file access error: the name leads to something
    // that is not a file.
    return IoResult::Failure(IoResultFromErrno(EINVAL).code, std::move(description));
}

namespace {

// Opens a regular file for reading, refusing anything else before and after
// the open; `info` is the opened file's.
IoResult OpenRegularFile(const std::string& path, int* fdOut, struct stat* info)
{
    // Checked before opening: opening a FIFO waits for a writer for ever, and
    // opening a device may act on it.
    if (::stat(path.c_str(), info) != 0)
        return IoResultFromErrno(errno);
    if (IoResult regular = RequireRegularFile(*info, path); !regular.ok())
        return regular;
    // In case the name was swapped since the stat: O_NONBLOCK keeps the open
    // of a FIFO from waiting, O_NOCTTY a terminal from becoming ours, and the
    // fstat below refuses either.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return IoResultFromErrno(errno);
    if (FileFaults().read.Strikes()) {
        ::close(fd);
        return IoResultFromErrno(FileFaults().read.error);
    }
    IoResult checked
        = ::fstat(fd, info) == 0 ? RequireRegularFile(*info, path) : IoResultFromErrno(errno);
    if (checked.ok()) {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            checked = IoResultFromErrno(errno);
    }
    if (!checked.ok()) {
        ::close(fd);
        return checked;
    }
    *fdOut = fd;
    return IoResult::Success();
}

} // namespace

IoResult RegularFileSize(const std::string& path, std::uint64_t* size)
{
    *size = 0;
    int fd = -1;
    struct stat info
    {
    };
    if (IoResult opened = OpenRegularFile(path, &fd, &info); !opened.ok())
        return opened;
    ::close(fd);
    *size = std::uint64_t(info.st_size);
    return IoResult::Success();
}

IoResult ReadFileInPieces(const std::string& path, std::size_t pieceSize,
    const std::function<void(std::string_view piece)>& take, std::uint64_t* expected)
{
    int fd = -1;
    struct stat info
    {
    };
    if (IoResult opened = OpenRegularFile(path, &fd, &info); !opened.ok())
        return opened;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};
    if (expected != nullptr)
        *expected = info.st_size > 0 ? std::uint64_t(info.st_size) : 0;
    std::unique_ptr<char[]> buffer(new char[std::max<std::size_t>(pieceSize, 1)]);
    std::size_t filled = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get() + filled, pieceSize - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return IoResultFromErrno(errno);
        }
        filled += std::size_t(n);
        if ((n == 0 || filled == pieceSize) && filled > 0) {
            take(std::string_view(buffer.get(), filled));
            filled = 0;
        }
        if (n == 0)
            return IoResult::Success();
    }
}

namespace {

// A std::string zero-fills what it grows by; a FileBytes does not.
void GrowTo(std::string& bytes, std::size_t size)
{
    bytes.resize(size);
}

void GrowTo(FileBytes& bytes, std::size_t size)
{
    bytes.resize(size, bytes.size());
}

template<class Bytes>
IoResult ReadRegularFile(const std::string& path, std::size_t limit, Bytes* bytes)
{
    bytes->clear();
    int fd = -1;
    struct stat info
    {
    };
    if (IoResult opened = OpenRegularFile(path, &fd, &info); !opened.ok())
        return opened;
    if (info.st_size > 0 && std::uint64_t(info.st_size) > limit) {
        ::close(fd);
        return FileTooLarge(path, limit);
    }
    // Straight into the buffer: a file of the size fstat gave takes one
    // read and no copy; one that grew meanwhile is read on in steps.
    std::size_t filled = 0;
    GrowTo(*bytes, info.st_size > 0 ? std::size_t(info.st_size) : 0);
    char probe[4096];
    for (;;) {
        const bool full = filled == bytes->size();
        char* into = full ? probe : bytes->data() + filled;
        const std::size_t room = full ? sizeof probe : bytes->size() - filled;
        ssize_t n = ::read(fd, into, room);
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
        if (full) {
            GrowTo(*bytes, filled + std::size_t(n));
            std::memcpy(bytes->data() + filled, probe, std::size_t(n));
        }
        filled += std::size_t(n);
        // Grown past the limit since the fstat.
        if (filled > limit) {
            ::close(fd);
            bytes->clear();
            return FileTooLarge(path, limit);
        }
    }
    GrowTo(*bytes, filled);
    ::close(fd);
    return IoResult::Success();
}

} // namespace

void FileBytes::resize(std::size_t size, std::size_t kept)
{
    if (size > m_capacity) {
        // Doubling: a file that grows while it is read is read in small steps.
        const std::size_t capacity = std::max(size, m_capacity * 2);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (kept > 0)
            std::memcpy(grown.get(), m_data.get(), std::min(kept, m_size));
        m_data = std::move(grown);
        m_capacity = capacity;
    }
    m_size = size;
}

IoResult ReadWholeFile(const std::string& path, FileBytes* bytes)
{
    return ReadRegularFile(path, std::numeric_limits<std::size_t>::max(), bytes);
}

IoResult ReadWholeFile(const std::string& path, std::string* bytes)
{
    return ReadRegularFile(path, std::numeric_limits<std::size_t>::max(), bytes);
}

IoResult ReadSmallFile(const std::string& path, std::string* bytes, std::size_t limit)
{
    return ReadRegularFile(path, limit, bytes);
}

IoResult FileTooLarge(const std::string& path, std::size_t limit)
{
    std::string name = SplitPath(path).fileName;
    std::string description = "「";
    description += name.empty() ? path : name;
    description += "」は ";
    description += std::to_string(limit / 1024);
    description += " kB を超えています。壊れているため読み込みません。";
    // Outside the error box's table, so that the box shows the description.
    return IoResult::Failure(1000 + EFBIG, std::move(description));
}

MappedFile::~MappedFile()
{
    if (m_data != nullptr)
        ::munmap(m_data, m_size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        MappedFile gone(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

IoResult MapWholeFile(const std::string& path, MappedFile* file)
{
    *file = MappedFile();
    int fd = -1;
    struct stat info
    {
    };
    if (IoResult opened = OpenRegularFile(path, &fd, &info); !opened.ok())
        return opened;
    const std::size_t size = info.st_size > 0 ? std::size_t(info.st_size) : 0;
    if (size == 0) {
        ::close(fd);
        return IoResult::Success();
    }
    // Populated at once: the pages are in the file cache, and one call maps
    // them all instead of a fault per page.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    const int err = errno;
    ::close(fd);
    if (data == MAP_FAILED)
        return IoResultFromErrno(err);
    file->m_data = data;
    file->m_size = size;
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

void FailSyncForTesting(int error, int skipCalls)
{
    FileFaults().sync = {true, skipCalls, error != 0 ? error : EIO, 0};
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
