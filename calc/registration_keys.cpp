/*
 * Gives each registration row a text key and carries that key across loading, editing and saving.
 * KeysForMaster recovers keys from the saved records, CarryKeys follows rows through an edited
 * table by their record column, and KeyRecords turns row-indexed keys back into the list to save.
 * Both recovering functions settle the kept keys first, noting them in a `used` set, and only then
 * let GiveFirstKeys fill the rest. In the other order a new row could take a key that a later row
 * still holds.
 */
#include "calc/registration_keys.h"

#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/grid.h"
#include "core/number_format.h"

#include <map>
#include <string_view>
#include <unordered_set>

namespace memoran {

namespace {

std::string PaddedDate(std::string_view text)
{
    return IsPaddedDateText(text) ? std::string(text) : NormalizeDateText(text);
}

bool HasCategory(const Grid& master, int row)
{
    return !master.Text(row, kMasterColCategory).empty();
}

// Hands out first keys that no key in `used` has yet.
class FirstKeys
{
public:
    explicit FirstKeys(std::unordered_set<std::string>* used)
        : m_used(*used)
    {
    }

    // Tries the bare content first, then adds "1", "2" and so on, each closed by the separator. If
    // a kept key already equals the bare content, the first new row with that content gets the
    // "1".
    std::string For(const std::string& content)
    {
        int& nth = m_seen[content];
        for (;;) {
            std::string key = content;
            if (nth > 0)
                key += std::to_string(nth) + kKeyFieldSeparator;
            // Counted up before the insert is tried, so a key found taken is not tried again and
            // the loop moves on.
            ++nth;
            if (m_used.insert(key).second)
                return key;
        }
    }

private:
    // Refers to the caller's set, which must outlive this object and receives each key handed out.
    std::unordered_set<std::string>& m_used;
    std::map<std::string, int> m_seen;
};

// Rows that have no key yet get first keys, unlike every key in `used`.
void GiveFirstKeys(
    const Grid& master, std::unordered_set<std::string>* used, std::vector<std::string>* keys)
{
    FirstKeys first(used);
    for (int r = 1; r < master.Rows(); ++r) {
        if (HasCategory(master, r) && (*keys)[std::size_t(r)].empty())
            (*keys)[std::size_t(r)] = first.For(RegistrationContent(master, r));
    }
}

// Returns 0 for a cell that holds no number or one below 1; records count from 1, so 0 can mean
// "none".
int RecordOf(const Grid& table, int row)
{
    double number = 0;
    if (!ParseNumber(table.Text(row, kMasterColRecord), &number) || number < 1)
        return 0;
    return int(number);
}

} // namespace

std::string RegistrationContent(const Grid& master, int row)
{
    if (!HasCategory(master, row))
        return {};
    // Held in a local because the field list below takes only a view of it.
    const std::string baseDate = PaddedDate(master.Text(row, kMasterColDate));
    std::string content;
    for (std::string_view field :
        {master.Text(row, kMasterColCategory), master.Text(row, kMasterColName),
            std::string_view(baseDate), master.Text(row, kMasterColFrequency)}) {
        content += field;
        // The separator after each field keeps "ab" + "c" apart from "a" + "bc".
        content += kKeyFieldSeparator;
    }
    return content;
}

std::vector<std::string> ContentKeys(const Grid& master)
{
    // With no saved records nothing can be recovered, so each row with a category falls through to
    // a first key.
    return KeysForMaster(master, {}, false);
}

std::vector<std::string> KeysForMaster(
    const Grid& master, const SavedRegistrationKeys& saved, bool sameMaster)
{
    std::vector<std::string> keys(std::size_t(std::max(master.Rows(), 1)));
    std::unordered_set<std::string> used;
    if (sameMaster) {
        for (int r = 1; r < master.Rows() && r <= int(saved.records.size()); ++r) {
            const std::string& key = saved.records[std::size_t(r - 1)].key;
            // The insert comes last in the condition, so the key of a row that lost its category
            // is not marked as used. Of two equal saved keys the first row keeps it and the later
            // row gets a first key.
            if (HasCategory(master, r) && !key.empty() && used.insert(key).second)
                keys[std::size_t(r)] = key;
        }
    } else {
        std::map<std::string, std::vector<const std::string*>> byContent;
        // Walked backwards so that back() yields the earliest record: if records 2 and 5 have
        // equal content, the first matching row takes the key of record 2 and the next that of
        // record 5. The pointers refer into `saved`, which must not change meanwhile.
        for (auto it = saved.records.rbegin(); it != saved.records.rend(); ++it) {
            if (!it->key.empty())
                byContent[it->content].push_back(&it->key);
        }
        for (int r = 1; r < master.Rows(); ++r) {
            auto found = byContent.find(RegistrationContent(master, r));
            if (!HasCategory(master, r) || found == byContent.end())
                continue;
            // A key that another row already took is dropped and the next one tried; a row that
            // runs out is left to GiveFirstKeys.
            while (!found->second.empty() && keys[std::size_t(r)].empty()) {
                const std::string& key = *found->second.back();
                found->second.pop_back();
                if (used.insert(key).second)
                    keys[std::size_t(r)] = key;
            }
        }
    }
    GiveFirstKeys(master, &used, &keys);
    return keys;
}

std::vector<std::string> CarryKeys(const Grid& table, const std::vector<std::string>& keysOfRecords)
{
    std::vector<std::string> keys(std::size_t(std::max(table.Rows(), 1)));
    std::unordered_set<std::string> used;
    for (int r = 1; r < table.Rows(); ++r) {
        const int record = RecordOf(table, r);
        if (!HasCategory(table, r) || record < 1 || record > int(keysOfRecords.size()))
            continue;
        // If record 2 of 3 was deleted, the rows hold records 1 and 3, and row 2 receives the key
        // of record 3. A record number met twice gives its key to the first row only.
        const std::string& key = keysOfRecords[std::size_t(record - 1)];
        if (!key.empty() && used.insert(key).second)
            keys[std::size_t(r)] = key;
    }
    GiveFirstKeys(table, &used, &keys);
    return keys;
}

std::vector<SavedRegistrationKeys::Record> KeyRecords(
    const Grid& master, const std::vector<std::string>& keys)
{
    // Rows after the last one with a category are cut off, while gaps before it stay as empty
    // records, so that records[n - 1] still belongs to row n.
    int last = 0;
    for (int r = 1; r < master.Rows(); ++r) {
        if (HasCategory(master, r))
            last = r;
    }
    std::vector<SavedRegistrationKeys::Record> records;
    records.resize(std::size_t(last));
    for (int r = 1; r <= last; ++r) {
        if (std::size_t(r) < keys.size())
            records[std::size_t(r - 1)] = {keys[std::size_t(r)], RegistrationContent(master, r)};
    }
    return records;
}

} // namespace memoran
