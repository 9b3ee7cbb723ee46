/*
 * Decides which folder holds the program's data and derives the subfolders from it. A folder set
 * for testing wins; otherwise the answer comes from the environment, the executable's location and
 * the working folder, worked out on the first request and cached. Every route ends the path with a
 * separator, which lets the subfolder names simply be appended.
 */
#include "core/program_folder.h"
#include "core/program_folder_testing.h"

#include "core/paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace memoran {

namespace {

std::optional<std::string>& TestingFolder()
{
    static std::optional<std::string> folder;
    return folder;
}

std::string ExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long path silently and adds no NUL, so a completely filled buffer may
        // hold a truncated path and is doubled for another try.
        if (std::size_t(n) < buffer.size())
            return std::string(buffer.data(), std::size_t(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string WorkingFolder()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only ERANGE means the buffer was too small; other errors would repeat forever, so they
        // end in "/".
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// A relative "data" with working folder "/home/u" gives "/home/u/data"; an empty path gives the
// working folder itself.
std::string Absolute(std::string path, std::string_view workingFolder)
{
    if (!path.empty() && path.front() == kPathSeparator)
        return path;
    std::string base(workingFolder);
    EnsureTrailingBackslash(base);
    return base + path;
}

const std::string& EnvironmentFolder()
{
    // Read once: a later chdir must not move the data.
    static const std::string folder
        = ResolveProgramFolder(std::getenv("MEMORAKU_HOME"), ExecutablePath(), WorkingFolder());
    return folder;
}

} // namespace

std::string ResolveProgramFolder(
    const char* home, std::string_view executablePath, std::string_view workingFolder)
{
    std::string folder;
    if (home != nullptr && *home != '\0') {
        folder = Absolute(home, workingFolder);
    } else {
        // Without /proc the program's folder is unknown; the working folder is
        // where a user would look next.
        folder = SplitPath(executablePath).folder;
        folder = folder.empty() ? std::string(workingFolder) : Absolute(folder, workingFolder);
    }
    EnsureTrailingBackslash(folder);
    return folder;
}

std::string ProgramFolder()
{
    // Checked on every call, ahead of the cache, so a test can switch folders even after the
    // environment's answer has been fixed.
    if (TestingFolder())
        return *TestingFolder();
    return EnvironmentFolder();
}

std::string DataFolder()
{
    return ProgramFolder() + "DataCabinet/";
}

std::string PhotoFolderPath()
{
    return ProgramFolder() + "顔写真書庫/";
}

void SetProgramFolderForTesting(std::optional<std::string> folder)
{
    if (folder) {
        std::string normalised = Absolute(*folder, WorkingFolder());
        EnsureTrailingBackslash(normalised);
        folder = normalised;
    }
    TestingFolder() = std::move(folder);
}

} // namespace memoran
