#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace memoran {

// An OLE2 compound file (version 3, 512-byte sectors) holding one stream
// named `name` (ASCII, at most 31 characters) with the bytes `stream`:
// `out` is replaced by the header, the stream from the first sector on
// (through the mini stream when shorter than 4096 bytes), the mini FAT if
// any, the directory, the FAT and the DIFAT, in that order. These are the
// bytes libgsf's compound file writer gives for one stream, so workbooks
// written before and after stay byte-identical.
void ComposeCompoundFile(std::string_view name, std::string_view stream, std::string* out);

// The room before the stream: the header's sector.
inline constexpr std::size_t kCompoundFileLead = 512;

// The same in place: `file` holds kCompoundFileLead bytes, then the stream;
// the header is written over the first and the rest appended.
void CompleteCompoundFile(std::string_view name, std::string* file);

// The size of that file for a stream of `streamSize` bytes.
std::size_t CompoundFileSize(std::size_t streamSize);

} // namespace memoran
