#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace memoran {

// The folder that holds the program's data, ending with "/": DataCabinet/,
// 顔写真書庫/ and MyFileDir.csv live there. --data-dir or MEMORAKU_HOME when set; else the
// executable's folder for a portable copy; else, for an installed program, the
// user's data folder handed in by UseUserDataFolder().
std::string ProgramFolder();
// ProgramFolder() + "DataCabinet/".
std::string DataFolder();
// ProgramFolder() + "顔写真書庫/".
std::string PhotoFolderPath();
// The folder the manual lies in: beside a portable executable, or the
// installation's documentation folder.
std::string ManualFolder();

// The user's own data folder (the desktop's application data location), used
// when the program is installed. Called once before anything reads a folder.
void UseUserDataFolder(std::string folder);

// The folder `memoran --data-dir` names: it stands for MEMORAKU_HOME, and
// wins over it. Called once before anything reads a folder.
void UseDataFolderFromCommandLine(std::string folder);

// What decides the folders. An installed program cannot, or must not, write
// beside itself: its folder is not writable, or it stands in an installed
// layout (its documentation folder relative to its own exists).
struct FolderFacts
{
    const char* home = nullptr; // MEMORAKU_HOME; null or empty: none
    std::string_view executablePath;
    std::string_view workingFolder;
    bool executableFolderWritable = true;
    bool installedLayout = false;
    std::string_view userDataFolder; // empty: not known
};

struct ProgramFolders
{
    std::string data; // ProgramFolder()
    std::string manual; // ManualFolder()
};

// Both folders as absolute paths ending with "/". A relative home is taken
// from the working folder.
ProgramFolders ResolveProgramFolders(const FolderFacts& facts);

// The documentation folder of an installation, relative to its executable's
// folder ("../share/doc/memoraku/").
std::string_view InstalledManualFolderFromExecutable();

} // namespace memoran
