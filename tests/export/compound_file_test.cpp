#include "export/compound_file.h"

#include "calc/list_rows.h"
#include "export/biff8_stream.h"
#include "export/list_export.h"
#include "export/workbook_writer.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace memoran {
namespace {

// The same stream in libgsf's compound file, which wrote every workbook
// before: the bytes to match.
std::string GsfContainer(const std::string& stream)
{
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* container = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(container, "Workbook", FALSE);
    EXPECT_TRUE(stream.empty()
        || gsf_output_write(child, stream.size(), reinterpret_cast<const guint8*>(stream.data())));
    EXPECT_TRUE(gsf_output_close(child));
    EXPECT_TRUE(gsf_output_close(GSF_OUTPUT(container)));
    const std::string bytes(
        reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink))),
        std::size_t(gsf_output_size(sink)));
    g_object_unref(child);
    g_object_unref(container);
    g_object_unref(sink);
    return bytes;
}

// Bytes that differ from sector to sector, so that a stream placed a
// sector off does not match.
std::string Stream(std::size_t size)
{
    std::string stream(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        stream[i] = char((i * 7 + i / 512 + 3) & 0xFF);
    return stream;
}

void ExpectSameAsGsf(const std::string& stream)
{
    std::string ours;
    ComposeCompoundFile("Workbook", stream, &ours);
    const std::string theirs = GsfContainer(stream);
    EXPECT_EQ(ours.size(), CompoundFileSize(stream.size()));
    ASSERT_EQ(ours.size(), theirs.size()) << "stream of " << stream.size() << " bytes";
    std::size_t differs = 0;
    while (differs < ours.size() && ours[differs] == theirs[differs])
        ++differs;
    EXPECT_EQ(differs, ours.size()) << "stream of " << stream.size() << " bytes: first byte "
                                    << "that differs at " << differs;
}

struct SizeCase
{
    const char* name;
    std::size_t size;
};

class CompoundFileSizes : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(CompoundFileSizes, AreTheBytesOfLibgsf)
{
    ExpectSameAsGsf(Stream(GetParam().size));
}

// Sector counts: a FAT sector maps 128 sectors, the header lists 109 FAT
// sectors, a DIFAT sector 127 more; the FAT maps the directory, itself and
// the DIFAT too.
constexpr std::size_t kFatSpan = 128 * 512;
INSTANTIATE_TEST_SUITE_P(Sizes, CompoundFileSizes,
    ::testing::Values(SizeCase {"Empty", 0}, SizeCase {"OneByte", 1},
        SizeCase {"OneMiniSector", 64}, SizeCase {"MiniSectorAndOne", 65},
        SizeCase {"OneSectorOfMiniSectors", 512}, SizeCase {"LongestMini", 4095},
        SizeCase {"ShortestOutsideTheMiniStream", 4096}, SizeCase {"PastTheCutoff", 4097},
        SizeCase {"SectorEdge", 8 * 512}, SizeCase {"SectorEdgeAndOne", 8 * 512 + 1},
        SizeCase {"OneFatSectorFull", 126 * 512}, SizeCase {"SecondFatSector", 126 * 512 + 1},
        SizeCase {"SecondFatSectorFull", 2 * kFatSpan - 3 * 512},
        SizeCase {"ThirdFatSector", 2 * kFatSpan - 3 * 512 + 1},
        SizeCase {"AllHeaderFatSectors", 109 * kFatSpan - 110 * 512},
        SizeCase {"FirstDifatSector", 109 * kFatSpan - 110 * 512 + 1},
        SizeCase {"FirstDifatSectorFull", 236 * kFatSpan - 238 * 512},
        SizeCase {"SecondDifatSector", 236 * kFatSpan - 238 * 512 + 1},
        SizeCase {"FortyMegabytes", 40'000'123}),
    [](const auto& info) { return std::string(info.param.name); });

// Every size of the first sectors and around the first FAT and DIFAT edges,
// where an off-by-one in the sector counts shows.
TEST(CompoundFile, SizesAroundTheEdgesAreTheBytesOfLibgsf)
{
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 5000; size += 13)
        sizes.push_back(size);
    for (std::size_t edge :
        {std::size_t(126 * 512), 109 * kFatSpan - 110 * 512, 236 * kFatSpan - 238 * 512})
        for (std::size_t size = edge - 3 * 512; size <= edge + 3 * 512; size += 256)
            for (std::size_t off : {0u, 1u})
                sizes.push_back(size + off);
    for (std::size_t size : sizes)
        ExpectSameAsGsf(Stream(size));
}

// The list export of many rows, as the workbook stream composes it.
TEST(CompoundFile, ListExportIsTheBytesOfLibgsf)
{
    OccasionTable occasions;
    char date[16];
    for (int i = 0; i < 138'344; ++i) {
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", 1950 + i % 100, 1 + i % 12, 1 + i % 28);
        occasions.Add(date, occasions.texts.Intern("家族" + std::to_string(i % 1000)),
            occasions.texts.Intern(i % 3 == 0 ? "誕生日" : "還暦"), std::to_string(i % 90), 7, 0);
    }
    occasions.SortByDate();
    ListRows list;
    list.Reset(&occasions);
    std::deque<std::string> kept;
    std::string stream;
    ASSERT_TRUE(ComposeWorkbookStream(ListExportCells(list, &kept), kListExportSheetName, &stream));
    ASSERT_GT(stream.size(), std::size_t(4'000'000));
    ExpectSameAsGsf(stream);
}

// The workbook as it is written, its stream composed in the container's own
// buffer, against libgsf's container of the same stream: an empty table,
// one cell, and a table that goes on to a second sheet.
TEST(CompoundFile, WorkbooksAreTheBytesOfLibgsf)
{
    ExportTable twoSheets {{"記念日", "氏名"}};
    for (int i = 0; i < 70'000; ++i)
        twoSheets.push_back({std::to_string(20000101 + i), "名前" + std::to_string(i % 5000)});
    for (const ExportTable& table : {ExportTable {}, ExportTable {{"x"}}, twoSheets}) {
        std::string stream, workbook;
        ASSERT_TRUE(ComposeWorkbookStream(table, "表示出力", &stream));
        ASSERT_TRUE(ComposeWorkbook(table, "表示出力", &workbook).ok());
        EXPECT_TRUE(workbook == GsfContainer(stream)) << table.size() << " rows";
    }
}

} // namespace
} // namespace memoran
