// Any bytes as "写真書庫.dat": every link read names a plain file inside the
// photo folder, and reading leaves the file as it was.
#include "fuzz/fuzz_support.h"

#include "store/photo_links.h"

#include <vector>

using namespace memoran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzFolder::Get();
    const std::string path = PhotoLinkFilePath(fuzz::FuzzFolder::Data());
    fuzz::FuzzFolder::WriteFile(path, data, size);

    std::vector<PhotoEntry> links;
    const IoResult loaded = LoadPhotoLinks(PhotoLinkFilePath(fuzz::FuzzFolder::Data()), &links);
    FUZZ_CHECK(links.size() <= size / kPhotoLinkRecordSize);
    for (const PhotoEntry& link : links) {
        FUZZ_CHECK(IsPlainFileName(link.fileName));
        FUZZ_CHECK(link.fileName.find('\0') == std::string::npos);
        FUZZ_CHECK(fuzz::IsUtf8(link.fileName) && fuzz::IsUtf8(link.name));
    }
    FUZZ_CHECK(fuzz::FuzzFolder::ReadFile(path) == fuzz::AsText(data, size));

    std::vector<PhotoEntry> again;
    FUZZ_CHECK(ReadExistingPhotoLinks(PhotoLinkFilePath(fuzz::FuzzFolder::Data()), &again).code
        == loaded.code);
    FUZZ_CHECK(again.size() == links.size());
    return 0;
}
