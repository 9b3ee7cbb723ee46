/*
 * Works out what the photo panel and its lists show, as plain functions that keep no state between
 * calls. Paging turns on one offset, the number of photos before the first slot: PageUp and
 * PageDown take the current offset and return the next, and PageLabel puts an offset into words.
 * The folder list filters and sorts file names, then joins each to a person by exact file name.
 */
#include "calc/photo_paging.h"

#include <algorithm>
#include <cstdio>

namespace memoran {

namespace {

constexpr std::string_view kPlaceholderFile = "No_Data.JPG";
constexpr std::string_view kPictureExtensions[] = {".bmp", ".jpg", ".gif"};

std::string TwoDigits(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through unchanged.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

PageStep PageUp(int offset, int photoCount)
{
    PageStep step {offset + 1, false};
    // With 12 photos this is 8, so the last page covers slots 9 to 13. A click at 7 arrives at 8
    // without a flash; a click at 8 stays there and sets hitEnd.
    const int last = photoCount - (kPhotoSlotCount - 1);
    if (step.offset > last) {
        step.offset = last;
        step.hitEnd = true;
    }
    // With fewer than four photos `last` is negative; the offset is lifted to 0 here while hitEnd
    // stays set.
    step.offset = std::max(step.offset, 0);
    return step;
}

PageStep PageDown(int offset, int photoCount)
{
    (void)photoCount;
    PageStep step {offset - 1, false};
    if (step.offset < 1) {
        step.offset = 0;
        step.hitEnd = true;
    }
    return step;
}

std::string PageLabel(int offset, int photoCount)
{
    // The total is not padded and the second slot number is not cut to it: 3 photos at offset 0
    // give "01/4～05/4".
    const std::string total = std::to_string(photoCount + 1);
    return TwoDigits(offset + 1) + "/" + total + "～" + TwoDigits(offset + kPhotoSlotCount) + "/"
        + total;
}

std::string SlotCaption(int photoNumber, std::string_view name)
{
    return TwoDigits(photoNumber) + "/" + std::string(name);
}

bool IsPictureFile(std::string_view fileName)
{
    for (std::string_view extension : kPictureExtensions) {
        // A name must be longer than the extension, so ".jpg" alone is no picture, and the
        // subtraction below cannot wrap around.
        if (fileName.size() <= extension.size())
            continue;
        const std::string_view tail = fileName.substr(fileName.size() - extension.size());
        if (std::equal(tail.begin(), tail.end(), extension.begin(),
                [](char a, char b) { return Lower(a) == b; }))
            return true;
    }
    return false;
}

bool IsListedPhoto(std::string_view fileName)
{
    return fileName != kPlaceholderFile && IsPictureFile(fileName);
}

std::vector<PhotoEntry> BuildPhotoFolderList(
    std::vector<std::string> fileNames, const std::vector<PhotoEntry>& links)
{
    std::sort(fileNames.begin(), fileNames.end());
    std::vector<PhotoEntry> list;
    for (std::string& fileName : fileNames) {
        if (!IsListedPhoto(fileName))
            continue;
        // The name is moved out of `fileName` here, so the search below has to compare with
        // entry.fileName.
        PhotoEntry entry {std::move(fileName), {}};
        const auto link = std::find_if(links.begin(), links.end(),
            [&](const PhotoEntry& l) { return l.fileName == entry.fileName; });
        if (link != links.end())
            entry.name = link->name;
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<std::string> BuildNameChoices(const std::vector<std::string>& names)
{
    std::vector<std::string> choices;
    choices.reserve(names.size() + 1);
    for (const std::string& name : names) {
        if (!name.empty())
            choices.push_back(name);
    }
    // Added before the sort, which puts it in its place; std::unique needs the sorted order too,
    // as it drops only neighbouring equals.
    choices.emplace_back(kRemoveLinkChoice);
    // UTF-8 bytes sort as code points.
    std::sort(choices.begin(), choices.end());
    choices.erase(std::unique(choices.begin(), choices.end()), choices.end());
    return choices;
}

std::string FormatKilobytes(std::uint64_t bytes)
{
    // Hundredths rounded half away from zero, as the classic format does.
    const std::uint64_t hundredths = (bytes * 100 + 512) / 1024;
    const std::string digits = std::to_string(hundredths / 100);
    std::string whole;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left: "1024" gets one at i = 1,
        // giving "1,024". The test i > 0 keeps "100" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            whole += ',';
        whole += digits[i];
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02u", unsigned(hundredths % 100));
    return whole + fraction;
}

} // namespace memoran
