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

} // namespace

IoResult ComposeWorkbook(const ExportTable& table, std::string_view sheetName, std::string* bytes)
{
    bytes->clear();
    std::string stream;
    if (!ComposeWorkbookStream(table, sheetName, &stream))
        return IoResult::Failure(75, "表がブックの限度を超えています。");

    GsfOutput* sink = gsf_output_memory_new();
    ObjectRef sinkRef(sink);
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
    bytes->assign(reinterpret_cast<const char*>(data), std::size_t(size));
    return IoResult::Success();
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

IoResult SaveTableAsWorkbook(
    const std::string& path, const ExportTable& table, std::string_view sheetName)
{
    if (IoResult replaceable = CheckWorkbookReplaceable(path); !replaceable.ok())
        return replaceable;
    std::string bytes;
    if (IoResult composed = ComposeWorkbook(table, sheetName, &bytes); !composed.ok())
        return composed;
    return WriteFileAtomic(path, bytes);
}

} // namespace memoran
