#pragma once

#include <string>

namespace memoran {

// The outcome of an operation on an outside resource, numbered the way the
// error box reports it: 0 success, 53 file not found, 70 permission denied or
// file in use, 75 path or file access error, 76 folder not found, 68 device not
// available; other failures carry a code of their own and their description.
struct IoResult
{
    int code = 0;
    std::string description;

    bool ok() const { return code == 0; }
    static IoResult Success() { return {}; }
    static IoResult Failure(int code, std::string description)
    {
        return {code, std::move(description)};
    }
};

// The one mapping from errno to the codes and descriptions above:
//   ENOENT                                        53 file not found
//   EACCES EPERM EBUSY ETXTBSY EROFS              70 permission denied / in use
//   ENOTDIR ENAMETOOLONG ELOOP EISDIR EINVAL
//   EBADF EFAULT                                  75 path or file access error
//   ENODEV ENXIO ENOMEDIUM                        68 device not available
//   EIO                                           57 device I/O error
//   EEXIST                                        58 file already exists
//   ENOSPC EDQUOT EFBIG                           61 disk full
//   EMFILE ENFILE                                 67 too many files
//   EXDEV                                         74 rename across devices
//   0 (nothing set)                               57, so a failure never reads as success
//   any other errno                               1000 + errno
// Descriptions are Japanese and never depend on the machine's locale.
IoResult IoResultFromErrno(int err);

// For creating a new file in a folder: ENOENT can then only mean that the
// folder is missing (76); everything else as IoResultFromErrno.
IoResult IoResultFromCreateErrno(int err);

} // namespace memoran
