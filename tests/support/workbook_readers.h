#pragma once

#include "support/run_program.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The tests that include this define MEMORAKU_SOURCE_DIR, where read_workbook.py lies.

namespace memoran::test {

using Sheet = std::vector<std::vector<std::string>>;

// What a reader should find: each sheet's name and its rows, every row as
// wide as the widest row of the table.
struct ExpectedSheet
{
    std::string name;
    Sheet rows;
};

inline std::string EscapeForListing(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The lines read_workbook.py prints for these sheets.
inline std::string XlrdListing(const std::vector<ExpectedSheet>& sheets)
{
    std::string out;
    for (const auto& sheet : sheets) {
        const std::size_t columns = sheet.rows.empty() ? 0 : sheet.rows[0].size();
        out += "sheet\t" + EscapeForListing(sheet.name) + "\t" + std::to_string(sheet.rows.size())
            + "\t" + std::to_string(columns) + "\n";
        for (const auto& row : sheet.rows) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c > 0)
                    out += '\t';
                out += EscapeForListing(row[c]);
            }
            out += "\n";
        }
    }
    return out;
}

// What xlrd reads from the workbook at `path`, as read_workbook.py prints it;
// false when the reader failed.
inline bool ReadWithXlrd(const std::string& path, std::string* listing)
{
    return RunProgram(
               {"/usr/bin/python3", MEMORAKU_SOURCE_DIR "/tests/export/read_workbook.py", path},
               listing)
        == 0;
}

// RFC 4180 fields as ssconvert writes them: quoted when they hold a comma,
// a quote or a line break.
inline Sheet ParseCsv(const std::string& text)
{
    Sheet rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every sheet of the workbook as ssconvert converts it to CSV, through files
// "sheet.<n>.csv" in `folder` (ending with "/"); false when it failed.
inline bool ReadWithSsconvert(
    const std::string& path, const std::string& folder, std::vector<Sheet>* sheets)
{
    sheets->clear();
    std::string ignored;
    if (RunProgram({"/usr/bin/ssconvert", "-S", "--export-type=Gnumeric_stf:stf_csv", path,
                       folder + "sheet.%n.csv"},
            &ignored)
        != 0)
        return false;
    for (int s = 0;; ++s) {
        std::ifstream in(folder + "sheet." + std::to_string(s) + ".csv", std::ios::binary);
        if (!in)
            return true;
        sheets->push_back(
            ParseCsv({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}));
    }
}

} // namespace memoran::test
