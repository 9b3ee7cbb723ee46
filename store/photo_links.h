#pragma once

#include "calc/records.h"
#include "core/file_error.h"
#include "store/record_file.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// "写真書庫.dat": fixed-length records, no header; texts code page 932,
// space-padded.
inline constexpr char kPhotoLinkFileName[] = "写真書庫.dat";
struct PhotoLinkRecordLayout
{
    FieldSpan fileName {0, 60};
    FieldSpan person {60, 20};
    FieldSpan lineEnd {80, 2}; // CR LF
};
inline constexpr PhotoLinkRecordLayout kPhotoLinkLayout {};
static_assert(
    FieldsTile({kPhotoLinkLayout.fileName, kPhotoLinkLayout.person, kPhotoLinkLayout.lineEnd}));
inline constexpr std::size_t kPhotoLinkRecordSize = kPhotoLinkLayout.lineEnd.End(); // 82

struct DataFolder;

std::string PhotoLinkFilePath(const DataFolder& folder);

// A photo file name that names a file inside the photo folder and nothing
// else: not empty, no separator ("/", nor "\" of a file made elsewhere), not
// "." or "..".
bool IsPlainFileName(std::string_view name);

// Whether the link file's 60-byte name field holds a photo file name exactly:
// a name it would cut, or whose characters code page 932 lacks (written as
// "?"), or that is no valid text at all (raw bytes of another code page),
// could never be found again by its link.
enum class PhotoNameFit { Fits, Unstorable, TooLong };
inline constexpr std::size_t kPhotoFileNameBytes = kPhotoLinkLayout.fileName.width;
PhotoNameFit CheckPhotoFileName(std::string_view name);

// Reads the link file into `links`, in file order (creating it empty
// when missing); a partial last record is ignored. Records whose file name is
// not a plain file name are dropped, so it never becomes a path; so are
// records with undecodable text, which is reported. After an I/O error the
// list is empty.
IoResult LoadPhotoLinks(const std::string& path, std::vector<PhotoEntry>* links);

// As LoadPhotoLinks, for a reader that must leave the data folder as it found
// it: a missing file is not created and fails with code 53.
IoResult ReadExistingPhotoLinks(const std::string& path, std::vector<PhotoEntry>* links);

// Replaces the link file with exactly these links, as records 1, 2, 3 ...
// A file name or person name the fields cannot hold exactly is refused and
// nothing is written: a cut or "?" name would link nothing.
IoResult WritePhotoLinks(const std::string& path, const std::vector<PhotoEntry>& links);

// Rewrites the link file from the photo folder list: entries whose file name
// contains "No_Data" or is not a plain file name, and entries without a name,
// are not written.
IoResult SavePhotoLinks(const std::string& path, const std::vector<PhotoEntry>& folderList);

} // namespace memoran
