#pragma once

#include "core/file_error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace memoran {

// Replaces the file at `path` with exactly `bytes`, or leaves it untouched.
// A symlink at `path` is followed to its final target (a dangling one to the
// file it names), which is replaced and the link stays a link, so a master
// kept in a synced folder is updated where it lives. The bytes go to a new
// temporary file in the target's folder, are fsynced and renamed over the
// target, then that folder is fsynced. The replacement keeps the old file's
// permission bits (and its owner and group where the process may set them); a
// new file gets 0644 under the umask. On any failure the temporary file is
// removed. A missing folder is code 76.
// LinkAtPath::Replace is for a file the program makes itself: a symlink (or
// another non-regular entry) at `path` is replaced by the new file, in
// `path`'s own folder, and nothing is written where it pointed.
// FileAccess::OwnerOnly is for what the program keeps of the user's typing
// and accounts in its state folder: the file is 0600 whatever the old one's
// bits were (an older build wrote them 0644), so no other user reads it.
enum class LinkAtPath { Follow, Replace };
enum class FileAccess { AsBefore, OwnerOnly };
IoResult WriteFileAtomic(const std::string& path, std::string_view bytes,
    LinkAtPath link = LinkAtPath::Follow, FileAccess access = FileAccess::AsBefore);

// WriteFileAtomic for bytes made in pieces, one after another: the same
// checks, temporary file, fsync, rename and folder sync, and the same
// result. Each piece written asks the kernel to start writing out the ones
// before it, so the device works while the next piece is made and the final
// fsync has less to wait for. Destroyed without Commit, the writer removes
// its temporary file and the target stays as it was.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const std::string& path, LinkAtPath link = LinkAtPath::Follow,
        FileAccess access = FileAccess::AsBefore);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once opening or a write failed: later pieces are not written,
    // and Commit reports the failure.
    bool ok() const;
    void Append(std::string_view bytes);
    IoResult Commit();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The file a path finally names: each symlink on the chain is replaced by
// what it points to, a relative one taken from the link's own folder; the
// first name that is not a symlink (or does not exist) ends the chain. The
// folders above it are left as they are spelt. A loop is code 75.
IoResult ResolveLinkTarget(const std::string& path, std::string* target);

// Temporary files are named ".<name>.memoran-tmp-<pid>-<8 lower-case hex
// digits>", <name> being the target's file name cut to at most
// kTemporaryStemMax bytes at a character boundary. Nothing else we write
// carries the marker, so the name alone tells a leftover of ours.
inline constexpr std::string_view kTemporaryMarker = ".memoran-tmp-";
inline constexpr std::size_t kTemporaryStemMax = 64;

// A fresh temporary name for `targetName` in the pattern above, for this
// process and with a new random part.
std::string TemporaryFileName(std::string_view targetName);

// True for a file name of exactly the pattern above.
bool IsTemporaryFileName(std::string_view fileName);

// Removes the regular files of our temporary pattern directly in `folder`:
// the leftovers of a writer killed between create and rename. Only safe while
// no process of ours can be writing there (start-up holds the single-instance
// lock). Returns how many it removed; a folder that cannot be listed gives 0.
std::size_t RemoveStaleTemporaryFiles(const std::string& folder);

// The whole content of a regular file; `bytes` is empty after a failure. A
// FIFO, a device or a socket (also behind a symlink) is refused without
// waiting on it or reading from it, with NotRegularFile's result.
IoResult ReadWholeFile(const std::string& path, std::string* bytes);

// A file's bytes in memory that is not zero-filled before the read fills
// it: a large family's database is tens of MB, and the fill costs as much
// as the read.
class FileBytes
{
public:
    const char* data() const { return m_data.get(); }
    char* data() { return m_data.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const { return {m_data.get(), m_size}; }
    void clear()
    {
        m_data.reset();
        m_size = 0;
        m_capacity = 0;
    }
    // `size` bytes whose content is left as it was; the first `kept` stay.
    void resize(std::size_t size, std::size_t kept = 0);

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// ReadWholeFile into such a buffer.
IoResult ReadWholeFile(const std::string& path, FileBytes* bytes);

// What a reader of a small file (settings, photo links, MyFileDir.csv) takes
// at most: a few hundred bytes are what the program writes there, so more is
// damage, and reading a planted 2 GB file would cost seconds and gigabytes.
inline constexpr std::size_t kSmallFileLimit = std::size_t(1) << 20;

// As ReadWholeFile, for a file that holds at most `limit` bytes: a larger one
// is refused as damaged (before any byte is read), `bytes` left empty.
IoResult ReadSmallFile(
    const std::string& path, std::string* bytes, std::size_t limit = kSmallFileLimit);

// The failure ReadSmallFile gives for a file over its limit.
IoResult FileTooLarge(const std::string& path, std::size_t limit);

// A regular file, opened and refused as ReadWholeFile does it (its read
// fault strikes here too), read in pieces through one buffer of `pieceSize`
// bytes: `take` gets each piece, every one full but the last. A reader that
// decodes the bytes as they come holds its result and one piece, never the
// whole file. `expected` (if given) is set to the size fstat gave before the
// first piece is taken. Each read goes to the one opened file: a rewrite by
// rename, as every writer of ours does it, is never seen halfway.
IoResult ReadFileInPieces(const std::string& path, std::size_t pieceSize,
    const std::function<void(std::string_view piece)>& take, std::uint64_t* expected = nullptr);

// The size of a regular file, opened and refused as ReadWholeFile does it
// (its read fault strikes here too), without reading a byte; 0 after a failure.
IoResult RegularFileSize(const std::string& path, std::uint64_t* size);

// A regular file's bytes mapped read-only, for a reader that goes over a
// large file once: no copy and no zero-filled buffer. Unmapped when it goes.
class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view Bytes() const { return {static_cast<const char*>(m_data), m_size}; }

private:
    friend IoResult MapWholeFile(const std::string& path, MappedFile* file);
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

// Maps the file as ReadWholeFile reads it (refusing what is not a regular
// file); an empty file maps to no bytes.
IoResult MapWholeFile(const std::string& path, MappedFile* file);

// The refusal of a path that names something other than a regular file.
IoResult NotRegularFile(const std::string& path);

// Deletes a file; a file that is not there is code 53.
IoResult RemoveFile(const std::string& path);

} // namespace memoran
