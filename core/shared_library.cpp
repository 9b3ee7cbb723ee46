#include "core/shared_library.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace memoran {

namespace {

// The classic "error in loading DLL".
constexpr int kLibraryNotLoaded = 48;

} // namespace

IoResult SharedLibrary::Open(const std::string& soname)
{
    m_soname = soname;
    m_handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        return IoResult::Failure(kLibraryNotLoaded, "「" + soname + "」を読み込めません。");
    return IoResult::Success();
}

IoResult SharedLibrary::OpenImage(const std::string& name, std::string_view image)
{
    m_soname = name;
    const IoResult failure
        = IoResult::Failure(kLibraryNotLoaded, "「" + name + "」を読み込めません。");
    const int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (fd < 0)
        return failure;
    std::size_t written = 0;
    while (written < image.size()) {
        const ssize_t n = ::write(fd, image.data() + written, image.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return failure;
        }
        written += std::size_t(n);
    }
    // The loader knows a library by the name it was opened by, and would
    // take a later one of the same name for it: the descriptor stays open
    // for the life of the process, so that its number is not given again.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        ::close(fd);
        return failure;
    }
    return IoResult::Success();
}

void* SharedLibrary::Find(const char* name) const
{
    return m_handle == nullptr ? nullptr : ::dlsym(m_handle, name);
}

IoResult MissingFunction(const SharedLibrary& library, const char* name)
{
    return IoResult::Failure(kLibraryNotLoaded,
        "「" + library.soname() + "」に " + std::string(name) + " がありません。");
}

} // namespace memoran
