#pragma once

#include "core/data_folder.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace memoran::fuzz {

// A broken promise of the code under test: libFuzzer keeps the input that
// led here as a crash, like any sanitizer finding.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// The file readers look in the program folder: one of the fuzzer's own,
// in memory (/dev/shm) where there is one since every input is written
// there (MEMORAKU_FUZZ_TMPDIR names another folder),
// made on first use and removed when the process ends.
class FuzzFolder
{
public:
    static FuzzFolder& Get()
    {
        static FuzzFolder folder;
        return folder;
    }

    static const DataFolder& Data() { return Get().m_data; }

    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    ~FuzzFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_data.program, ignored);
    }

    // The input as the file at `path`, replacing what the last input left.
    static void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::abort();
        }
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    FuzzFolder()
    {
        std::error_code error;
        std::string base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
        if (const char* tmp = std::getenv("MEMORAKU_FUZZ_TMPDIR"); tmp && *tmp)
            base = tmp;
        std::string pattern = base + "/memoran-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        m_data = DataFolderAt(pattern);
        std::filesystem::create_directories(m_data.cabinet);
    }

    DataFolder m_data;
};

// Text input of a fuzzer: the bytes as they are, NULs and invalid UTF-8
// included, since the box and the files hand over whatever they hold.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// True for well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
inline bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length;
        char32_t value;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            value = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            value = value << 6 | (t & 0x3F);
        }
        if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)))
            || (length == 4 && (value < 0x10000 || value > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

} // namespace memoran::fuzz
