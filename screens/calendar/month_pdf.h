#pragma once

#include "core/file_error.h"

#include <QByteArray>

#include <string>

namespace memoran {

struct OccasionTable;
struct Session;

// "◆カレンダー_YYYY年MM月.pdf", the month zero-padded.
std::string MonthPdfFileName(int year, int month);

// One A4 landscape page of the month for the wall: the calendar's grid and
// colours, the holiday names, every occasion of each day from the
// anniversary table, wrapped where a line is longer than the cell and in
// smaller type where a day has many, the icons as vector pictures; today
// is not framed. With `showRokuyo`, each day's 六曜 stands small at the
// right of its number's row. Empty for an invalid month; a failure when
// pango and cairo cannot be loaded or cairo fails.
IoResult RenderMonthPdf(
    int year, int month, const OccasionTable& occasions, bool showRokuyo, QByteArray* bytes);

// "印刷用PDF": the shown month written into the data folder, then offered
// for opening. Failures go to the error box.
void ExportMonthPdf(Session& session, int year, int month);

} // namespace memoran
