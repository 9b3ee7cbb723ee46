#pragma once

#include "core/file_error.h"
#include "core/file_identity.h"
#include "store/master_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// A row of the MasterTable that differs from the master on disk: typed in
// since the last save, or a saved row changed (or emptied) since.
struct UnsavedRow
{
    int row = 0; // where it stands in the table
    int recordNumber = 0; // the record it was loaded or saved as; 0 for a new row
    MasterRowTexts texts;

    bool operator==(const UnsavedRow&) const = default;
};

// The unsaved rows of the table against the bytes it last matched, in row order.
std::vector<UnsavedRow> UnsavedRows(const MasterData& master);

// True when the row holds nothing a save could write: no text and no icon.
bool IsEmptyRow(const MasterRowTexts& texts);

// Puts the rows that hold something below the last used row of the table,
// as new rows without a record number, and keeps five blank rows after
// them; returns the rows they went to.
std::vector<int> AppendUnsavedRows(const std::vector<UnsavedRow>& rows, MasterData* master);

// Puts each row back where it stood, over what the table holds there, for a
// table loaded from the same master version they were typed over; returns
// the rows written.
std::vector<int> PutBackUnsavedRows(const std::vector<UnsavedRow>& rows, MasterData* master);

// What is kept of unsaved typing in the state folder: the rows and the
// master version they were typed over.
struct UnsavedSnapshot
{
    FileIdentity master; // only `exists`, `size` and `hash` are kept
    std::vector<UnsavedRow> rows;
};

inline constexpr char kUnsavedRowsFileName[] = "unsaved-rows.txt";
// The file is small (a few hundred bytes a row); a larger one is not ours.
inline constexpr std::size_t kUnsavedRowsFileMax = 16u << 20;

std::string UnsavedRowsFilePath(const std::string& stateFolder);

// UTF-8 text: a header line, the master line, one line per row of tab-separated
// fields, a backslash escaping tab, line ends and itself.
std::string ComposeUnsavedRows(const UnsavedSnapshot& snapshot);
// False for a text that is not exactly such a file (cut short, another
// format); `snapshot` is then empty.
bool ParseUnsavedRows(std::string_view text, UnsavedSnapshot* snapshot);

// Written through the atomic writer, creating the state folder (mode 0700).
IoResult WriteUnsavedRows(const std::string& stateFolder, const UnsavedSnapshot& snapshot);
// `found` is false when there is no file; a file that cannot be read or
// parsed is a failure and leaves `snapshot` empty.
IoResult ReadUnsavedRows(const std::string& stateFolder, UnsavedSnapshot* snapshot, bool* found);
// A file that is not there is no failure.
IoResult RemoveUnsavedRows(const std::string& stateFolder);

} // namespace memoran
