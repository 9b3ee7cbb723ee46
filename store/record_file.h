#pragma once

#include "core/atomic_writer.h"
#include "core/file_error.h"
#include "core/text.h" // RoundHalfEven, CellInt16

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace memoran {

// One field of a fixed-length record: where it starts and how many bytes it
// takes. Each file format has one table of them (beside its reader and
// writer), so that the reader and the writer cannot disagree.
struct FieldSpan
{
    std::size_t offset;
    std::size_t width;

    constexpr std::size_t End() const { return offset + width; }
};

// Whether the fields follow each other without a gap or an overlap from
// offset 0: a layout table whose sizes do not add up does not compile.
constexpr bool FieldsTile(std::initializer_list<FieldSpan> fields)
{
    std::size_t at = 0;
    for (const FieldSpan& field : fields) {
        if (field.offset != at)
            return false;
        at = field.End();
    }
    return true;
}

// The bytes of `field` in the record that starts at `record`.
inline std::string_view FieldBytes(const char* record, FieldSpan field)
{
    return {record + field.offset, field.width};
}

// The whole content of a data file. A missing file is created empty first
// (never replacing one that appeared meanwhile), so that the next reader finds
// it; a missing folder is not created here. A name that leads to a FIFO, a
// device or a socket is refused as ReadWholeFile refuses it; a file over
// `limit` bytes as ReadSmallFile refuses it.
IoResult OpenRecordFile(const std::string& path, std::string* bytes,
    std::size_t limit = std::numeric_limits<std::size_t>::max());
// The same for a large file, read without zero-filling its buffer first.
IoResult OpenRecordFile(const std::string& path, FileBytes* bytes);
// The same for a reader that decodes the records as they come: the file in
// pieces of `pieceSize` bytes (a multiple of the record size) through
// ReadFileInPieces; nothing is taken from a file made empty here.
IoResult OpenRecordFileInPieces(const std::string& path, std::size_t pieceSize,
    const std::function<void(std::string_view piece)>& take, std::uint64_t* expected);

// The failure for text bytes that are not code page 932, naming the file and
// the record (1-based) or line where they stand.
IoResult UndecodableText(std::string_view fileName, std::int64_t recordNumber);

// The failure for a file that holds bytes but not one whole record: cut
// short or not ours, it is no empty file to be written over.
IoResult NoWholeRecord(std::string_view fileName, std::size_t length, std::size_t recordSize);

// The refusal to write while a file that the data depends on could not be read.
IoResult RefusedOverwrite(std::string_view unreadableFile);

void PutInt16(char* dest, std::int16_t value);
void PutInt32(char* dest, std::int32_t value);
// Inline: the database reader takes two of them from every record.
inline std::int16_t GetInt16(const char* src)
{
    auto u = std::uint16_t(static_cast<unsigned char>(src[0]))
        | std::uint16_t(static_cast<unsigned char>(src[1]) << 8);
    return static_cast<std::int16_t>(u);
}

inline std::int32_t GetInt32(const char* src)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(static_cast<unsigned char>(src[i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

} // namespace memoran
