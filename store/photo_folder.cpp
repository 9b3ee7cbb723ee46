/*
 * Lists the regular files of a folder, and remembers the last import folder in a one-line text
 * file. ReadImportFolder always answers with some folder, falling back to the root or the program
 * folder, so its caller gets no error to handle.
 */
#include "store/photo_folder.h"

#include "core/atomic_writer.h"
#include "core/paths.h"
#include "core/data_folder.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace memoran {

IoResult ListFolderFiles(const std::string& folder, std::vector<std::string>* names)
{
    names->clear();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return IoResultFromErrno(error.value());
    for (const std::filesystem::directory_entry& entry : entries) {
        std::error_code kindError;
        // An entry whose kind cannot be found out gives false and is left out, without failing the
        // list. Symbolic links are followed, so a link to a regular file is listed.
        if (entry.is_regular_file(kindError))
            names->push_back(entry.path().filename().string());
    }
    return IoResult::Success();
}

std::string ImportFolderFilePath(const DataFolder& folder)
{
    return folder.program + kImportFolderFileName;
}

std::string ReadImportFolder(const std::string& path, const std::string& programFolder)
{
    const std::string root(1, kPathSeparator);
    std::string bytes;
    const IoResult read = ReadSmallFile(path, &bytes);
    // Tested before the general failure below: a missing file is a failure too, and would
    // otherwise give the program folder instead of the root.
    if (read.code == IoResultFromErrno(ENOENT).code)
        return root;
    // Damaged (a planted 2 GB file, say): what it says is no folder to trust.
    if (!read.ok())
        return programFolder;
    // Without a separator the end is npos and the whole text is taken; "/photos,1" gives
    // "/photos".
    const std::size_t end = bytes.find_first_of(",\r\n");
    const std::string folder = bytes.substr(0, end);
    return folder.empty() ? root : folder;
}

IoResult WriteImportFolder(const std::string& path, const std::string& folder)
{
    return WriteFileAtomic(path, folder + "\r\n");
}

} // namespace memoran
