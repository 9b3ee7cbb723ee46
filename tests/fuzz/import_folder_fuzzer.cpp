// Any bytes as "MyFileDir.csv": the import dialog gets one folder text, never
// an empty one and never more than the first field of the first line.
#include "fuzz/fuzz_support.h"

#include "store/photo_folder.h"

using namespace memoran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzFolder::Get();
    const std::string path = ImportFolderFilePath(fuzz::FuzzFolder::Data());
    fuzz::FuzzFolder::WriteFile(path, data, size);

    const std::string folder = ReadImportFolder(
        ImportFolderFilePath(fuzz::FuzzFolder::Data()), fuzz::FuzzFolder::Data().program);
    FUZZ_CHECK(!folder.empty());
    FUZZ_CHECK(folder.find_first_of(",\r\n") == std::string::npos);
    FUZZ_CHECK(folder == "/" || fuzz::AsText(data, size).substr(0, folder.size()) == folder);
    FUZZ_CHECK(fuzz::FuzzFolder::ReadFile(path) == fuzz::AsText(data, size));
    return 0;
}
