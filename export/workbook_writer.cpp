#include "export/workbook_writer.h"

#include "core/atomic_writer.h"

#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>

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

IoResult SaveTableAsWorkbook(
    const std::string& path, const ExportTable& table, std::string_view sheetName)
{
    std::string bytes;
    if (IoResult composed = ComposeWorkbook(table, sheetName, &bytes); !composed.ok())
        return composed;
    return WriteFileAtomic(path, bytes);
}

} // namespace memoran
