/*
 * Wraps one stream in a compound file container: a header, then the stream's sectors, a mini FAT
 * for a short stream, one directory sector, the FAT and any DIFAT sectors. LayoutFor() works out
 * the position of every part from the stream size alone, and both the size calculation and the
 * writer use it, so they agree. The stream already sits in its final place behind the lead bytes,
 * so completing the file only fills the header and appends the tables. Sector ids count from the
 * end of the header: sector n starts at byte (n + 1) * kSector.
 */
#include "export/compound_file.h"

#include <cstdint>
#include <cstring>

namespace memoran {
namespace {

constexpr std::size_t kSector = kCompoundFileLead;
constexpr std::size_t kMiniSector = 64;
// Streams shorter than this live in the mini stream.
constexpr std::size_t kMiniCutoff = 4096;
constexpr std::size_t kIdsPerSector = kSector / 4;
constexpr std::size_t kHeaderFatIds = 109;
constexpr std::size_t kDirEntry = 128;

constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

std::size_t CeilDiv(std::size_t a, std::size_t b)
{
    return (a + b - 1) / b;
}

// Where everything goes for a stream of a given size.
struct Layout
{
    bool mini = false;
    std::size_t miniSectors = 0; // of the stream in the mini stream
    std::size_t dataSectors = 0; // the stream, or the mini stream holding it
    std::size_t miniFatSectors = 0;
    std::size_t directoryAt = 0;
    std::size_t fatSectors = 0;
    std::size_t difatSectors = 0;
    // The header is not a sector and is left out of this count; CompoundFileSize() adds it.
    std::size_t Sectors() const { return directoryAt + 1 + fatSectors + difatSectors; }
};

std::size_t DifatSectorsFor(std::size_t fatSectors)
{
    // The last id of each DIFAT sector links to the next one, leaving 127 for FAT sectors: 110 to
    // 236 FAT sectors need one, 237 need two.
    return fatSectors > kHeaderFatIds ? CeilDiv(fatSectors - kHeaderFatIds, kIdsPerSector - 1) : 0;
}

Layout LayoutFor(std::size_t streamSize)
{
    Layout l;
    // An empty stream takes no sectors at all, and one of exactly 4096 bytes already uses ordinary
    // sectors.
    l.mini = streamSize > 0 && streamSize < kMiniCutoff;
    if (l.mini) {
        l.miniSectors = CeilDiv(streamSize, kMiniSector);
        l.dataSectors = CeilDiv(l.miniSectors * kMiniSector, kSector);
        l.miniFatSectors = CeilDiv(l.miniSectors, kIdsPerSector);
    } else {
        l.dataSectors = CeilDiv(streamSize, kSector);
    }
    l.directoryAt = l.dataSectors + l.miniFatSectors;
    // The FAT maps itself and the DIFAT too: the fewest sectors that do.
    l.fatSectors = 1;
    // Each added FAT sector needs an entry itself, so the count is raised until it covers the
    // total. With 126 data sectors, 126 + 1 + 1 = 128 entries just fit one FAT sector; with 127 it
    // takes two.
    while (l.fatSectors * kIdsPerSector
        < l.directoryAt + 1 + l.fatSectors + DifatSectorsFor(l.fatSectors))
        ++l.fatSectors;
    l.difatSectors = DifatSectorsFor(l.fatSectors);
    return l;
}

void Put16(char* at, std::uint16_t v)
{
    at[0] = char(v & 0xFF);
    at[1] = char(v >> 8);
}

void Put32(char* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((v >> (8 * i)) & 0xFF);
}

// Sector ids from `at` on: a chain over `count` sectors starting at `first`.
char* PutChain(char* at, std::size_t first, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, at += 4)
        Put32(at, i + 1 < count ? std::uint32_t(first + i + 1) : kEndOfChain);
    return at;
}

char* PutRepeated(char* at, std::size_t count, std::uint32_t id)
{
    for (std::size_t i = 0; i < count; ++i, at += 4)
        Put32(at, id);
    return at;
}

// Relies on the entry being zeroed beforehand, as unwritten fields and the name's terminator are
// left alone. Each name byte becomes one 16-bit unit, so the name must be ASCII, and at most 31
// characters to fit its 64 bytes with the terminator. The stored length is in bytes and counts
// that terminator: 8 characters give 18.
void PutDirectoryEntry(char* at, std::string_view name, std::uint8_t type, std::uint32_t child,
    std::uint32_t start, std::uint32_t size)
{
    for (std::size_t i = 0; i < name.size(); ++i)
        Put16(at + 2 * i, std::uint8_t(name[i]));
    Put16(at + 64, std::uint16_t((name.size() + 1) * 2));
    at[66] = char(type);
    at[67] = 1; // black
    Put32(at + 68, kNoEntry); // left sibling
    Put32(at + 72, kNoEntry); // right sibling
    Put32(at + 76, child);
    Put32(at + 116, start);
    Put32(at + 120, size);
}

} // namespace

