/*
 * Opens record files, creating a missing one empty, and supplies the shared failure results and
 * the little-endian integer writers. The three openers differ only in the read they pass to
 * OpenOrCreate, which decides when to create the file and when to read again.
 */
#include "store/record_file.h"

#include "core/atomic_writer.h"
#include "core/grid.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>

namespace memoran {

namespace {

// Outside the error box's table, so that the box shows the description.
constexpr int kUndecodableTextCode = 1000 + EILSEQ;
constexpr int kRefusedOverwriteCode = 1000 + ECANCELED;
// The classic "bad record length".
constexpr int kNoWholeRecordCode = 59;

} // namespace

namespace {

// `read` leaves its bytes empty when it fails, as on a missing file.
template<class Read> IoResult OpenOrCreate(const std::string& path, Read read)
{
    // Only a missing file leads on to the create step; success and every other failure go straight
    // back to the caller.
    IoResult result = read();
    if (result.code != IoResultFromErrno(ENOENT).code)
        return result;
    // O_EXCL: a file that appeared since the read is read, never emptied.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Another process created the file between the read and the open, so its content is read
        // now. There is no further retry: whatever this second read returns is the outcome.
        if (errno == EEXIST)
            return read();
        return IoResultFromCreateErrno(errno);
    }
    ::close(fd);
    // No second read is needed: the new file is empty, and the failed read left the bytes empty as
    // well.
    return IoResult::Success();
}

} // namespace

IoResult OpenRecordFile(const std::string& path, std::string* bytes, std::size_t limit)
{
    return OpenOrCreate(path, [&] { return ReadSmallFile(path, bytes, limit); });
}

IoResult OpenRecordFile(const std::string& path, FileBytes* bytes)
{
    return OpenOrCreate(path, [&] { return ReadWholeFile(path, bytes); });
}

IoResult OpenRecordFileInPieces(const std::string& path, std::size_t pieceSize,
    const std::function<void(std::string_view piece)>& take, std::uint64_t* expected)
{
    // The lambda can run twice, but the second run follows only a first that found no file.
    // Capturing by reference is sound because OpenOrCreate finishes with it before returning.
    return OpenOrCreate(path, [&] { return ReadFileInPieces(path, pieceSize, take, expected); });
}

IoResult UndecodableText(std::string_view fileName, std::int64_t recordNumber)
{
    std::string description = "「";
    description += fileName;
    description += "」の ";
    description += std::to_string(recordNumber);
    description += " 件目に Shift_JIS として読めない文字があります。";
    return IoResult::Failure(kUndecodableTextCode, std::move(description));
}

IoResult RefusedOverwrite(std::string_view unreadableFile)
{
    std::string description = "「";
    description += unreadableFile;
    description += "」を読み込めなかったため、データを上書きしないよう書き込みを中止しました。";
    return IoResult::Failure(kRefusedOverwriteCode, std::move(description));
}

// Builds the message only; the comparison of length with record size is up to the caller.
IoResult NoWholeRecord(std::string_view fileName, std::size_t length, std::size_t recordSize)
{
    std::string description = "「";
    description += fileName;
    description += "」は ";
    description += std::to_string(length);
    description += " バイトで、1 件分（";
    description += std::to_string(recordSize);
    description += " バイト）に足りません。";
    return IoResult::Failure(kNoWholeRecordCode, std::move(description));
}

// Goes through the unsigned type so that the shift brings in zeros for negative values too: -2
// becomes 0xFFFE and is stored as FE FF, which GetInt16 turns back into -2. The bytes are set one
// by one, so `dest` needs no alignment, only room for two.
void PutInt16(char* dest, std::int16_t value)
{
    auto u = static_cast<std::uint16_t>(value);
    dest[0] = static_cast<char>(u & 0xFF);
    dest[1] = static_cast<char>(u >> 8);
}

// Lowest byte first whatever the machine's own order: 66051 (0x00010203) is stored as 03 02 01 00.
// `dest` needs room for four bytes.
void PutInt32(char* dest, std::int32_t value)
{
    auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        dest[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

} // namespace memoran
