/*
 * Creates the single record a first start begins with. The sample row is put into the session's
 * master table, and the master file and the database are both written from that master, so the
 * table must be filled first. Photo link and photo follow, and a failure in one of these later
 * steps does not stop the next.
 */
#include "screens/registration/sample_data.h"

#include "ui/session.h"

#include "core/clock.h"
#include "store/anniversary_db.h"
#include "store/master_file.h"
#include "store/photo_links.h"
#include "ui/photo_file.h"
#include "ui/picture_store.h"

#include <unistd.h>

namespace memoran {

namespace {

void FillSampleRow(Grid& table)
{
    SetUpMasterTable(&table);
    table.BeginUpdate();
    table.SetRows(2);
    table.SetText(1, kMasterColCategory, kSampleCategory);
    table.SetText(1, kMasterColName, kSampleName);
    table.SetText(1, kMasterColDate, FirstStartSampleDate(Today()));
    table.SetText(1, kMasterColFrequency, kSampleFrequency);
    table.SetText(1, kMasterColIconNumber, std::to_string(kSampleIcon));
    table.SetPicture(1, kMasterColIcon, kSampleIcon);
    table.EndUpdate();
}

// The installation's sample photo may have been replaced by the user's own:
// it is written only where there is none.
IoResult WriteSamplePhoto(const std::string& photoFolder)
{
    const std::string path = photoFolder + kSamplePhotoFile;
    if (::access(path.c_str(), F_OK) == 0)
        return IoResult::Success();
    return WriteJpegFile(path, PictureStore::SamplePhoto());
}

// Remembers the earliest failure only: once `first` holds an error, later results are dropped.
void Keep(IoResult& first, IoResult next)
{
    if (first.ok() && !next.ok())
        first = std::move(next);
}

} // namespace

std::string FirstStartSampleDate(Ymd today)
{
    // The day is added before the year is replaced, so month ends roll over: 31 December 2023
    // gives 1 January 2024 and then 2008/01/01.
    const Ymd tomorrow = AddDays(today, 1);
    return FormatDate(MakeDate(kSampleYear, MonthOf(tomorrow), DayOf(tomorrow)));
}

IoResult CreateFirstStartRecord(Session& session)
{
    FillSampleRow(session.master.table);
    const DataFolder& folder = session.folder;
    if (IoResult saved = SaveMasterFile(MasterFilePath(folder), &session.master); !saved.ok())
        return saved;

    IoResult result
        = WriteAnniversaryDb(DbFilePath(folder), session.master, &session.anniversaries);
    const std::string links = PhotoLinkFilePath(folder);
    Keep(result, WritePhotoLinks(links, {PhotoEntry {kSamplePhotoFile, kSampleName}}));
    // Read back even when the write failed; Keep still reports the write's error.
    Keep(result, LoadPhotoLinks(links, &session.photoLinks));
    Keep(result, WriteSamplePhoto(folder.photos));
    return result;
}

} // namespace memoran
