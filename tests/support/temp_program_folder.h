/*
 * Gives each test an empty program folder on disk, with helpers to fill and inspect it byte by
 * byte. SetUp creates the folder and points m_data at it, so a test body works through m_folder
 * and m_data, and TearDown deletes the whole tree. Armed file faults live outside the fixture, so
 * both ends of a test clear them. The free functions build byte strings and print them in a form
 * that is easy to compare.
 */
#pragma once

#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "core/data_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace memoran::test {

// A program folder of its own under the temporary folder, with no armed file
// faults; removed again afterwards. `m_data` holds its folders.
class TempProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/memoran-store-XXXXXX";
        // mkdtemp replaces the six X in place, so pattern holds the real folder name only after
        // this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        m_data = DataFolderAt(m_folder);
        ClearFileFaultsForTesting();
    }

    void TearDown() override
    {
        ClearFileFaultsForTesting();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void WriteBytes(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // The names in the data folder: a failed write must leave no temporary file.
    std::vector<std::string> DataFolderEntries() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_data.cabinet, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_folder;
    DataFolder m_data;
};

inline std::string Bytes(std::initializer_list<int> codes)
{
    std::string out;
    for (int c : codes)
        out.push_back(static_cast<char>(c));
    return out;
}

inline std::string Spaces(std::size_t n)
{
    return std::string(n, ' ');
}

inline std::string Hex(std::string_view bytes)
{
    std::string out;
    char buffer[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Without the cast a byte such as 0x82 could be sign-extended to FFFFFF82, which the
        // buffer would cut short.
        std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned char>(bytes[i]));
        out += buffer;
        // Sixteen bytes to a line: index 15 ends with a newline, index 16 starts the next line.
        out += (i % 16 == 15) ? '\n' : ' ';
    }
    return out;
}

} // namespace memoran::test
