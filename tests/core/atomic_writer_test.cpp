/*
 * Runs the file writing and reading functions against real files in a temporary folder and checks
 * both the returned code and what is left on disk. Tests first put old content in place, then arm
 * a fault or set up links, modes or limits, make one call and look at the bytes, the inode, the
 * mode and the number of folder entries. An armed fault is state shared by later calls, so it must
 * be set after the preparing write. Codes seen here are 53 for a missing file, 57 for EIO, 61 for
 * ENOSPC, 70 for refused permission, 75 for a path that is no regular file and 76 for a missing
 * folder.
 */
#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"

#include "core/paths.h"
#include "support/socket_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace memoran {
namespace {

using test::TempFolderTest;

using namespace std::string_literals;

// Bytes with NULs and high bytes, as the fixed-layout files have.
const std::string kOld = "old record\0\x82\xA0 \xFF"s;
// The s suffix keeps the NULs; a plain literal would end at the first one. This text has 22 bytes
// and kOld has 15, lengths that the byte limits further down rely on.
const std::string kNew = "new record bytes\0\0\x93\xFA\x96\x7B"s;

using AtomicWriterTest = TempFolderTest;

// Follows links and keeps the setuid, setgid and sticky bits along with the permissions. A failed
// stat is recorded but does not stop the test; the zeroed struct then gives mode 0.
mode_t ModeOf(const std::string& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Names starting with a dot are included, so a temporary file left behind shows up. A folder that
// cannot be opened throws.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Sets the umask for one scope, so that a failing check cannot leak it.
class ScopedUmask
{
public:
    // umask sets the new mask and returns the old one in the same call, so there is no separate
    // way to read it first.
    explicit ScopedUmask(mode_t mask)
        : m_saved(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

TEST_F(AtomicWriterTest, CreatesAndReplacesTheFile)
{
    const std::string path = m_root + "記念日マスタ.dat";
    ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
    EXPECT_EQ(Read(path), kOld);
    ASSERT_TRUE(WriteFileAtomic(path, kNew).ok());
    EXPECT_EQ(Read(path), kNew);
    // Empty content makes an empty file; it does not remove the file or leave the old bytes.
    ASSERT_TRUE(WriteFileAtomic(path, "").ok());
    EXPECT_EQ(Read(path), "");
    // A single entry after three writes shows that no temporary file stayed behind.
    EXPECT_EQ(EntryCount(m_root), 1u);
}

TEST_F(AtomicWriterTest, LargeContentRoundTrips)
{
    std::string bytes;
    // The pattern repeats every 251 bytes, which does not line up with power-of-two blocks, so a
    // block lost, doubled or swapped changes the result.
    for (int i = 0; i < 300000; ++i)
        bytes += char(i * 7 % 251);
    const std::string path = m_root + "記念日データ.dat";
    ASSERT_TRUE(WriteFileAtomic(path, bytes).ok());
    EXPECT_EQ(Read(path), bytes);
}

// Where the write fails: the bytes, the temporary file's fsync, the rename.
enum class FaultAt { Write, Sync, Rename };

struct FaultCase
{
    const char* name;
    FaultAt at;
    // Bytes let through before the fault; used for FaultAt::Write only.
    std::size_t afterBytes;
    int error;
    int expectedCode;
};

// GoogleTest finds this overload by the argument's type and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one from TempFolderTest.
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

    // Armed only now, after the old file is written; any earlier and the preparing write would
    // take the fault.
    switch (c.at) {
    case FaultAt::Write:
        FailWriteForTesting(c.afterBytes, c.error);
        break;
    case FaultAt::Sync:
        FailSyncForTesting(c.error);
        break;
    case FaultAt::Rename:
        FailRenameForTesting(c.error);
        break;
    }
    IoResult result = WriteFileAtomic(path, kNew);

    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.code, c.expectedCode);
    EXPECT_FALSE(result.description.empty());
    EXPECT_EQ(Read(path), kOld);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // Equal bytes alone could come from a rewritten copy. The same inode shows that the old file
    // was never replaced.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(EntryCount(m_root), 1u);

    // The fault strikes once: the next write goes through.
    EXPECT_TRUE(WriteFileAtomic(path, kNew).ok());
    EXPECT_EQ(Read(path), kNew);
}

// "Middle" stops after 9 of the 22 bytes. In "AfterTheLastByte" the limit of 1000 is beyond the
// content, and the write must still fail although every byte went through. The names become part
// of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, AtomicWriterFaultTest,
    ::testing::Values(FaultCase {"FirstByte", FaultAt::Write, 0, EIO, 57},
        FaultCase {"Middle", FaultAt::Write, 9, ENOSPC, 61},
        FaultCase {"AfterTheLastByte", FaultAt::Write, 1000, EIO, 57},
        // Every byte written, but the disk did not keep them.
        FaultCase {"Sync", FaultAt::Sync, 0, EIO, 57},
        FaultCase {"SyncNoSpace", FaultAt::Sync, 0, ENOSPC, 61},
        FaultCase {"Rename", FaultAt::Rename, 0, EACCES, 70},
        FaultCase {"RenameBusy", FaultAt::Rename, 0, EBUSY, 70}),
    [](const auto& info) { return std::string(info.param.name); });

// The pieces of a streamed file, one of them empty and one large enough
// for the kernel to be asked to write it out while the next goes in.
std::vector<std::string> Pieces()
{
    std::string large;
    for (int i = 0; i < 200000; ++i)
        large += char(i * 13 % 251);
    // Sizes are 22, 0, 200000, 15 and 4, together 200041 bytes. The empty piece must neither fail
    // nor end the file.
    return {kNew, "", large, kOld, "tail"};
}

TEST_F(AtomicWriterTest, PiecesMakeTheWholeFile)
{
    const std::string path = m_root + "記念日データ.dat";
    ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
    AtomicFileWriter file(path);
    std::string whole;
    for (const std::string& piece : Pieces()) {
        file.Append(piece);
        whole += piece;
        EXPECT_TRUE(file.ok());
        // Nothing shows at the target before the commit.
        EXPECT_EQ(Read(path), kOld);
    }
    ASSERT_TRUE(file.Commit().ok());
    // A plain comparison, because EXPECT_EQ would print some 200 kB of bytes on a mismatch.
    EXPECT_TRUE(Read(path) == whole);
    EXPECT_EQ(EntryCount(m_root), 1u);
}

// A write that fails in any piece, or after the last one, fails the file as
// WriteFileAtomic does: the old file stays, no temporary file is left, and
// later pieces are not written.
TEST_F(AtomicWriterTest, PiecesFailAsOneWrite)
{
    const std::vector<std::string> pieces = Pieces();
    std::size_t total = 0;
    for (const std::string& piece : pieces)
        total += piece.size();
    const std::size_t firstEnd = pieces[0].size();
    // The limits are 0, 21, 22, 1022, 200039, 200041 and 200051. They fall inside the first piece,
    // at its end, inside the large piece, inside the last piece, and at or past the end of the
    // file.
    for (std::size_t afterBytes :
        {std::size_t(0), firstEnd - 1, firstEnd, firstEnd + 1000, total - 2, total, total + 10}) {
        SCOPED_TRACE(afterBytes);
        const std::string path = m_root + "記念日データ.dat";
        // Done in each round before the fault is armed, so that the round starts from a known old
        // file.
        ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
        FailWriteForTesting(afterBytes, ENOSPC);
        AtomicFileWriter file(path);
        std::size_t given = 0;
        for (const std::string& piece : pieces) {
            file.Append(piece);
            given += piece.size();
            // The failure must show at the very piece that crosses the limit. With a limit of 22
            // the first and the empty piece pass and the large one fails; with 200041 or more each
            // piece passes and the error appears only in Commit.
            EXPECT_EQ(file.ok(), given <= afterBytes);
        }
        EXPECT_EQ(file.Commit().code, 61);
        EXPECT_EQ(Read(path), kOld);
        EXPECT_EQ(EntryCount(m_root), 1u);
    }
}

// A large file is flushed on the way as well as at the end: a disk that
// fails a flush, whichever, fails the file.
TEST_F(AtomicWriterTest, FailedFlushOfALargeFileFailsIt)
{
    const std::string piece(std::size_t(1) << 20, 'x');
    // The number of flushes let through before one fails. How many flushes a file of 8 MB causes
    // is left open, so the larger values may strike none.
    for (int skipped : {0, 1, 2, 3, 8}) {
        SCOPED_TRACE(skipped);
        const std::string path = m_root + "記念日データ.dat";
        ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
        FailSyncForTesting(EIO, skipped);
        // Declared outside the block so that the writer is already destroyed, and its temporary
        // file gone, when the folder is checked.
        IoResult result;
        {
            AtomicFileWriter file(path);
            for (int i = 0; i < 8; ++i)
                file.Append(piece);
            result = file.Commit();
        }
        // Flushes after the last one strike no file: the fault stays armed.
        if (result.ok()) {
            // Without this the armed fault would strike the write of kOld in the next round.
            ClearFileFaultsForTesting();
            EXPECT_EQ(Read(path).size(), 8 * piece.size());
            // Success is allowed only when at least two flushes were let through. So with 0 or 1
            // skipped the file must fail, which proves one flush on the way besides the one at the
            // end.
            EXPECT_GE(skipped, 2);
            continue;
        }
        EXPECT_EQ(result.code, 57);
        EXPECT_EQ(Read(path), kOld);
        EXPECT_EQ(EntryCount(m_root), 1u);
    }
}

TEST_F(AtomicWriterTest, WriterLeftUncommittedChangesNothing)
{
    const std::string path = m_root + "記念日データ.dat";
    ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
    {
        AtomicFileWriter file(path);
        file.Append(kNew);
        // The target and the temporary file, which lies in the same folder so that a rename can
        // put it in place.
        EXPECT_EQ(EntryCount(m_root), 2u);
    }
    // Leaving the block without Commit drops the new bytes: the destructor removes the temporary
    // file and does not touch the target.
    EXPECT_EQ(Read(path), kOld);
    EXPECT_EQ(EntryCount(m_root), 1u);

    // A failure to create the temporary file is kept in the writer and not thrown. Append may
    // still be called and does nothing harmful, and Commit reports the first error, here the
    // missing folder.
    AtomicFileWriter nowhere(m_root + "no/such/folder/file.dat");
    EXPECT_FALSE(nowhere.ok());
    nowhere.Append(kNew);
    EXPECT_EQ(nowhere.Commit().code, 76);
}

TEST_F(AtomicWriterTest, FaultCanLetEarlierWritesThrough)
{
    // The master is written first, the database second: a test fails the second.
    FailWriteForTesting(3, ENOSPC, 1);
    EXPECT_TRUE(WriteFileAtomic(m_root + "master", kNew).ok());
    EXPECT_EQ(WriteFileAtomic(m_root + "db", kNew).code, 61);
    EXPECT_EQ(Read(m_root + "master"), kNew);
    // Only the master is there: the second write left neither a partial "db" nor its temporary
    // file.
    EXPECT_EQ(EntryCount(m_root), 1u);
}

TEST_F(AtomicWriterTest, FailedFirstWriteLeavesNoFile)
{
    FailWriteForTesting(2, EIO);
    EXPECT_EQ(WriteFileAtomic(m_root + "new.dat", kNew).code, 57);
    // With no old file to keep, the folder must be as empty as before; a file cut off after 2
    // bytes must not appear.
    EXPECT_EQ(EntryCount(m_root), 0u);
}

TEST_F(AtomicWriterTest, MissingFolderIsReportedAsSuch)
{
    // A missing folder has its own code, 76, so a caller can tell it from a missing file, which
    // reads as 53.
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
    // The root path itself names a folder and is refused in the same way.
    EXPECT_EQ(WriteFileAtomic(m_root, kNew).code, 75);
}

TEST_F(AtomicWriterTest, ReadOnlyFolderIsPermissionDenied)
{
    // Root passes the permission checks, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string folder = m_root + "locked/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileAtomic(folder + "a.dat", kOld).ok());
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // Replacing needs write permission on the folder, not just on the file, because a new file is
    // created there and renamed. The folder's bits are put back before any check, so a failing one
    // cannot leave a folder that resists being cleaned up.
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
    // The starting mode is 0644 and not 0666: under umask 0 the result is still 0644, while 077
    // cuts it to 0600.
    for (Case c : {Case {022, 0644}, Case {077, 0600}, Case {0, 0644}}) {
        // A name for each umask, in decimal (022 gives "mode18"), makes every write create a file.
        // Replacing one would keep its old bits instead.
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

// A link in the program folder to the real file elsewhere (a synced folder).
// In link texts "@" stands for the test's root folder.
struct LinkCase
{
    const char* name;
    // The first pair is the link the test writes through; the others continue the chain.
    std::vector<std::pair<const char*, const char*>> links; // link path, link text
    const char* target;
    bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class AtomicWriterLinkTest : public TempFolderTest, public ::testing::WithParamInterface<LinkCase>
{
protected:
    // Only a leading "@" is replaced. Other texts stay relative, since a symbolic link stores its
    // text as given and the system reads it from the link's own folder.
    std::string Expand(const char* text) const
    {
        std::string out = text;
        if (out.starts_with('@'))
            out.replace(0, 1, m_root);
        return out;
    }
};

TEST_P(AtomicWriterLinkTest, RewritesTheTargetAndKeepsTheLinks)
{
    const LinkCase& c = GetParam();
    ScopedUmask mask(022);
    for (const char* folder : {"program", "synced", "hop"})
        ASSERT_EQ(::mkdir((m_root + folder).c_str(), 0755), 0);
    const std::string target = m_root + c.target;
    if (c.targetExists) {
        ASSERT_TRUE(WriteFileAtomic(target, kOld).ok());
        // 0600 differs from the 0644 a new file gets here, so the later mode check shows whether
        // the bits were carried over.
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    }
    for (const auto& [link, text] : c.links)
        ASSERT_EQ(::symlink(Expand(text).c_str(), (m_root + link).c_str()), 0) << link;
    // Taken before the write, so that anything the write leaves next to the real file stands out.
    const std::set<std::string> targetFolderBefore = Names(SplitPath(target).folder);

    const std::string path = m_root + c.links.front().first;
    std::string resolved;
    // Must also work for the dangling case, where the final target does not exist yet. The result
    // is compared by inode after the write, because its text may be spelled differently from the
    // target path.
    ASSERT_TRUE(ResolveLinkTarget(path, &resolved).ok());
    ASSERT_TRUE(WriteFileAtomic(path, kNew).ok());

    for (const auto& [link, text] : c.links) {
        struct stat info
        {
        };
        // lstat looks at the link itself. A rename onto the path as given would have put a regular
        // file in the link's place, and stat would not notice.
        ASSERT_EQ(::lstat((m_root + link).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << link << " is no longer a link";
        EXPECT_EQ(std::filesystem::read_symlink(m_root + link).string(), Expand(text));
    }
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, c.targetExists ? 0600u : 0644u);
    EXPECT_EQ(Read(target), kNew);
    EXPECT_EQ(Read(path), kNew);
    struct stat viaResolved
    {
    };
    ASSERT_EQ(::stat(resolved.c_str(), &viaResolved), 0);
    EXPECT_EQ(viaResolved.st_ino, info.st_ino);

    std::set<std::string> expected = targetFolderBefore;
    // Changes nothing when the target existed; in the dangling case the write creates it.
    expected.insert(SplitPath(target).fileName);
    EXPECT_EQ(Names(SplitPath(target).folder), expected) << "a temporary file was left";
}

// The relative texts start from the folder of the link: "../synced/master.dat" in program/ leads
// to synced/ under the root. The chains need a second step after the first link, and the dangling
// link must lead to a new file instead of an error.
INSTANTIATE_TEST_SUITE_P(Links, AtomicWriterLinkTest,
    ::testing::Values(LinkCase {"Absolute", {{"program/master.dat", "@synced/master.dat"}},
                          "synced/master.dat", true},
        LinkCase {"Relative", {{"program/master.dat", "../synced/master.dat"}}, "synced/master.dat",
            true},
        LinkCase {"RelativeInTheSameFolder", {{"program/master.dat", "real master.dat"}},
            "program/real master.dat", true},
        LinkCase {"TwoLinkChain",
            {{"program/master.dat", "../hop/master.dat"}, {"hop/master.dat", "@synced/real.dat"}},
            "synced/real.dat", true},
        LinkCase {"TwoRelativeLinks",
            {{"program/master.dat", "../hop/master.dat"}, {"hop/master.dat", "../synced/real.dat"}},
            "synced/real.dat", true},
        LinkCase {"Dangling", {{"program/master.dat", "../synced/master.dat"}}, "synced/master.dat",
            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicWriterTest, LinkLoopIsRefused)
{
    ASSERT_EQ(::symlink("b", (m_root + "a").c_str()), 0);
    ASSERT_EQ(::symlink("a", (m_root + "b").c_str()), 0);
    EXPECT_EQ(WriteFileAtomic(m_root + "a", kNew).code, 75);
    // Both links are still there and nothing was added.
    EXPECT_EQ(Names(m_root), (std::set<std::string> {"a", "b"}));
}

TEST_F(AtomicWriterTest, ReplacementKeepsTheOldPermissionBits)
{
    struct Case
    {
        mode_t mode;
        mode_t umask;
    };
    // The 0444 file shows that a read-only file can be replaced, since the rename depends on the
    // folder. For 0664 under umask 077, creation alone would give 0600, so the old bits must be
    // set whatever the umask is.
    for (Case c :
        {Case {0600, 022}, Case {0640, 022}, Case {0444, 022}, Case {0664, 077}, Case {0755, 0}}) {
        const std::string path = m_root + "mode" + std::to_string(c.mode);
        ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        // Set after the old file is prepared and undone at the end of each round, so the rounds do
        // not affect one another.
        ScopedUmask mask(c.umask);
        ASSERT_TRUE(WriteFileAtomic(path, kNew).ok());
        EXPECT_EQ(ModeOf(path), c.mode) << "umask " << c.umask;
        EXPECT_EQ(Read(path), kNew);
    }
}

// A state file is the owner's alone: new or replacing one of any bits, under
// any umask, and the other readers never see it wider meanwhile.
TEST_F(AtomicWriterTest, OwnerOnlyFileIs0600WhateverWasThere)
{
    struct Case
    {
        int oldMode; // -1: no file yet
        mode_t umask;
    };
    for (Case c : {Case {-1, 022}, Case {-1, 0}, Case {0644, 022}, Case {0666, 0}, Case {0400, 022},
             Case {0600, 077}}) {
        const std::string path = m_root + "state" + std::to_string(c.oldMode);
        if (c.oldMode >= 0) {
            ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
            ASSERT_EQ(::chmod(path.c_str(), mode_t(c.oldMode)), 0);
        }
        ScopedUmask mask(c.umask);
        // Unlike the plain replacement, the old bits are not kept: 0666 narrows to 0600 and 0400
        // gains the owner's write bit.
        ASSERT_TRUE(WriteFileAtomic(path, kNew, LinkAtPath::Follow, FileAccess::OwnerOnly).ok());
        EXPECT_EQ(ModeOf(path), 0600u) << "old " << c.oldMode << " umask " << c.umask;
        EXPECT_EQ(Read(path), kNew);
    }
}

// As root: the owner and group are carried over; a writer that may not give
// the file away still replaces it, as its own.
TEST_F(AtomicWriterTest, ReplacementKeepsTheOwnerWherePermitted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a file to another owner";
    constexpr uid_t kOther = 4321;
    constexpr uid_t kNobody = 65534;
    const std::string folder = m_root + "shared/";
    // The child process below runs as another user and must be able to pass through the root
    // folder.
    ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    // mkdir's mode is cut by the umask, so the full 0777 needs a chmod. The child needs write
    // permission here to create its temporary file and to rename it over a file it does not own.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);

    const std::string path = folder + "master.dat";
    ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
    ASSERT_EQ(::chown(path.c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomic(path, kNew).ok());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOther);
    EXPECT_EQ(info.st_gid, kOther);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    // Giving up root cannot be undone, so it happens in a child and the test process keeps its
    // rights.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is no longer root, setgid would be refused. Exit
        // code 2 means the rights could not be dropped, 1 that the write failed.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        ::_exit(WriteFileAtomic(path, kOld).ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The child may not hand the file back to its former owner, so the new file belongs to the
    // child. The mode is still carried over.
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    EXPECT_EQ(Read(path), kOld);
}

struct TemporaryNameCase
{
    std::string name;
    bool ours;
};

TEST(TemporaryFileName, OnlyOurPatternIsRecognised)
{
    // 40 characters of 3 bytes and ".dat" make 124 bytes, longer than a stem may be.
    const std::string longName = [] {
        std::string s;
        for (int i = 0; i < 40; ++i)
            s += "記";
        return s + ".dat";
    }();
    // A name counts when it has a leading dot, a stem that is not empty, the marker, a process
    // number without a leading zero, and exactly eight lower-case hex digits at the very end. The
    // stem may itself contain the marker, so the last one decides. The long name is accepted when
    // TemporaryFileName has shortened it and refused when its whole text stands as the stem.
    const std::vector<TemporaryNameCase> cases = {
        {TemporaryFileName("記念日マスタ.dat"), true},
        {TemporaryFileName(longName), true},
        {TemporaryFileName(".hidden"), true},
        {".Memoran設定.int.memoran-tmp-4194304-0badf00d", true},
        {".a.memoran-tmp-1-00000000", true},
        {".x.memoran-tmp-9-ffffffff.memoran-tmp-12-0badf00d", true},
        {"Memoran設定.int", false},
        {".Memoran設定.int.memoran-tmp-12-0badf00", false},
        {".Memoran設定.int.memoran-tmp-12-0badf00d0", false},
        {".Memoran設定.int.memoran-tmp-12-0BADF00D", false},
        {".Memoran設定.int.memoran-tmp--0badf00d", false},
        {".Memoran設定.int.memoran-tmp-012-0badf00d", false},
        {".Memoran設定.int.memoran-tmp-1a-0badf00d", false},
        {".Memoran設定.int.memoran-tmp-12345678901-0badf00d", false},
        {"Memoran設定.int.memoran-tmp-12-0badf00d", false},
        {".Memoran設定.int.memoran-tmp-12-0badf00d.bak", false},
        {".Memoran設定.int.memoran_tmp-12-0badf00d", false},
        {".Memoran設定.int.tmp-12-3", false},
        {".memoran-tmp-12-0badf00d", false},
        {"." + longName + ".memoran-tmp-12-0badf00d", false},
    };
    for (const TemporaryNameCase& c : cases)
        EXPECT_EQ(IsTemporaryFileName(c.name), c.ours) << c.name;
}

TEST(TemporaryFileName, StaysShortAndWholeAndDiffersEachTime)
{
    std::string longName;
    // 300 bytes in UTF-8, more than the 255 a file name may have on Linux.
    for (int i = 0; i < 100; ++i)
        longName += "念";
    const std::string name = TemporaryFileName(longName);
    EXPECT_LE(name.size(), 255u);
    // Cuts the stem out between the leading dot and the marker. With a stem of n bytes the marker
    // starts at n + 1, so the length is n.
    const std::string stem = name.substr(1, name.find(kTemporaryMarker) - 1);
    EXPECT_LE(stem.size(), kTemporaryStemMax);
    // Characters here have 3 bytes, so cutting between characters gives up at most 2 bytes of the
    // allowed length.
    EXPECT_GT(stem.size(), kTemporaryStemMax - 3);
    EXPECT_EQ(stem.size() % 3, 0u) << "cut inside a character";
    EXPECT_TRUE(longName.starts_with(stem));
    EXPECT_NE(name.find(std::to_string(::getpid())), std::string::npos);
    // The process number is the same in both, so the rest of the name must differ.
    EXPECT_NE(TemporaryFileName("a.dat"), TemporaryFileName("a.dat"));
}

// A writer killed between creating its temporary file and renaming it: the
// file-size limit stops it with SIGXFSZ partway through the write.
TEST_F(AtomicWriterTest, KilledWriterLeavesATemporaryThatStartUpRemoves)
{
    const std::string path = m_root + "記念日マスタ.dat";
    ASSERT_TRUE(WriteFileAtomic(path, kOld).ok());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child turns off core dumps in two ways before it sets the limit, because SIGXFSZ would
    // normally write one.
    if (child == 0) {
        ::prctl(PR_SET_DUMPABLE, 0);
        rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Only 4 of the 22 bytes fit. The limit applies to this child alone, so the parent can go
        // on writing files.
        rlimit small {4, 4};
        ::setrlimit(RLIMIT_FSIZE, &small);
        WriteFileAtomic(path, kNew);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had the write returned, the child would have left through _exit(0) and this check would
    // fail.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGXFSZ);

    std::set<std::string> names = Names(m_root);
    ASSERT_EQ(names.size(), 2u);
    // Leaves one name in the set, the leftover, so begin() below is valid.
    names.erase("記念日マスタ.dat");
    const std::string leftover = *names.begin();
    EXPECT_TRUE(IsTemporaryFileName(leftover)) << leftover;
    // The number in the name is the child's and not that of the test process, since the name is
    // made in the process that writes.
    EXPECT_TRUE(
        leftover.starts_with(".記念日マスタ.dat.memoran-tmp-" + std::to_string(child) + "-"))
        << leftover;

    EXPECT_EQ(RemoveStaleTemporaryFiles(m_root), 1u);
    EXPECT_EQ(Names(m_root), (std::set<std::string> {"記念日マスタ.dat"}));
    EXPECT_EQ(Read(path), kOld);
}

TEST_F(AtomicWriterTest, StaleRemovalTakesOnlyOurFilesInThatFolder)
{
    // This name carries the number of the running test and is still removed below. Removal does
    // not spare a living process, so it must not run while a writer is at work in that folder.
    const std::string ours1 = TemporaryFileName("記念日マスタ.dat");
    const std::string ours2 = ".Memoran設定.int.memoran-tmp-4711-deadbeef";
    // Each name misses the pattern by one detail, such as seven digits, no leading dot, a trailing
    // "~" or upper-case digits.
    const std::vector<std::string> foreign = {
        "記念日マスタ.dat",
        ".記念日マスタ.dat.memoran-tmp-4711-deadbee",
        "記念日マスタ.dat.memoran-tmp-4711-deadbeef",
        ".記念日マスタ.dat.memoran-tmp-4711-deadbeef~",
        ".記念日マスタ.dat.tmp-4711-1",
        ".記念日マスタ.dat.memoran-tmp-4711-DEADBEEF",
    };
    for (const std::string& name : foreign)
        ASSERT_TRUE(WriteFileAtomic(m_root + name, kOld).ok());
    ASSERT_TRUE(WriteFileAtomic(m_root + ours1, kNew).ok());
    ASSERT_TRUE(WriteFileAtomic(m_root + ours2, kNew).ok());
    // Only regular files are ours: a folder or a link of that name is not.
    const std::string folderNamedLikeOurs = ".photo.jpg.memoran-tmp-4711-00c0ffee";
    const std::string linkNamedLikeOurs = ".db.dat.memoran-tmp-4711-00c0ffee";
    ASSERT_EQ(::mkdir((m_root + folderNamedLikeOurs).c_str(), 0755), 0);
    ASSERT_EQ(::symlink("記念日マスタ.dat", (m_root + linkNamedLikeOurs).c_str()), 0);
    const std::string other = m_root + "DataCabinet/";
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    const std::string oursElsewhere = TemporaryFileName("記念日データ.dat");
    ASSERT_TRUE(WriteFileAtomic(other + oursElsewhere, kNew).ok());

    // Counts ours1 and ours2. The file of ours in DataCabinet stays, because subfolders are not
    // searched.
    EXPECT_EQ(RemoveStaleTemporaryFiles(m_root), 2u);

    std::set<std::string> expected(foreign.begin(), foreign.end());
    expected.insert({folderNamedLikeOurs, linkNamedLikeOurs, "DataCabinet"});
    EXPECT_EQ(Names(m_root), expected);
    EXPECT_EQ(Read(m_root + "記念日マスタ.dat"), kOld);
    EXPECT_EQ(Names(other), (std::set<std::string> {oursElsewhere}));

    EXPECT_EQ(RemoveStaleTemporaryFiles(other), 1u);
    EXPECT_EQ(EntryCount(other), 0u);
    // A folder that does not exist counts as nothing to remove.
    EXPECT_EQ(RemoveStaleTemporaryFiles(m_root + "missing/"), 0u);
}

// What a data file name may turn out to be besides a file, all made inside
// the test's folder.
enum class Odd { Fifo, Socket, LinkToFifo, LinkToSocket };

struct OddCase
{
    const char* name;
    Odd kind;
};

void PrintTo(const OddCase& c, std::ostream* os)
{
    *os << c.name;
}

// A failing ASSERT leaves only this helper and not the test that called it. For the link kinds the
// real object lies beside the link, under the same name with a suffix.
void MakeOdd(Odd kind, const std::string& path)
{
    switch (kind) {
    case Odd::Fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        break;
    case Odd::Socket:
        ASSERT_TRUE(test::MakeSocketFile(path));
        break;
    case Odd::LinkToFifo:
        ASSERT_EQ(::mkfifo((path + ".fifo").c_str(), 0644), 0);
        ASSERT_EQ(::symlink((path + ".fifo").c_str(), path.c_str()), 0);
        break;
    case Odd::LinkToSocket:
        ASSERT_TRUE(test::MakeSocketFile(path + ".socket"));
        ASSERT_EQ(::symlink((path + ".socket").c_str(), path.c_str()), 0);
        break;
    }
}

class ReadWholeFileOddTest : public TempFolderTest, public ::testing::WithParamInterface<OddCase>
{
};

// A FIFO would block the open for ever; neither is read.
TEST_P(ReadWholeFileOddTest, IsRefusedWithoutWaitingOrReading)
{
    const std::string path = m_root + "記念日データ.dat";
    MakeOdd(GetParam().kind, path);
    // Filled beforehand, so that the final check shows the buffer is emptied on failure and a
    // caller never takes old bytes for the file's content.
    std::string bytes = "left over";
    IoResult result = ReadWholeFile(path, &bytes);
    EXPECT_EQ(result.code, 75);
    EXPECT_NE(result.description.find("「記念日データ.dat」"), std::string::npos)
        << result.description;
    EXPECT_NE(result.description.find("通常のファイルではありません"), std::string::npos)
        << result.description;
    EXPECT_TRUE(bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadWholeFileOddTest,
    ::testing::Values(OddCase {"Fifo", Odd::Fifo}, OddCase {"Socket", Odd::Socket},
        OddCase {"LinkToFifo", Odd::LinkToFifo}, OddCase {"LinkToSocket", Odd::LinkToSocket}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicWriterTest, ReadWholeFileFollowsALinkToAFile)
{
    ASSERT_EQ(::mkdir((m_root + "synced").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileAtomic(m_root + "synced/記念日マスタ.dat", kOld).ok());
    ASSERT_EQ(::symlink("synced/記念日マスタ.dat", (m_root + "記念日マスタ.dat").c_str()), 0);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(m_root + "記念日マスタ.dat", &bytes).ok());
    EXPECT_EQ(bytes, kOld);

    ASSERT_EQ(::symlink("synced/missing.dat", (m_root + "dangling.dat").c_str()), 0);
    // A link whose target is gone reports the same code as a missing file.
    EXPECT_EQ(ReadWholeFile(m_root + "dangling.dat", &bytes).code, 53);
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

    // A folder opens but is no regular file, so it gets 75 as a FIFO does.
    EXPECT_EQ(ReadWholeFile(m_root, &bytes).code, 75);
}

// The buffer that is not zero-filled holds what the file holds, whatever its
// size; a file whose size fstat does not give (a /proc file) is read on in steps.
TEST_F(AtomicWriterTest, ReadWholeFileIntoBytesGivesTheFile)
{
    // Nothing, one byte, one byte past a 4096-byte page, and just over 3 MB, so that no size is a
    // convenient block multiple except the empty one.
    for (std::size_t size :
        {std::size_t(0), std::size_t(1), std::size_t(4097), std::size_t(3) * 1024 * 1024 + 3}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = char('a' + i * 7 % 26);
        ASSERT_TRUE(WriteFileAtomic(m_root + "db.dat", content).ok());
        FileBytes bytes;
        ASSERT_TRUE(ReadWholeFile(m_root + "db.dat", &bytes).ok());
        EXPECT_EQ(bytes.size(), size);
        EXPECT_TRUE(bytes.view() == content) << size << " bytes";
    }

    // The file reports size 0 although it has content, so a reader that trusts the size would
    // return nothing. The string version gives the text to compare with.
    std::string cmdline;
    ASSERT_TRUE(ReadWholeFile("/proc/self/cmdline", &cmdline).ok());
    FileBytes proc;
    ASSERT_TRUE(ReadWholeFile("/proc/self/cmdline", &proc).ok());
    EXPECT_FALSE(cmdline.empty());
    EXPECT_TRUE(proc.view() == cmdline);

    FileBytes failed;
    // Puts content into the buffer first; otherwise the checks for emptiness would pass without
    // any clearing.
    ASSERT_TRUE(ReadWholeFile("/proc/self/cmdline", &failed).ok());
    EXPECT_EQ(ReadWholeFile(m_root + "missing.dat", &failed).code, 53);
    EXPECT_TRUE(failed.empty());
    FailReadForTesting(EIO);
    EXPECT_EQ(ReadWholeFile(m_root + "db.dat", &failed).code, 57);
    EXPECT_TRUE(failed.empty());
}

// The pieces, every one full but the last, make the file; a file whose size
// fstat does not give is read to its end; a failure gives no piece.
TEST_F(AtomicWriterTest, ReadFileInPiecesGivesTheFileInFullPieces)
{
    constexpr std::size_t kPiece = 70 * 3;
    // With pieces of 210 bytes these give no piece, one short, one full, 210 + 1, three full and
    // one of 3, and for the last size 4993 full and one of 53.
    for (std::size_t size : {std::size_t(0), std::size_t(1), kPiece, kPiece + 1, 3 * kPiece + 3,
             std::size_t(1024) * 1024 + 7}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = char('a' + i * 7 % 26);
        ASSERT_TRUE(WriteFileAtomic(m_root + "db.dat", content).ok());
        std::vector<std::string> pieces;
        // A value none of the sizes has, so a size that was never set is noticed, even for the
        // empty file.
        std::uint64_t expected = 99;
        ASSERT_TRUE(ReadFileInPieces(
            m_root + "db.dat", kPiece, [&](std::string_view piece) { pieces.emplace_back(piece); },
            &expected)
                        .ok());
        EXPECT_EQ(expected, size);
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i + 1 < pieces.size()) {
                EXPECT_EQ(pieces[i].size(), kPiece) << size << " bytes, piece " << i;
            }
            // A file that ends exactly at a piece boundary must not be followed by an empty piece:
            // 210 bytes give one call.
            EXPECT_FALSE(pieces[i].empty());
            joined += pieces[i];
        }
        EXPECT_EQ(joined, content) << size << " bytes";
    }

    std::string whole, joined;
    ASSERT_TRUE(ReadWholeFile("/proc/self/cmdline", &whole).ok());
    ASSERT_TRUE(ReadFileInPieces("/proc/self/cmdline", 4, [&](std::string_view piece) {
        joined += piece;
    }).ok());
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(joined, whole);

    // One counter over all three failures; it must still be 0 at the end, so the callback never
    // sees data from a read that fails at the start.
    int taken = 0;
    auto take = [&](std::string_view) { ++taken; };
    EXPECT_EQ(ReadFileInPieces(m_root + "missing.dat", kPiece, take).code, 53);
    FailReadForTesting(EIO);
    EXPECT_EQ(ReadFileInPieces(m_root + "db.dat", kPiece, take).code, 57);
    ASSERT_EQ(::mkfifo((m_root + "fifo.dat").c_str(), 0644), 0);
    EXPECT_EQ(ReadFileInPieces(m_root + "fifo.dat", kPiece, take).code, 75);
    EXPECT_EQ(taken, 0);
}

TEST_F(AtomicWriterTest, ReadSmallFileRefusesMoreThanItsLimit)
{
    std::string bytes = "left over";
    ASSERT_TRUE(WriteFileAtomic(m_root + "small.txt", std::string(16, 'x')).ok());
    // The limit is inclusive: 16 bytes pass with 16 and are refused with 15.
    ASSERT_TRUE(ReadSmallFile(m_root + "small.txt", &bytes, 16).ok());
    EXPECT_EQ(bytes, std::string(16, 'x'));
    const IoResult over = ReadSmallFile(m_root + "small.txt", &bytes, 15);
    EXPECT_EQ(over.code, FileTooLarge(m_root + "small.txt", 15).code);
    EXPECT_NE(over.description.find("「small.txt」"), std::string::npos) << over.description;
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadSmallFile(m_root + "missing.txt", &bytes, 15).code, 53);
    // The default bound is 1 MB.
    ASSERT_TRUE(WriteFileAtomic(m_root + "big.txt", std::string(kSmallFileLimit + 1, 'x')).ok());
    // One byte over the default limit is refused, while ReadWholeFile takes the same file, so the
    // bound belongs to ReadSmallFile alone.
    EXPECT_FALSE(ReadSmallFile(m_root + "big.txt", &bytes).ok());
    EXPECT_TRUE(ReadWholeFile(m_root + "big.txt", &bytes).ok());
    EXPECT_EQ(bytes.size(), kSmallFileLimit + 1);
}

TEST_F(AtomicWriterTest, RemoveFile)
{
    ASSERT_TRUE(WriteFileAtomic(m_root + "記念日データ.dat", kOld).ok());
    EXPECT_TRUE(RemoveFile(m_root + "記念日データ.dat").ok());
    EXPECT_EQ(EntryCount(m_root), 0u);
    // Removing a file that is already gone is reported as missing and not as success.
    EXPECT_EQ(RemoveFile(m_root + "記念日データ.dat").code, 53);
}

} // namespace
} // namespace memoran
