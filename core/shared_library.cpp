/*
 * Opens a library at run time and looks up its functions, reporting failures as results that name
 * the library.
 */
#include "core/shared_library.h"

#include <dlfcn.h>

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

void* SharedLibrary::Find(const char* name) const
{
    // Without the null check, glibc's dlsym would take the handle as RTLD_DEFAULT and search the
    // symbols already loaded.
    return m_handle == nullptr ? nullptr : ::dlsym(m_handle, name);
}

IoResult MissingFunction(const SharedLibrary& library, const char* name)
{
    return IoResult::Failure(kLibraryNotLoaded,
        "「" + library.soname() + "」に " + std::string(name) + " がありません。");
}

} // namespace memoran
