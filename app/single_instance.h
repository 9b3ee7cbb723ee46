#pragma once

#include <string>

namespace memoran {

// The lock file of the guard before this one (QLockFile). Its content could
// outlive its owner and lock the user out, so it is removed when seen.
inline constexpr char kOldInstanceLockFileName[] = "memoran.lock";

enum class InstanceLockResult {
    Acquired, // no other instance runs on this program folder
    OtherInstance, // another process holds the program folder
    Unavailable, // the folder could not be opened or locked: nothing is known
};

// One instance per program folder: an exclusive flock on the folder itself,
// opened read-only, held for the whole run. It needs no write permission and
// leaves no file behind, and the kernel drops it when the holder ends,
// however it ends (a crash, SIGKILL, a power cut).
class SingleInstanceLock
{
public:
    // Tries once, without waiting, and says in `result` what it found; the
    // returned lock is held exactly when that is Acquired. A program folder
    // that does not exist yet is Unavailable: create it and try again. Once
    // the lock is held, an old lock file in the folder is removed.
    static SingleInstanceLock Acquire(const std::string& folder, InstanceLockResult* result);

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    bool IsHeld() const { return m_fd >= 0; }
    void Release();

private:
    int m_fd = -1;
};

} // namespace memoran