std::size_t CompoundFileSize(std::size_t streamSize)
{
    return kSector + LayoutFor(streamSize).Sectors() * kSector;
}

void ComposeCompoundFile(std::string_view name, std::string_view stream, std::string* out)
{
    out->clear();
    // Reserving the final size keeps the later resize from copying the stream again.
    out->reserve(CompoundFileSize(stream.size()));
    out->resize(kCompoundFileLead);
    out->append(stream);
    CompleteCompoundFile(name, out);
}

void CompleteCompoundFile(std::string_view name, std::string* file)
{
    // The file must already hold the lead bytes, or this subtraction wraps around.
    const std::size_t streamSize = file->size() - kCompoundFileLead;
    const Layout l = LayoutFor(streamSize);
    const std::size_t fatAt = l.directoryAt + 1;
    const std::size_t difatAt = fatAt + l.fatSectors;
    // Zeros, the padding of every part, come with the size.
    std::memset(file->data(), 0, kCompoundFileLead);
    file->resize(kSector + l.Sectors() * kSector);
    // Taken only after the resize, which may move the buffer.
    char* header = file->data();
    std::memcpy(header, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    Put16(header + 0x18, 0x003E); // minor version
    Put16(header + 0x1A, 3); // major version
    Put16(header + 0x1C, 0xFFFE); // little-endian
    Put16(header + 0x1E, 9); // 512-byte sectors
    Put16(header + 0x20, 6); // 64-byte mini sectors
    Put32(header + 0x2C, std::uint32_t(l.fatSectors));
    Put32(header + 0x30, std::uint32_t(l.directoryAt));
    Put32(header + 0x38, kMiniCutoff);
    Put32(header + 0x3C, l.mini ? std::uint32_t(l.dataSectors) : kEndOfChain);
    Put32(header + 0x40, std::uint32_t(l.miniFatSectors));
    Put32(header + 0x44, l.difatSectors > 0 ? std::uint32_t(difatAt) : kEndOfChain);
    Put32(header + 0x48, std::uint32_t(l.difatSectors));
    char* headerFat = header + 0x4C;
    for (std::size_t i = 0; i < kHeaderFatIds; ++i, headerFat += 4)
        Put32(headerFat, i < l.fatSectors ? std::uint32_t(fatAt + i) : kFreeSector);

    char* sectors = header + kSector;

    if (l.mini) {
        char* miniFat = sectors + l.dataSectors * kSector;
        // A 100-byte stream takes two mini sectors: the ids are 1, end of chain, then 126 free
        // ones.
        PutRepeated(PutChain(miniFat, 0, l.miniSectors),
            l.miniFatSectors * kIdsPerSector - l.miniSectors, kFreeSector);
    }

    char* directory = sectors + l.directoryAt * kSector;
    // For a short stream the root entry owns the mini stream, and the stream's own start of 0
    // below then counts mini sectors.
    const std::uint32_t rootStart = l.mini ? 0 : kEndOfChain;
    const auto rootSize = std::uint32_t(l.mini ? l.miniSectors * kMiniSector : 0);
    PutDirectoryEntry(directory, "Root Entry", 5, 1, rootStart, rootSize);
    PutDirectoryEntry(directory + kDirEntry, name, 2, kNoEntry, streamSize == 0 ? kEndOfChain : 0,
        std::uint32_t(streamSize));

    char* fat = sectors + fatAt * kSector;
    // Entry n describes sector n, so these calls must follow the order of the parts in Layout; an
    // empty part writes nothing.
    char* at = PutChain(fat, 0, l.dataSectors);
    at = PutChain(at, l.dataSectors, l.miniFatSectors);
    at = PutChain(at, l.directoryAt, 1);
    at = PutRepeated(at, l.fatSectors, kFatSector);
    at = PutRepeated(at, l.difatSectors, kDifatSector);
    PutRepeated(at, l.fatSectors * kIdsPerSector - l.Sectors(), kFreeSector);

    // The FAT sectors past the header's 109, 127 to a DIFAT sector, each
    // ending with the next one's id.
    for (std::size_t d = 0; d < l.difatSectors; ++d) {
        char* difat = sectors + (difatAt + d) * kSector;
        for (std::size_t i = 0; i < kIdsPerSector - 1; ++i) {
            const std::size_t fatIndex = kHeaderFatIds + d * (kIdsPerSector - 1) + i;
            Put32(difat + 4 * i,
                fatIndex < l.fatSectors ? std::uint32_t(fatAt + fatIndex) : kFreeSector);
        }
        Put32(difat + kSector - 4,
            d + 1 < l.difatSectors ? std::uint32_t(difatAt + d + 1) : kEndOfChain);
    }
}

} // namespace memoran
