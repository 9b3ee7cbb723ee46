#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
