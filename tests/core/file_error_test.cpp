/*
 * Checks how errno values become the numbered codes in IoResult, for file operations in general
 * and for creating a file, where a missing entry has its own code.
 */
#include "core/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace memoran {
namespace {

struct ErrnoCase
{
    int err;
    int code;
};

class IoResultFromErrnoTest : public ::testing::TestWithParam<ErrnoCase>
{
};

// Even errno 0 must give a failure, with code 57 and a description, so the function can't be used
// to report success.
TEST_P(IoResultFromErrnoTest, MapsToTheClassicNumbering)
{
    IoResult result = IoResultFromErrno(GetParam().err);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.code, GetParam().code);
    EXPECT_FALSE(result.description.empty());
}

// Several errors share one code. Those without a code of their own get 1000 plus the errno, so
// EAGAIN, where it is 11, gives 1011.
INSTANTIATE_TEST_SUITE_P(Errnos, IoResultFromErrnoTest,
    ::testing::Values(ErrnoCase {ENOENT, 53}, ErrnoCase {EACCES, 70}, ErrnoCase {EPERM, 70},
        ErrnoCase {EBUSY, 70}, ErrnoCase {ETXTBSY, 70}, ErrnoCase {EROFS, 70},
        ErrnoCase {ENOTDIR, 75}, ErrnoCase {ENAMETOOLONG, 75}, ErrnoCase {ELOOP, 75},
        ErrnoCase {EISDIR, 75}, ErrnoCase {EINVAL, 75}, ErrnoCase {ENODEV, 68},
        ErrnoCase {ENXIO, 68}, ErrnoCase {ENOMEDIUM, 68}, ErrnoCase {EIO, 57},
        ErrnoCase {ENOSPC, 61}, ErrnoCase {EDQUOT, 61}, ErrnoCase {EEXIST, 58},
        ErrnoCase {EMFILE, 67}, ErrnoCase {EXDEV, 74}, ErrnoCase {0, 57},
        ErrnoCase {EAGAIN, 1000 + EAGAIN}, ErrnoCase {ENOLCK, 1000 + ENOLCK}));

TEST(IoResultFromErrnoTest, OtherErrorsNameTheirErrno)
{
    IoResult result = IoResultFromErrno(ENOLCK);
    EXPECT_NE(result.description.find(std::to_string(ENOLCK)), std::string::npos)
        << result.description;
}

// ENOENT gives 76 here instead of the usual 53.
TEST(IoResultFromCreateErrnoTest, MissingEntryMeansTheFolder)
{
    EXPECT_EQ(IoResultFromCreateErrno(ENOENT).code, 76);
    EXPECT_EQ(IoResultFromCreateErrno(EACCES).code, 70);
    EXPECT_EQ(IoResultFromCreateErrno(ENOSPC).code, 61);
}

} // namespace
} // namespace memoran
