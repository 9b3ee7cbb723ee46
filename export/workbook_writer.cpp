#include "export/workbook_writer.h"

#include "core/atomic_writer.h"
#include "core/paths.h"

#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>

#include <sys/stat.h>
#include <unistd.h>

namespace memoran {
namespace {

// The container is built in memory: nothing reaches the disk until the
// atomic writer has the complete bytes.
struct ObjectRef
{
    explicit ObjectRef(gpointer object)
        : m_object(object)
    {
    }
    ~ObjectRef()
    {
        if (m_object)
            g_object_unref(m_object);
    }
    ObjectRef(const ObjectRef&) = delete;
    ObjectRef& operator=(const ObjectRef&) = delete;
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
IoResult ComposeContainer(const std::string& stream, GsfOutput* sink, std::string_view* bytes)
{
    GsfOutfile* container = gsf_outfile_msole_new(sink);
    if (!container)
        return ContainerFailure();
    ObjectRef containerRef(container);
    GsfOutput* workbook = gsf_outfile_new_child(container, "Workbook", FALSE);
    if (!workbook)
        return ContainerFailure();
    ObjectRef workbookRef(workbook);
    const bool written
        = gsf_output_write(workbook, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
    const bool streamClosed = gsf_output_close(workbook);
    const bool containerClosed = gsf_output_close(GSF_OUTPUT(container));
    if (!written || !streamClosed || !containerClosed)
        return ContainerFailure();

    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    const gsf_off_t size = gsf_output_size(sink);
    if (!data || size <= 0)
        return ContainerFailure();
    *bytes = std::string_view(reinterpret_cast<const char*>(data), std::size_t(size));
    return IoResult::Success();
}

// The stream of the cells, then its container; `sink` holds the bytes.
IoResult ComposeCells(const WorkbookCells& cells, std::string_view sheetName, GsfOutput* sink,
    std::string_view* bytes)
{
    std::string stream;
    if (!ComposeWorkbookStream(cells, sheetName, &stream))
        return IoResult::Failure(75, "表がブックの限度を超えています。");
    return ComposeContainer(stream, sink, bytes);
}

} // namespace

IoResult ComposeWorkbook(const ExportTable& table, std::string_view sheetName, std::string* bytes)
{
    bytes->clear();
    GsfOutput* sink = gsf_output_memory_new();
    ObjectRef sinkRef(sink);
    std::string_view composed;
    IoResult result = ComposeCells(CellsOfTable(table), sheetName, sink, &composed);
    if (result.ok())
        bytes->assign(composed);
    return result;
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
    GsfOutput* sink = gsf_output_memory_new();
    ObjectRef sinkRef(sink);
    std::string_view bytes;
    if (IoResult composed = ComposeCells(cells, sheetName, sink, &bytes); !composed.ok())
        return composed;
    return WriteFileAtomic(path, bytes);
}

IoResult SaveTableAsWorkbook(
    const std::string& path, const ExportTable& table, std::string_view sheetName)
{
    return SaveCellsAsWorkbook(path, CellsOfTable(table), sheetName);
}

} // namespace memoran
