#pragma once

#include "calc/records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// The photo panel shows five photos at a time and pages by one photo.
inline constexpr int kPhotoSlotCount = 5;

// The offset (photos before the first slot) after a click on an arrow;
// `hitEnd` tells that the click ran into an end, which the arrow flashes.
struct PageStep
{
    int offset = 0;
    bool hitEnd = false;
};
// Up shows later photos: at most count - 4, so the last page keeps one
// empty slot; never below 0.
PageStep PageUp(int offset, int photoCount);
// Down shows earlier photos; reaching 0 counts as the end too.
PageStep PageDown(int offset, int photoCount);

// "01/13～05/13" for offset 0 and 12 photos: first and last slot number,
// each over the photo count plus one.
std::string PageLabel(int offset, int photoCount);

// "03/太郎" for photo 3 linked to 太郎, "03/" when unlinked.
std::string SlotCaption(int photoNumber, std::string_view name);

// A file the photo folder lists as a photo: ".bmp", ".jpg" or ".gif" in any
// case, other than the placeholder "No_Data.JPG" itself.
bool IsListedPhoto(std::string_view fileName);
// True for a picture file of the folder at all, the placeholder included.
bool IsPictureFile(std::string_view fileName);

// The photo folder list: the listed photos of `fileNames` (sorted by name),
// each with the person name of the first link naming that file.
std::vector<PhotoEntry> BuildPhotoFolderList(
    std::vector<std::string> fileNames, const std::vector<PhotoEntry>& links);

// The entry of the names list that stands for "no name" (its leading space
// sorts it first).
inline constexpr char kRemoveLinkChoice[] = " 削除します";
// The names list: the removal entry, then every distinct name, sorted.
std::vector<std::string> BuildNameChoices(const std::vector<std::string>& names);

// The largest picture the import accepts.
inline constexpr std::uint64_t kImportLimitBytes = 100 * 1024;
// A size in kB as "#,##0.00": 102401 bytes give "100.00".
std::string FormatKilobytes(std::uint64_t bytes);

} // namespace memoran
