#include "export/workbook_writer.h"

#include "export/workbook_writer_testing.h"

#include "core/atomic_writer.h"
#include "core/paths.h"
#include "core/shared_library.h"

#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>

#include <sys/stat.h>
#include <unistd.h>

namespace memoran {
namespace {

// libgsf, with the many libraries it needs, is loaded at the first workbook
// rather than at every start. Its soname is the build's, beside the
// package's dependency on it.
constexpr char kGsfSoname[] = MEMORAKU_GSF_SONAME;

#define MEMORAN_GSF_FUNCTIONS(X)                                                                   \
    X(g_object_unref)                                                                              \
    X(gsf_outfile_msole_new)                                                                       \
    X(gsf_outfile_new_child)                                                                       \
    X(gsf_output_close)                                                                            \
    X(gsf_output_memory_get_bytes)                                                                 \
    X(gsf_output_memory_new)                                                                       \
    X(gsf_output_size)                                                                             \
    X(gsf_output_write)
MEMORAN_LIBRARY_FUNCTIONS(GsfFunctions, MEMORAN_GSF_FUNCTIONS)

LazyFunctions<GsfFunctions>& GsfLibrary()
{
    static LazyFunctions<GsfFunctions> library(kGsfSoname);
    return library;
}

// The container is built in memory: nothing reaches the disk until the
// atomic writer has the complete bytes.
struct ObjectRef
{
    ObjectRef(const GsfFunctions& gsf, gpointer object)
        : m_gsf(gsf)
        , m_object(object)
    {
    }
    ~ObjectRef()
    {
        if (m_object)
            m_gsf.g_object_unref(m_object);
    }
    ObjectRef(const ObjectRef&) = delete;
    ObjectRef& operator=(const ObjectRef&) = delete;
    const GsfFunctions& m_gsf;
    gpointer m_object;
};

// "Permission denied or in use": the error box's text for a file held open.
constexpr int kInUseCode = 70;

IoResult ContainerFailure()
{
    return IoResult::Failure(75, "ブックを作成できません。");
}

// The container for `stream`, in memory held by `sink`: `bytes` views it
// there, so that it is written out without another copy.
// The casts are plain C ones: GSF_OUTPUT() would check the type through
// GObject, which the program does not link.
IoResult ComposeContainer(
    const GsfFunctions& gsf, const std::string& stream, GsfOutput* sink, std::string_view* bytes)
{
    GsfOutfile* container = gsf.gsf_outfile_msole_new(sink);
    if (!container)
        return ContainerFailure();
    ObjectRef containerRef(gsf, container);
    GsfOutput* workbook = gsf.gsf_outfile_new_child(container, "Workbook", FALSE);
    if (!workbook)
        return ContainerFailure();
    ObjectRef workbookRef(gsf, workbook);
    const bool written = gsf.gsf_output_write(
        workbook, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
    const bool streamClosed = gsf.gsf_output_close(workbook);
    const bool containerClosed = gsf.gsf_output_close(reinterpret_cast<GsfOutput*>(container));
    if (!written || !streamClosed || !containerClosed)
        return ContainerFailure();

    const guint8* data = gsf.gsf_output_memory_get_bytes(reinterpret_cast<GsfOutputMemory*>(sink));
    const gsf_off_t size = gsf.gsf_output_size(sink);
    if (!data || size <= 0)
        return ContainerFailure();
    *bytes = std::string_view(reinterpret_cast<const char*>(data), std::size_t(size));
    return IoResult::Success();
}

// The stream of the cells, then its container, composed in memory that
// libgsf holds while `use` is given its bytes.
template<typename Use>
IoResult ComposeCells(const WorkbookCells& cells, std::string_view sheetName, Use use)
{
    IoResult loaded;
    const GsfFunctions* gsf = GsfLibrary().Get(&loaded);
    if (!gsf)
        return loaded;
    std::string stream;
    if (!ComposeWorkbookStream(cells, sheetName, &stream))
        return IoResult::Failure(75, "表がブックの限度を超えています。");
    GsfOutput* sink = gsf->gsf_output_memory_new();
    ObjectRef sinkRef(*gsf, sink);
    std::string_view bytes;
    if (IoResult composed = ComposeContainer(*gsf, stream, sink, &bytes); !composed.ok())
        return composed;
    return use(bytes);
}

} // namespace

IoResult ComposeWorkbook(const ExportTable& table, std::string_view sheetName, std::string* bytes)
{
    bytes->clear();
    return ComposeCells(CellsOfTable(table), sheetName, [bytes](std::string_view composed) {
        bytes->assign(composed);
        return IoResult::Success();
    });
}

IoResult CheckWorkbookReplaceable(const std::string& path)
{
    const PathParts parts = SplitPath(path);
    const std::string lockFile = parts.folder + ".~lock." + parts.fileName + "#";
    struct stat info
    {
    };
    // The lock of a crashed LibreOffice stays too; it asks the user about it
    // in the same way when the file is next opened.
    if (::lstat(lockFile.c_str(), &info) == 0)
        return IoResult::Failure(kInUseCode,
            "「" + parts.fileName
                + "」は表計算ソフトで開かれています。閉じてから実行してください。");
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && (::access(path.c_str(), W_OK) != 0
            || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return IoResult::Failure(kInUseCode, "「" + parts.fileName + "」は読み取り専用です。");
    return IoResult::Success();
}

IoResult SaveCellsAsWorkbook(
    const std::string& path, const WorkbookCells& cells, std::string_view sheetName)
{
    if (IoResult replaceable = CheckWorkbookReplaceable(path); !replaceable.ok())
        return replaceable;
    return ComposeCells(
        cells, sheetName, [&path](std::string_view bytes) { return WriteFileAtomic(path, bytes); });
}

void UseGsfLibraryForTesting(std::string soname)
{
    GsfLibrary().UseLibrary(soname.empty() ? std::string(kGsfSoname) : std::move(soname));
}

IoResult SaveTableAsWorkbook(
    const std::string& path, const ExportTable& table, std::string_view sheetName)
{
    return SaveCellsAsWorkbook(path, CellsOfTable(table), sheetName);
}

} // namespace memoran
