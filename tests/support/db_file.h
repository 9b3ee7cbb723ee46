#pragma once

#include "store/anniversary_db.h"
#include "store/cp932.h"
#include "store/record_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace memoran::test {

// One record of a hand-made database file; the icon is 1 and the sequence
// the record's position.
struct DbFileEntry
{
    std::string date;
    std::string name;
    std::string label;
    std::string elapsed = "10";
};

// The bytes of a database file holding `entries` in this order.
inline std::string DbFileBytes(const std::vector<DbFileEntry>& entries)
{
    std::string bytes;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string record(kDbRecordSize, ' ');
        EncodeField(entries[i].date, record.data(), 12);
        EncodeField(entries[i].name, record.data() + 12, 20);
        EncodeField(entries[i].label, record.data() + 32, 20);
        EncodeField(entries[i].elapsed, record.data() + 52, 12);
        PutInt16(record.data() + 64, 1);
        PutInt32(record.data() + 66, std::int32_t(i));
        bytes += record;
    }
    return bytes;
}

} // namespace memoran::test
