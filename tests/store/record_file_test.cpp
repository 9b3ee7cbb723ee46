/*
 * Opens a data file through OpenRecordFile with different things standing at its path and checks
 * what comes back and what is left there. Each case first sets up the path, notes its type, then
 * compares the result code, the bytes, the message and the type afterwards. A missing file is
 * created empty, a regular file is read directly or through a link, and other kinds are refused.
 */
#include "store/record_file.h"

#include "support/socket_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace memoran {
namespace {

using test::TempFolderTest;

using namespace std::string_literals;

// The s suffix keeps the zero bytes; built from a plain char pointer, the string would end after
// its first byte.
const std::string kRecords = "\x01\x00record\0\x82\xA0"s;

// What stands at the data file's name before it is opened.
enum class AtPath { Nothing, File, LinkToFile, Fifo, LinkToSocket };

struct OpenCase
{
    const char* name;
    AtPath atPath;
    int expectedCode;
    std::string expectedBytes;
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenRecordFileTest : public TempFolderTest, public ::testing::WithParamInterface<OpenCase>
{
};

// A FIFO would block the open for ever, a socket cannot be opened; either is
// refused and left as it was, never replaced by an empty file.
TEST_P(OpenRecordFileTest, ReadsOnlyRegularFiles)
{
    const OpenCase& c = GetParam();
    const std::string path = m_root + "記念日マスタ.dat";
    const std::string real = m_root + "real.dat";
    switch (c.atPath) {
    case AtPath::Nothing:
        break;
    case AtPath::File:
        ASSERT_TRUE(WriteFileAtomic(path, kRecords).ok());
        break;
    case AtPath::LinkToFile:
        ASSERT_TRUE(WriteFileAtomic(real, kRecords).ok());
        // The target is relative, so it resolves in the folder that holds the link, m_root.
        ASSERT_EQ(::symlink("real.dat", path.c_str()), 0);
        break;
    case AtPath::Fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        break;
    case AtPath::LinkToSocket:
        ASSERT_TRUE(test::MakeSocketFile(m_root + "socket"));
        ASSERT_EQ(::symlink("socket", path.c_str()), 0);
        break;
    }
    // symlink_status does not follow links, so a link replaced by a regular file would show up as
    // a changed type.
    const auto typeBefore = std::filesystem::symlink_status(path).type();

    // Must be gone afterwards in every case, including the refused ones, which expect an empty
    // string.
    std::string bytes = "left over";
    IoResult result = OpenRecordFile(path, &bytes);
    EXPECT_EQ(result.code, c.expectedCode) << result.description;
    EXPECT_EQ(bytes, c.expectedBytes);
    if (c.expectedCode != 0) {
        // The message names the path that was asked for, without its folder, and not the link's
        // target.
        EXPECT_NE(result.description.find("「記念日マスタ.dat」は通常のファイルではありません"),
            std::string::npos)
            << result.description;
    }
    if (c.atPath == AtPath::Nothing)
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    else
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), typeBefore);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpenRecordFileTest,
    ::testing::Values(OpenCase {"MissingIsCreatedEmpty", AtPath::Nothing, 0, ""},
        OpenCase {"File", AtPath::File, 0, kRecords},
        OpenCase {"LinkToFile", AtPath::LinkToFile, 0, kRecords},
        OpenCase {"Fifo", AtPath::Fifo, 75, ""},
        OpenCase {"LinkToSocket", AtPath::LinkToSocket, 75, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace memoran
