#pragma once

#include "core/file_error.h"

#include <mutex>
#include <string>
#include <utility>

namespace memoran {

// A library that a feature opens when it is first used, rather than one the
// loader maps at every start: each library linked to the executable costs
// the start its loading, and every symbol lookup after it walks a longer
// search list. Opened by soname with RTLD_NOW | RTLD_LOCAL: a missing
// function shows when the library is opened, not halfway through a write,
// and its symbols stay out of the search list of everything loaded later.
// Never closed: the GLib libraries register types that cannot be
// unregistered.
class SharedLibrary
{
public:
    // Opens `soname` (a library and the ones it needs); a failure (code 48,
    // the library cannot be loaded) naming it otherwise.
    IoResult Open(const std::string& soname);

    // Sets `*function` to the function `name` of the opened library or of a
    // library it needs; false if there is none.
    template<typename Function> bool Resolve(const char* name, Function* function) const
    {
        void* address = Find(name);
        *function = reinterpret_cast<Function>(address);
        return address != nullptr;
    }

    const std::string& soname() const { return m_soname; }

private:
    void* Find(const char* name) const;

    std::string m_soname;
    void* m_handle = nullptr;
};

// The failure of a library opened without the function `name`.
IoResult MissingFunction(const SharedLibrary& library, const char* name);

// The functions of one library in a typed table (MEMORAN_LIBRARY_FUNCTIONS
// below), loaded at the first Get and kept for the life of the process.
template<typename Functions> class LazyFunctions
{
public:
    explicit LazyFunctions(std::string soname)
        : m_soname(std::move(soname))
    {
    }

    // The table, or nullptr and the reason in `failure`. A failure is
    // remembered: the loader would give the same answer again.
    const Functions* Get(IoResult* failure)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_tried) {
            m_tried = true;
            SharedLibrary library;
            m_result = library.Open(m_soname);
            if (m_result.ok())
                m_result = Functions::Bind(library, &m_functions);
        }
        *failure = m_result;
        return m_result.ok() ? &m_functions : nullptr;
    }

    // The next Get loads `soname` instead (tests give one that is missing).
    void UseLibrary(std::string soname)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_soname = std::move(soname);
        m_tried = false;
    }

private:
    std::mutex m_mutex;
    std::string m_soname;
    bool m_tried = false;
    IoResult m_result;
    Functions m_functions {};
};

} // namespace memoran

// A table of a library's functions is listed once, as LIST(X) with X(name)
// per function; MEMORAN_LIBRARY_FUNCTIONS(Table, LIST) declares the struct
// `Table` with a member `name` for each, typed by the library's own header,
// and its Bind, which resolves them all from an opened library or returns
// the failure of the first one missing.
#define MEMORAN_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define MEMORAN_LIBRARY_RESOLVE(name)                                                              \
    if (!library.Resolve(#name, &functions->name))                                                 \
        return memoran::MissingFunction(library, #name);
#define MEMORAN_LIBRARY_FUNCTIONS(Table, LIST)                                                     \
    struct Table                                                                                   \
    {                                                                                              \
        LIST(MEMORAN_LIBRARY_MEMBER)                                                               \
        static memoran::IoResult Bind(const memoran::SharedLibrary& library, Table* functions)     \
        {                                                                                          \
            LIST(MEMORAN_LIBRARY_RESOLVE)                                                          \
            return memoran::IoResult::Success();                                                   \
        }                                                                                          \
    };
