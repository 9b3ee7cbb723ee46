#pragma once

#include <string>
#include <string_view>

namespace memoran {

inline constexpr char kCabinetFolderName[] = "DataCabinet";
inline constexpr char kPhotoFolderName[] = "顔写真書庫";
// Beside DataCabinet/, whose file list other installations expect.
inline constexpr char kBackupFolderName[] = "バックアップ";

// Where one installation keeps its data, each an absolute path ending with
// "/". app/ settles it once at launch and hands it down; below the screens
// every function takes the paths it reads and writes.
struct DataFolder
{
    std::string program; // the program folder: DataCabinet/, 顔写真書庫/, MyFileDir.csv
    std::string cabinet; // program + "DataCabinet/"
    std::string photos; // program + "顔写真書庫/": the PhotoFolder
    std::string backups; // program + "バックアップ/"
    std::string manual; // the folder the manual lies in
    std::string state; // StateFolderPath(program); empty when there is no home for it
};

// The folders under `program` (a relative one taken from the working folder),
// the manual in `manual` (empty: beside the data, as in a portable copy), the
// state folder from the environment.
DataFolder DataFolderAt(std::string_view program, std::string_view manual = {});

// The folders of this run. `commandLineHome` (from --data-dir) wins over
// MEMORAKU_HOME; without either, the executable's folder for a portable copy,
// else, for an installed program, `userDataFolder` (the desktop's application
// data location; empty: not known).
DataFolder SettleDataFolder(std::string_view commandLineHome, std::string_view userDataFolder);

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
    std::string data; // DataFolder::program
    std::string manual; // DataFolder::manual
};

// Both folders as absolute paths ending with "/". A relative home is taken
// from the working folder.
ProgramFolders ResolveProgramFolders(const FolderFacts& facts);

// The documentation folder of an installation, relative to its executable's
// folder ("../share/doc/memoraku/").
std::string_view InstalledManualFolderFromExecutable();

} // namespace memoran
