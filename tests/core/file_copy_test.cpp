/*
 * Checks that CopyFileOver creates or replaces its destination byte for byte, and that a failed
 * copy leaves the old destination as it was. Each test prepares its files with WriteFileAtomic
 * under m_root.
 */
#include "core/file_copy.h"

#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace memoran {
namespace {

using test::TempFolderTest;

using CopyFileOverTest = TempFolderTest;

TEST_F(CopyFileOverTest, ReplacesAnExistingDestination)
{
    // The explicit length carries the zero byte into the string; without it the text would end
    // after four bytes.
    const std::string photo("\xFF\xD8\xFF\xE0\0JFIF new", 14);
    ASSERT_TRUE(WriteFileAtomic(m_root + "new.jpg", photo).ok());
    ASSERT_TRUE(WriteFileAtomic(m_root + "太郎.jpg", "old photo").ok());
    EXPECT_TRUE(CopyFileOver(m_root + "new.jpg", m_root + "太郎.jpg").ok());
    EXPECT_EQ(Read(m_root + "太郎.jpg"), photo);
    EXPECT_EQ(Read(m_root + "new.jpg"), photo);
}

TEST_F(CopyFileOverTest, FailuresKeepTheOldDestination)
{
    ASSERT_TRUE(WriteFileAtomic(m_root + "new.jpg", "new photo bytes").ok());
    ASSERT_TRUE(WriteFileAtomic(m_root + "old.jpg", "old photo").ok());

    EXPECT_EQ(CopyFileOver(m_root + "missing.jpg", m_root + "old.jpg").code, 53);
    EXPECT_EQ(Read(m_root + "old.jpg"), "old photo");

    FailWriteForTesting(4, ENOSPC);
    EXPECT_FALSE(CopyFileOver(m_root + "new.jpg", m_root + "old.jpg").ok());
    EXPECT_EQ(Read(m_root + "old.jpg"), "old photo");
    // Only the two files made above may remain: a failed copy must leave no partial file behind.
    EXPECT_EQ(EntryCount(m_root), 2u);
}

TEST_F(CopyFileOverTest, CreatesAMissingDestination)
{
    ASSERT_TRUE(WriteFileAtomic(m_root + "a.gif", "GIF89a").ok());
    EXPECT_TRUE(CopyFileOver(m_root + "a.gif", m_root + "b.gif").ok());
    EXPECT_EQ(Read(m_root + "b.gif"), "GIF89a");
}

} // namespace
} // namespace memoran
