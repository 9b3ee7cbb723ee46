/*
 * Settles where one run reads and writes its data. SettleDataFolder collects the facts from the
 * system, ResolveProgramFolders chooses the data and manual folders from those facts alone, and
 * DataFolderAt derives the individual paths from the choice. The facts only point into strings
 * held by SettleDataFolder, so those strings must outlive the decision.
 */
#include "core/data_folder.h"

#include "core/paths.h"
#include "core/state_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#ifndef MEMORAKU_DOC_FROM_BIN
#define MEMORAKU_DOC_FROM_BIN "../share/doc/memoraku"
#endif

namespace memoran {

namespace {

std::string ExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink cuts a long path without an error and writes no terminator. A result that fills
        // the buffer may therefore be cut: 4096 bytes in a 4096-byte buffer means another try with
        // 8192.
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (std::size_t(n) < buffer.size())
            return std::string(buffer.data(), std::size_t(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string WorkingFolder()
{
    std::vector<char> buffer(4096);
    // Only ERANGE means the buffer is too small; any other failure, such as a deleted working
    // folder, gives "/" so that callers still get an absolute base.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Only joins texts: "." and ".." parts stay in the result, and an empty path gives the working
// folder itself.
std::string Absolute(std::string path, std::string_view workingFolder)
{
    if (!path.empty() && path.front() == kPathSeparator)
        return path;
    std::string base(workingFolder);
    EnsureTrailingBackslash(base);
    return base + path;
}

std::string ExecutableFolder(std::string_view executablePath, std::string_view workingFolder)
{
    // Without /proc the program's folder is unknown; the working folder is
    // where a user would look next.
    std::string folder = SplitPath(executablePath).folder;
    folder = folder.empty() ? std::string(workingFolder) : Absolute(folder, workingFolder);
    EnsureTrailingBackslash(folder);
    return folder;
}

bool IsFolder(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string_view InstalledManualFolderFromExecutable()
{
    // Built once and kept for the life of the program, so the returned view stays valid.
    static const std::string folder = [] {
        std::string relative = MEMORAKU_DOC_FROM_BIN;
        EnsureTrailingBackslash(relative);
        return relative;
    }();
    return folder;
}

ProgramFolders ResolveProgramFolders(const FolderFacts& facts)
{
    const std::string executableFolder
        = ExecutableFolder(facts.executablePath, facts.workingFolder);
    // An unwritable folder moves only the data. The manual follows the installed layout alone, so
    // without a documentation folder it is still looked for beside the executable.
    const bool installed = facts.installedLayout || !facts.executableFolderWritable;
    ProgramFolders folders;
    folders.manual = facts.installedLayout
        ? executableFolder + std::string(InstalledManualFolderFromExecutable())
        : executableFolder;
    // A given home wins even for an installed program. With neither a home nor a user data folder,
    // the executable's folder is used, even when it is not writable.
    if (facts.home != nullptr && *facts.home != '\0')
        folders.data = Absolute(facts.home, facts.workingFolder);
    else if (installed && !facts.userDataFolder.empty())
        folders.data = Absolute(std::string(facts.userDataFolder), facts.workingFolder);
    else
        folders.data = executableFolder;
    EnsureTrailingBackslash(folders.data);
    return folders;
}

DataFolder DataFolderAt(std::string_view program, std::string_view manual)
{
    DataFolder folder;
    folder.program = Absolute(std::string(program), WorkingFolder());
    EnsureTrailingBackslash(folder.program);
    folder.cabinet = folder.program + kCabinetFolderName + "/";
    folder.photos = folder.program + kPhotoFolderName + "/";
    folder.backups = folder.program + kBackupFolderName + "/";
    folder.manual = manual.empty() ? folder.program : std::string(manual);
    folder.state = StateFolderPath(folder.program);
    return folder;
}

DataFolder SettleDataFolder(std::string_view commandLineHome, std::string_view userDataFolder)
{
    const std::string executable = ExecutablePath();
    const std::string working = WorkingFolder();
    const std::string folder = ExecutableFolder(executable, working);
    // A named copy, because facts.home keeps a pointer to its characters until the folders are
    // resolved, and a string_view need not end with a zero.
    const std::string home(commandLineHome);
    FolderFacts facts;
    facts.home = home.empty() ? std::getenv("MEMORAKU_HOME") : home.c_str();
    facts.executablePath = executable;
    facts.workingFolder = working;
    facts.executableFolderWritable = ::access(folder.c_str(), W_OK) == 0;
    facts.installedLayout = IsFolder(folder + std::string(InstalledManualFolderFromExecutable()));
    facts.userDataFolder = userDataFolder;
    const ProgramFolders folders = ResolveProgramFolders(facts);
    return DataFolderAt(folders.data, folders.manual);
}

} // namespace memoran
