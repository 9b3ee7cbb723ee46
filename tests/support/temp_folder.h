/*
 * Gives each GoogleTest test its own directory under the system's temporary path, and helpers to
 * look at what was written. A fixture overriding SetUp or TearDown must call these as well.
 */
#pragma once

#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <iterator>
#include <string>

namespace memoran::test {

// A fresh folder per test, removed afterwards together with any armed fault.
class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "memoran-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so after it pattern holds the real
        // name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern + "/";
    }
    void TearDown() override
    {
        ClearFileFaultsForTesting();
        std::filesystem::remove_all(m_root);
    }

    static bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }
    static std::string Read(const std::string& path)
    {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, &bytes).ok()) << path;
        return bytes;
    }
    static std::size_t EntryCount(const std::string& folder)
    {
        // Counts direct children only, folders included; a missing folder throws.
        auto it = std::filesystem::directory_iterator(folder);
        return std::size_t(std::distance(it, std::filesystem::directory_iterator()));
    }

    std::string m_root;
};

} // namespace memoran::test
