#include "app/single_instance.h"
#include "app/single_instance_testing.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>

namespace memoran {
namespace {

using test::TempFolderTest;

using namespace std::string_literals;

// Exit codes of a child, away from 0 and 1 so that a crash cannot pass for one.
constexpr int kExitBase = 40;

// What a second start of the program would find: the lock tried from a
// separate process.
InstanceLockResult AcquireInAnotherProcess(const std::string& folder)
{
    pid_t child = ::fork();
    if (child == 0) {
        InstanceLockResult result;
        SingleInstanceLock lock = SingleInstanceLock::Acquire(folder, &result);
        ::_exit(kExitBase + static_cast<int>(result));
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_GE(WEXITSTATUS(status), kExitBase);
    return static_cast<InstanceLockResult>(WEXITSTATUS(status) - kExitBase);
}

// A running instance in a process of its own: it takes the lock, tells us
// what it got through a pipe, and waits until it is killed.
pid_t StartHolder(const std::string& folder, InstanceLockResult* result)
{
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        InstanceLockResult got;
        SingleInstanceLock lock = SingleInstanceLock::Acquire(folder, &got);
        char c = char(got);
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = -1;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    *result = InstanceLockResult(c);
    return child;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool Exists(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

using SingleInstanceTest = TempFolderTest;

TEST_F(SingleInstanceTest, SecondInstanceIsRefusedUntilTheFirstReleases)
{
    InstanceLockResult result;
    SingleInstanceLock lock = SingleInstanceLock::Acquire(m_root, &result);
    ASSERT_EQ(result, InstanceLockResult::Acquired);
    EXPECT_TRUE(lock.IsHeld());

    EXPECT_EQ(AcquireInAnotherProcess(m_root), InstanceLockResult::OtherInstance);
    SingleInstanceLock again = SingleInstanceLock::Acquire(m_root, &result);
    EXPECT_EQ(result, InstanceLockResult::OtherInstance);
    EXPECT_FALSE(again.IsHeld());
    // The same folder spelt without the trailing slash is the same folder.
    EXPECT_EQ(AcquireInAnotherProcess(m_root.substr(0, m_root.size() - 1)),
        InstanceLockResult::OtherInstance);

    lock.Release();
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(AcquireInAnotherProcess(m_root), InstanceLockResult::Acquired);
}

TEST_F(SingleInstanceTest, LeavesNothingInTheFolder)
{
    {
        InstanceLockResult result;
        SingleInstanceLock lock = SingleInstanceLock::Acquire(m_root, &result);
        ASSERT_EQ(result, InstanceLockResult::Acquired);
        EXPECT_EQ(EntryCount(m_root), 0u);
    }
    EXPECT_EQ(EntryCount(m_root), 0u);
    EXPECT_EQ(AcquireInAnotherProcess(m_root), InstanceLockResult::Acquired);
}

TEST_F(SingleInstanceTest, KilledHolderLeavesTheLockFree)
{
    InstanceLockResult holderResult;
    pid_t holder = StartHolder(m_root, &holderResult);
    ASSERT_EQ(holderResult, InstanceLockResult::Acquired);
    InstanceLockResult result;
    SingleInstanceLock blocked = SingleInstanceLock::Acquire(m_root, &result);
    EXPECT_EQ(result, InstanceLockResult::OtherInstance);

    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status));

    SingleInstanceLock lock = SingleInstanceLock::Acquire(m_root, &result);
    EXPECT_EQ(result, InstanceLockResult::Acquired);
    EXPECT_TRUE(lock.IsHeld());
}

// A holder that started a program (the desktop's photo viewer) and was then
// killed: the program, still running, must not have inherited the lock.
TEST_F(SingleInstanceTest, AProgramTheHolderStartedDoesNotKeepTheLock)
{
    struct Report
    {
        InstanceLockResult result;
        pid_t viewer;
    };
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(ready[0]);
        Report report {};
        SingleInstanceLock lock = SingleInstanceLock::Acquire(m_root, &report.result);
        // The pipe's write end closes at the viewer's exec: end of file then
        // says the viewer runs the program, with whatever it inherited.
        int execd[2];
        if (::pipe2(execd, O_CLOEXEC) != 0)
            ::_exit(1);
        report.viewer = ::fork();
        if (report.viewer == 0) {
            ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(execd[1]);
        char c;
        if (::read(execd[0], &c, 1) != 0
            || ::write(ready[1], &report, sizeof report) != ssize_t(sizeof report))
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    Report report {};
    const bool reported = ::read(ready[0], &report, sizeof report) == ssize_t(sizeof report);
    ::close(ready[0]);
    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(reported);
    ASSERT_GT(report.viewer, 0);
    struct EndViewer
    {
        pid_t pid;
        ~EndViewer() { ::kill(pid, SIGKILL); }
    } endViewer {report.viewer};
    ASSERT_EQ(report.result, InstanceLockResult::Acquired);
    ASSERT_EQ(::kill(report.viewer, 0), 0) << "the viewer should still run";

    InstanceLockResult result;
    SingleInstanceLock lock = SingleInstanceLock::Acquire(m_root, &result);
    EXPECT_EQ(result, InstanceLockResult::Acquired);
}

// Only a lock held elsewhere means another instance. A file system that
// cannot lock (ENOLCK; EBADF where NFS wants write access) tells nothing.
TEST_F(SingleInstanceTest, OnlyAHeldLockMeansAnotherInstance)
{
    const struct
    {
        int error;
        InstanceLockResult expected;
    } cases[] = {
        {EWOULDBLOCK, InstanceLockResult::OtherInstance},
        {ENOLCK, InstanceLockResult::Unavailable},
        {EBADF, InstanceLockResult::Unavailable},
        {EINVAL, InstanceLockResult::Unavailable},
    };
    for (const auto& c : cases) {
        FailInstanceLockForTesting(c.error);
        InstanceLockResult result;
        SingleInstanceLock lock = SingleInstanceLock::Acquire(m_root, &result);
        EXPECT_EQ(result, c.expected) << std::strerror(c.error);
        EXPECT_FALSE(lock.IsHeld());
    }
    InstanceLockResult result;
    SingleInstanceLock lock = SingleInstanceLock::Acquire(m_root, &result);
    EXPECT_EQ(result, InstanceLockResult::Acquired);
}

TEST_F(SingleInstanceTest, MovedLockStaysHeldUntilItsLastOwnerLetsGo)
{
    InstanceLockResult result;
    SingleInstanceLock kept;
    {
        SingleInstanceLock first = SingleInstanceLock::Acquire(m_root, &result);
        ASSERT_EQ(result, InstanceLockResult::Acquired);
        SingleInstanceLock second(std::move(first));
        EXPECT_FALSE(first.IsHeld());
        kept = std::move(second);
        EXPECT_FALSE(second.IsHeld());
    }
    EXPECT_TRUE(kept.IsHeld());
    EXPECT_EQ(AcquireInAnotherProcess(m_root), InstanceLockResult::OtherInstance);

    // Assigning over a held lock lets the old one go.
    kept = SingleInstanceLock();
    EXPECT_FALSE(kept.IsHeld());
    EXPECT_EQ(AcquireInAnotherProcess(m_root), InstanceLockResult::Acquired);
}

std::string HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// Whatever the old guard's file says, even that this host's live process
// holds it, it neither blocks the start nor stays.
TEST_F(SingleInstanceTest, OldLockFileIsRemovedAndDoesNotBlock)
{
    const std::string oldLock = m_root + kOldInstanceLockFileName;
    const std::string cases[] = {
        "",
        "\xff\xfe\0garbage\n"s,
        "4242\nmemoran\nfar-away-host\n",
        std::to_string(::getpid()) + "\nmemoran\n" + HostName() + "\n",
    };
    for (const std::string& content : cases) {
        WriteText(oldLock, content);
        WriteText(m_root + "memoran.lock.bak", content);
        InstanceLockResult result;
        SingleInstanceLock lock = SingleInstanceLock::Acquire(m_root, &result);
        EXPECT_EQ(result, InstanceLockResult::Acquired);
        EXPECT_FALSE(Exists(oldLock));
        EXPECT_TRUE(Exists(m_root + "memoran.lock.bak"));
        EXPECT_EQ(AcquireInAnotherProcess(m_root), InstanceLockResult::OtherInstance);
    }
}

// The lock needs no write permission, so a program folder the user cannot
// write to is guarded too. Root opens it either way; the check holds for both.
TEST_F(SingleInstanceTest, ReadOnlyFolderIsGuarded)
{
    const std::string folder = m_root + "program/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteText(folder + kOldInstanceLockFileName, "4242\nmemoran\nfar-away-host\n");
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    struct RestoreMode
    {
        std::string path;
        ~RestoreMode() { ::chmod(path.c_str(), 0755); }
    } restore {folder};

    InstanceLockResult result;
    SingleInstanceLock lock = SingleInstanceLock::Acquire(folder, &result);
    EXPECT_EQ(result, InstanceLockResult::Acquired);
    EXPECT_EQ(AcquireInAnotherProcess(folder), InstanceLockResult::OtherInstance);
    lock.Release();
    EXPECT_EQ(AcquireInAnotherProcess(folder), InstanceLockResult::Acquired);
}

TEST_F(SingleInstanceTest, FolderThatCannotBeOpenedTellsNothing)
{
    WriteText(m_root + "file", "x");
    for (const std::string& folder : {m_root + "missing/", m_root + "file"}) {
        InstanceLockResult result;
        SingleInstanceLock lock = SingleInstanceLock::Acquire(folder, &result);
        EXPECT_EQ(result, InstanceLockResult::Unavailable) << folder;
        EXPECT_FALSE(lock.IsHeld());
    }
}

} // namespace
} // namespace memoran
