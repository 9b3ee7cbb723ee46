#pragma once

#include "core/atomic_writer.h"
#include "core/file_error.h"
#include "core/text.h" // RoundHalfEven, CellInt16

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace memoran {

// The whole content of a data file. A missing file is created empty first
// (never replacing one that appeared meanwhile), so that the next reader finds
// it; a missing folder is not created here. A name that leads to a FIFO, a
// device or a socket is refused as ReadWholeFile refuses it; a file over
// `limit` bytes as ReadSmallFile refuses it.
IoResult OpenRecordFile(const std::string& path, std::string* bytes,
    std::size_t limit = std::numeric_limits<std::size_t>::max());
// The same for a large file, read without zero-filling its buffer first.
IoResult OpenRecordFile(const std::string& path, FileBytes* bytes);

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
std::int16_t GetInt16(const char* src);
std::int32_t GetInt32(const char* src);

} // namespace memoran
