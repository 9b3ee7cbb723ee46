#pragma once

#include "core/file_error.h"

#include <string>
#include <vector>

namespace memoran {

// The names of the regular files directly in `folder`, in no particular
// order; a folder that cannot be listed gives its error and no names.
IoResult ListFolderFiles(const std::string& folder, std::vector<std::string>* names);

// "MyFileDir.csv" in the program folder: the folder the last photo was
// imported from, the first comma-separated field of its first line.
inline constexpr char kImportFolderFileName[] = "MyFileDir.csv";
struct DataFolder;

std::string ImportFolderFilePath(const DataFolder& folder);

// The folder the import dialog starts in, from the file at `path`: the
// remembered one, the root when the file is missing or says nothing,
// `programFolder` when it cannot be read or is larger than a small file can be.
std::string ReadImportFolder(const std::string& path, const std::string& programFolder);

// Replaces the file with one line holding `folder`.
IoResult WriteImportFolder(const std::string& path, const std::string& folder);

} // namespace memoran
