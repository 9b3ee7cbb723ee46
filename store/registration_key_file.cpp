/*
 * Keeps a key for each master record in a state file and decides, when a master is loaded, whether
 * those saved keys belong to it. The link between the two is a hash of the master's bytes: a load
 * hashes its bytes, compares them with the saved hash and hands the outcome to KeysForMaster.
 * Around a save the order matters. KeysForSave reloads the version the table came from and carries
 * its keys to the rows, and RecordSavedKeys afterwards stores the keys beside the hash of the new
 * bytes.
 */
#include "store/registration_key_file.h"

#include "core/wide_hash.h"
#include "core/grid.h"
#include "store/master_file.h"
#include "store/state_lines.h"

namespace memoran {

namespace {

constexpr char kHeader[] = "memoraku registration keys 1";
constexpr char kMasterLine[] = "master";
constexpr char kRecordLine[] = "record";

} // namespace

IoResult ReadRegistrationKeys(const std::string& stateFolder, SavedRegistrationKeys* keys)
{
    *keys = {};
    std::vector<std::vector<std::string>> lines;
    IoResult read = ReadStateLines(stateFolder + kRegistrationKeyFileName, kHeader, &lines);
    if (!read.ok())
        return read;
    // Lines with another tag or field count are skipped without failing the read. If the master
    // line occurs twice, the later one wins.
    for (std::vector<std::string>& fields : lines) {
        if (fields.size() == 2 && fields[0] == kMasterLine)
            keys->masterHash = std::move(fields[1]);
        else if (fields.size() == 3 && fields[0] == kRecordLine)
            keys->records.push_back({std::move(fields[1]), std::move(fields[2])});
    }
    return read;
}

IoResult WriteRegistrationKeys(const std::string& stateFolder, const SavedRegistrationKeys& keys)
{
    std::string body = StateLine({kMasterLine, keys.masterHash});
    for (const SavedRegistrationKeys::Record& record : keys.records)
        body += StateLine({kRecordLine, record.key, record.content});
    return WriteStateFile(stateFolder, kRegistrationKeyFileName, kHeader, body);
}

std::vector<std::string> KeysOfLoadedMaster(
    const std::string& stateFolder, const Grid& master, const std::string& masterBytes)
{
    SavedRegistrationKeys saved;
    if (!ReadRegistrationKeys(stateFolder, &saved).ok())
        saved = {};
    // A missing key file reads as success with an empty hash, so the empty case is ruled out
    // before comparing.
    const bool same = !saved.masterHash.empty() && saved.masterHash == WideHashString(masterBytes);
    return KeysForMaster(master, saved, same);
}

std::vector<std::string> KeysOfMasterRecords(
    const std::string& stateFolder, const std::string& masterPath, const MasterData& master)
{
    MasterFile file;
    IoResult opened = IoResult::Success();
    // Bytes held in memory win over the file, which is opened only when they are not known. The
    // division drops a partial record at the end.
    if (master.onDiskKnown) {
        file.bytes = master.onDiskBytes;
        file.count = std::int32_t(file.bytes.size() / kMasterRecordSize);
    } else {
        opened = OpenMasterFile(masterPath, &file);
    }
    MasterData loaded;
    if (!FillMasterTable(file, opened, &loaded).ok())
        return {};
    const std::vector<std::string> byRow
        = KeysOfLoadedMaster(stateFolder, loaded.table, file.bytes);
    // Rows count from 1 and records are stored from 0: the key in byRow[1] goes to byRecord[0]. A
    // record without a row in byRow keeps an empty key.
    std::vector<std::string> byRecord(std::size_t(file.count));
    for (int n = 1; n <= file.count && std::size_t(n) < byRow.size(); ++n)
        byRecord[std::size_t(n - 1)] = byRow[std::size_t(n)];
    return byRecord;
}

std::vector<std::string> KeysForSave(
    const std::string& stateFolder, const std::string& masterPath, const MasterData& master)
{
    return CarryKeys(master.table, KeysOfMasterRecords(stateFolder, masterPath, master));
}

void RecordSavedKeys(
    const std::string& stateFolder, const MasterData& master, const std::vector<std::string>& keys)
{
    SavedRegistrationKeys record;
    // Taken from onDiskBytes, which must already hold the bytes just written, or the next load
    // will not match this hash.
    record.masterHash = WideHashString(master.onDiskBytes);
    record.records = KeyRecords(master.table, keys);
    WriteRegistrationKeys(stateFolder, record);
}

} // namespace memoran
