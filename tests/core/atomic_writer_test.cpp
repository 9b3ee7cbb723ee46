#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace memoran {
namespace {

using namespace std::string_literals;

// Bytes with NULs and high bytes, as the fixed-layout files have.
const std::string kOld = "old record\0\x82\xA0 \xFF"s;
const std::string kNew = "new record bytes\0\0\x93\xFA\x96\x7B"s;

using AtomicWriterTest = TempFolderTest;

TEST_F(AtomicWriterTest, CreatesAndReplacesTheFile)
{
    const std::string path = m_root + "記念日マスタ.dat";
    ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
    EXPECT_EQ(Read(path), kOld);
    ASSERT_TRUE(WriteFileAtomic(path, kNew).ok());
    EXPECT_EQ(Read(path), kNew);
    ASSERT_TRUE(WriteFileAtomic(path, "").ok());
    EXPECT_EQ(Read(path), "");
    EXPECT_EQ(EntryCount(m_root), 1u);
}

TEST_F(AtomicWriterTest, LargeContentRoundTrips)
{
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char(i * 7 % 251);
    const std::string path = m_root + "記念日データ.dat";
    ASSERT_TRUE(WriteFileAtomic(path, bytes).ok());
    EXPECT_EQ(Read(path), bytes);
}

struct FaultCase
{
    const char* name;
    bool failRename;
    std::size_t afterBytes;
    int error;
    int expectedCode;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class AtomicWriterFaultTest : public TempFolderTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(AtomicWriterFaultTest, OldFileStaysByteIdenticalAndNoTemporaryRemains)
{
    const FaultCase& c = GetParam();
    const std::string path = m_root + "Memoran設定.int";
    ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
    struct stat before
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    if (c.failRename)
        FailRenameForTesting(c.error);
    else
        FailWriteForTesting(c.afterBytes, c.error);
    IoResult result = WriteFileAtomic(path, kNew);

    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.code, c.expectedCode);
    EXPECT_FALSE(result.description.empty());
    EXPECT_EQ(Read(path), kOld);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(EntryCount(m_root), 1u);

    // The fault strikes once: the next write goes through.
    EXPECT_TRUE(WriteFileAtomic(path, kNew).ok());
    EXPECT_EQ(Read(path), kNew);
}

INSTANTIATE_TEST_SUITE_P(Faults, AtomicWriterFaultTest,
    ::testing::Values(FaultCase {"FirstByte", false, 0, EIO, 57},
        FaultCase {"Middle", false, 9, ENOSPC, 61},
        FaultCase {"AfterTheLastByte", false, 1000, EIO, 57},
        FaultCase {"Rename", true, 0, EACCES, 70}, FaultCase {"RenameBusy", true, 0, EBUSY, 70}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicWriterTest, FaultCanLetEarlierWritesThrough)
{
    // The master is written first, the database second: a test fails the second.
    FailWriteForTesting(3, ENOSPC, 1);
    EXPECT_TRUE(WriteFileAtomic(m_root + "master", kNew).ok());
    EXPECT_EQ(WriteFileAtomic(m_root + "db", kNew).code, 61);
    EXPECT_EQ(Read(m_root + "master"), kNew);
    EXPECT_EQ(EntryCount(m_root), 1u);
}

TEST_F(AtomicWriterTest, FailedFirstWriteLeavesNoFile)
{
    FailWriteForTesting(2, EIO);
    EXPECT_EQ(WriteFileAtomic(m_root + "new.dat", kNew).code, 57);
    EXPECT_EQ(EntryCount(m_root), 0u);
}

TEST_F(AtomicWriterTest, MissingFolderIsReportedAsSuch)
{
    IoResult result = WriteFileAtomic(m_root + "DataCabinet/記念日マスタ.dat", kNew);
    EXPECT_EQ(result.code, 76);
    EXPECT_EQ(EntryCount(m_root), 0u);
}

TEST_F(AtomicWriterTest, FolderInPlaceOfTheFileIsRefused)
{
    ASSERT_EQ(::mkdir((m_root + "photo.jpg").c_str(), 0755), 0);
    EXPECT_EQ(WriteFileAtomic(m_root + "photo.jpg", kNew).code, 75);
    EXPECT_TRUE(IsFolder(m_root + "photo.jpg"));
    EXPECT_EQ(EntryCount(m_root), 1u);
    EXPECT_EQ(WriteFileAtomic(m_root, kNew).code, 75);
}

TEST_F(AtomicWriterTest, ReadOnlyFolderIsPermissionDenied)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string folder = m_root + "locked/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileAtomic(folder + "a.dat", kOld).ok());
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    IoResult result = WriteFileAtomic(folder + "a.dat", kNew);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(result.code, 70);
    EXPECT_EQ(Read(folder + "a.dat"), kOld);
}

TEST_F(AtomicWriterTest, ModeIs0644UnderTheUmask)
{
    struct Case
    {
        mode_t umask;
        mode_t expected;
    };
    for (Case c : {Case {022, 0644}, Case {077, 0600}, Case {0, 0644}}) {
        const std::string path = m_root + "mode" + std::to_string(c.umask);
        mode_t saved = ::umask(c.umask);
        IoResult result = WriteFileAtomic(path, kNew);
        ::umask(saved);
        ASSERT_TRUE(result.ok());
        struct stat info
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.expected) << "umask " << c.umask;
    }
}

TEST_F(AtomicWriterTest, ReadWholeFileFailures)
{
    std::string bytes = "left over";
    EXPECT_EQ(ReadWholeFile(m_root + "missing.dat", &bytes).code, 53);
    EXPECT_TRUE(bytes.empty());

    ASSERT_TRUE(WriteFileAtomic(m_root + "a.dat", kOld).ok());
    FailReadForTesting(EIO);
    bytes = "left over";
    EXPECT_EQ(ReadWholeFile(m_root + "a.dat", &bytes).code, 57);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(Read(m_root + "a.dat"), kOld);

    EXPECT_EQ(ReadWholeFile(m_root, &bytes).code, 75);
}

TEST_F(AtomicWriterTest, RemoveFile)
{
    ASSERT_TRUE(WriteFileAtomic(m_root + "記念日データ.dat", kOld).ok());
    EXPECT_TRUE(RemoveFile(m_root + "記念日データ.dat").ok());
    EXPECT_EQ(EntryCount(m_root), 0u);
    EXPECT_EQ(RemoveFile(m_root + "記念日データ.dat").code, 53);
}

} // namespace
} // namespace memoran
