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
    static IoResult Failure(int code, std::string description) { return {code, std::move(description)}; }
};

// The one mapping from errno to the codes and descriptions above.
IoResult IoResultFromErrno(int err);

} // namespace memoran
