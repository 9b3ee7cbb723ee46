#pragma once

#include <string>
#include <vector>

namespace memoran {

class Grid;

// The master has no record id (positions renumber on a delete and the
// 72-byte layout is fixed), so each registration's identity is kept beside
// it: a key, given when the registration is first seen and kept through
// edits. Calendar UIDs are made from it, so a renamed registration updates
// its events instead of making new ones.
//
// A first key is the registration's content (category, name, zero-padded
// base date and frequency, each followed by kKeyFieldSeparator), with "n"
// and the separator added for the n-th equal registration: the keys the
// calendar export has always made its UIDs from.
inline constexpr char kKeyFieldSeparator = '\x1f';

// The keys as they were saved with a master: by record, beside each
// registration's content at that time, and the hash of the master file.
struct SavedRegistrationKeys
{
    std::string masterHash; // ContentHash of the file's bytes
    struct Record
    {
        std::string key; // empty for a gap
        std::string content; // RegistrationContent
    };
    std::vector<Record> records; // records[n - 1] is record n
};

// The content part of a row's key; empty for a row without a category.
std::string RegistrationContent(const Grid& master, int row);

// First keys for every row (index = row; row 0 and rows without a category empty).
std::vector<std::string> ContentKeys(const Grid& master);

// The keys of `master`'s rows (index = row). When `saved` was written for
// this very master (`sameMaster`: the file's hash matches) its keys go by
// record; otherwise the master changed outside the program, and a row takes
// the key of a saved record with the same content, in order, or else a first
// key. Every key differs from every other.
std::vector<std::string> KeysForMaster(
    const Grid& master, const SavedRegistrationKeys& saved, bool sameMaster);

// The keys for saving the registration table: a row keeps the key of the
// record it was loaded from (its record column survives every edit of its
// fields; a deleted row is gone, a new row has none), a new row gets a first
// key unlike every kept one. `keysOfRecords[n - 1]` is the key of record n
// as loaded. Index = row = the record it is saved as.
std::vector<std::string> CarryKeys(
    const Grid& table, const std::vector<std::string>& keysOfRecords);

// The record list of SavedRegistrationKeys for `keys` (index = row) over `master`.
std::vector<SavedRegistrationKeys::Record> KeyRecords(
    const Grid& master, const std::vector<std::string>& keys);

} // namespace memoran
