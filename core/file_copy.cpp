/*
 * Holds the whole source in memory before writing, so a failed read returns with the destination
 * untouched.
 */
#include "core/file_copy.h"

#include "core/atomic_writer.h"

namespace memoran {

IoResult CopyFileOver(const std::string& source, const std::string& destination)
{
    std::string bytes;
    if (IoResult read = ReadWholeFile(source, &bytes); !read.ok())
        return read;
    return WriteFileAtomic(destination, bytes);
}

} // namespace memoran
