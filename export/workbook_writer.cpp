#include "export/workbook_writer.h"

#include "core/atomic_writer.h"
#include "core/paths.h"
#include "export/compound_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace memoran {
namespace {

// "Permission denied or in use": the error box's text for a file held open.
constexpr int kInUseCode = 70;

// The stream of the cells, then its container, composed in memory while
// `use` is given its bytes: nothing reaches the disk until the atomic writer
// has them complete.
template<typename Use>
IoResult ComposeCells(const WorkbookCells& cells, std::string_view sheetName, Use use)
{
    // The stream is composed where the container holds it, with room for
    // the directory and the FAT after it: 4 bytes per 512-byte sector of
    // the cells' records (14 bytes each), doubled for the texts' share.
    std::string container;
    const std::size_t spare = 4 * kCompoundFileLead + cells.references * std::size_t(14) / 64;
    if (!ComposeWorkbookStreamAfter(cells, sheetName, kCompoundFileLead, spare, &container))
        return IoResult::Failure(75, "表がブックの限度を超えています。");
    CompleteCompoundFile("Workbook", &container);
    return use(std::string_view(container));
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

IoResult SaveTableAsWorkbook(
    const std::string& path, const ExportTable& table, std::string_view sheetName)
{
    return SaveCellsAsWorkbook(path, CellsOfTable(table), sheetName);
}

} // namespace memoran
