#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// A fresh folder for a benchmark's files under $TMPDIR (or /tmp), ending in
// a slash. Without one there is nothing to measure, so the run ends.
inline std::string MakeBenchFolder(const char* prefix = "memoran-bench")
{
    std::string pattern
        = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern + "/";
}

// The floor many benchmarks stand beside: the bytes written with plain
// write() calls, fsync'd or not.
inline void WriteOnce(const std::string& path, const std::string& bytes, bool sync = false)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    if (sync)
        ::fsync(fd);
    ::close(fd);
}
