/*
 * Converts between the list of photo entries and the 82-byte records of the link file. Both
 * loaders read the file whole and hand its bytes to DecodePhotoLinks; they differ in what happens
 * when the file is missing. In the other direction SavePhotoLinks filters the folder list and
 * WritePhotoLinks checks, encodes and replaces the file.
 */
#include "store/photo_links.h"

#include "core/atomic_writer.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "store/cp932.h"
#include "store/record_file.h"

#include <cerrno>

namespace memoran {

namespace {

constexpr std::string_view kPlaceholderMark = "No_Data";

} // namespace

std::string PhotoLinkFilePath(const DataFolder& folder)
{
    return folder.cabinet + kPhotoLinkFileName;
}

bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".."
        && name.find(kPathSeparator) == std::string_view::npos
        && name.find('\\') == std::string_view::npos;
}

namespace {

// Outside the error box's table, so that the box shows the description.
constexpr int kUnstorableNameCode = 1000 + EILSEQ;

// The width counts encoded bytes, not characters: a kanji takes two in code page 932, so ten fill
// the 20-byte person field and an eleventh makes this false.
bool FitsExactly(std::string_view text, std::size_t width)
{
    bool ok = false;
    const std::string encoded = EncodeCp932(text, &ok);
    return ok && encoded.size() <= width;
}

} // namespace

PhotoNameFit CheckPhotoFileName(std::string_view name)
{
    bool ok = false;
    const std::string encoded = EncodeCp932(name, &ok);
    // Tested before the length, so a name that is both too long and not encodable is reported as
    // Unstorable.
    if (!ok)
        return PhotoNameFit::Unstorable;
    return encoded.size() <= kPhotoLinkLayout.fileName.width ? PhotoNameFit::Fits
                                                             : PhotoNameFit::TooLong;
}

namespace {

// The links of the file's bytes; `result` is the read's outcome, kept unless
// a record turns out undecodable.
IoResult DecodePhotoLinks(const std::string& bytes, IoResult result, std::vector<PhotoEntry>* links)
{
    std::vector<PhotoEntry>& list = *links;
    // The division drops a partial last record: 200 bytes give 2 records, and the remaining 36 are
    // ignored.
    const std::size_t count = bytes.size() / kPhotoLinkRecordSize;
    list.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        const char* record = bytes.data() + n * kPhotoLinkRecordSize;
        bool fileOk = true;
        bool nameOk = true;
        PhotoEntry entry;
        entry.fileName = DecodeField(FieldBytes(record, kPhotoLinkLayout.fileName), &fileOk);
        entry.name = DecodeField(FieldBytes(record, kPhotoLinkLayout.person), &nameOk);
        if (!fileOk || !nameOk) {
            // Only the first undecodable record is reported, counted from 1; later ones are
            // dropped while the result keeps that first failure. The loop goes on, so a caller can
            // receive a failure together with a list of the readable links.
            if (result.ok())
                result = UndecodableText(kPhotoLinkFileName, std::int64_t(n + 1));
            continue;
        }
        // Dropped without touching the result: such a record decoded properly, but its name must
        // not be used to build a path.
        if (!IsPlainFileName(entry.fileName))
            continue;
        list.push_back(std::move(entry));
    }
    return result;
}

} // namespace

IoResult LoadPhotoLinks(const std::string& path, std::vector<PhotoEntry>* links)
{
    links->clear();
    std::string bytes;
    IoResult result = OpenRecordFile(path, &bytes, kSmallFileLimit);
    if (!result.ok())
        return result;
    return DecodePhotoLinks(bytes, std::move(result), links);
}

IoResult ReadExistingPhotoLinks(const std::string& path, std::vector<PhotoEntry>* links)
{
    links->clear();
    std::string bytes;
    // Reads directly instead of through OpenRecordFile, whose create step would write to the data
    // folder.
    IoResult result = ReadSmallFile(path, &bytes);
    if (!result.ok())
        return result;
    return DecodePhotoLinks(bytes, std::move(result), links);
}

IoResult WritePhotoLinks(const std::string& path, const std::vector<PhotoEntry>& links)
{
    // Every link is checked before anything is encoded or written, so one bad name leaves the old
    // file as it was. The message quotes the file name if that is what fails, otherwise the person
    // name.
    for (const PhotoEntry& link : links) {
        const bool fileFits = CheckPhotoFileName(link.fileName) == PhotoNameFit::Fits;
        if (!fileFits || !FitsExactly(link.name, kPhotoLinkLayout.person.width)) {
            return IoResult::Failure(kUnstorableNameCode,
                "「" + (fileFits ? link.name : link.fileName) + "」は" + kPhotoLinkFileName
                    + " に保存できない名前です。");
        }
    }
    // Sized for all records at once; record n + 1 starts at n * 82, so the third starts at byte
    // 164. An empty list gives an empty file.
    std::string bytes(links.size() * kPhotoLinkRecordSize, ' ');
    for (std::size_t n = 0; n < links.size(); ++n) {
        char* record = bytes.data() + n * kPhotoLinkRecordSize;
        EncodeField(links[n].fileName, record + kPhotoLinkLayout.fileName.offset,
            kPhotoLinkLayout.fileName.width);
        EncodeField(
            links[n].name, record + kPhotoLinkLayout.person.offset, kPhotoLinkLayout.person.width);
        record[kPhotoLinkLayout.lineEnd.offset] = '\r';
        record[kPhotoLinkLayout.lineEnd.offset + 1] = '\n';
    }
    return WriteFileAtomic(path, bytes);
}

IoResult SavePhotoLinks(const std::string& path, const std::vector<PhotoEntry>& folderList)
{
    std::vector<PhotoEntry> links;
    links.reserve(folderList.size());
    for (const PhotoEntry& entry : folderList) {
        // Filtered out here because these entries are expected in a folder list and must not stop
        // the save, whereas WritePhotoLinks refuses the whole list over one name it cannot store.
        if (entry.name.empty() || entry.fileName.find(kPlaceholderMark) != std::string::npos
            || !IsPlainFileName(entry.fileName))
            continue;
        links.push_back(entry);
    }
    return WritePhotoLinks(path, links);
}

} // namespace memoran
