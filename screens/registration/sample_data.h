#pragma once

#include "core/dates.h"
#include "core/file_error.h"

#include <string>

namespace memoran {

struct Session;

// The one registration a first start creates, so that the calendar and the
// reminders have something to show at once.
inline constexpr char kSampleCategory[] = "誕生日";
inline constexpr char kSampleName[] = "鈴木花子";
inline constexpr char kSampleFrequency[] = "自動計算";
inline constexpr int kSampleIcon = 1;
inline constexpr char kSamplePhotoFile[] = "S011.JPG";
// A leap year, so that every tomorrow, 29 February included, exists in it.
inline constexpr int kSampleYear = 2008;

// Tomorrow's month and day in kSampleYear, "yyyy/mm/dd".
std::string FirstStartSampleDate(Ymd today);

// Replaces the MasterTable by the single sample birthday dated tomorrow (from
// Today()), saves it, generates and writes the database, rewrites the link
// file with the one link to kSamplePhotoFile, reloads the links and writes
// the built-in sample photo unless a file of that name is there. Stops at a
// master that cannot be saved; otherwise every part is tried and the first
// failure is returned. The caller refills the shown month.
IoResult CreateFirstStartRecord(Session& session);

} // namespace memoran
