#include "app/single_instance.h"
#include "app/single_instance_testing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace memoran {

namespace {

int g_lockFault = 0;

// flock, or the armed fault in its place.
int LockFolder(int fd)
{
    if (int error = std::exchange(g_lockFault, 0); error != 0) {
        errno = error;
        return -1;
    }
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

} // namespace

void FailInstanceLockForTesting(int error)
{
    g_lockFault = error;
}

SingleInstanceLock SingleInstanceLock::Acquire(
    const std::string& folder, InstanceLockResult* result)
{
    // O_CLOEXEC: a program we start (the desktop's viewer for a photo) must
    // not inherit the lock and keep it after we end.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *result = InstanceLockResult::Unavailable;
        return {};
    }
    int locked;
    do {
        locked = LockFolder(fd);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Only EWOULDBLOCK means a holder. The rest says nothing about other
        // instances: ENOLCK, or EBADF where NFS emulates flock with a lock
        // that needs write access.
        *result = errno == EWOULDBLOCK ? InstanceLockResult::OtherInstance
                                       : InstanceLockResult::Unavailable;
        ::close(fd);
        return {};
    }
    // Failure is fine: a read-only folder keeps the file, and nothing reads it.
    ::unlinkat(fd, kOldInstanceLockFileName, 0);
    *result = InstanceLockResult::Acquired;
    SingleInstanceLock lock;
    lock.m_fd = fd;
    return lock;
}

SingleInstanceLock::~SingleInstanceLock()
{
    Release();
}

SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void SingleInstanceLock::Release()
{
    if (m_fd < 0)
        return;
    // Unlocked before closing: a child forked but not yet exec'd shares the
    // descriptor, and closing ours alone would leave the lock with it.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace memoran
