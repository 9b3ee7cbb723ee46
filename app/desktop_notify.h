#pragma once

namespace memoran {

struct DataFolder;

// `memoran --notify`: the upcoming occasions as desktop notifications, or
// with `print` as text lines on standard output. No window, no font, no
// single-instance guard, and nothing in the data folder is created or
// written. Returns the process's exit status: 0 when it ran (nothing to
// announce included), 1 with one line on stderr when a data file could not
// be read or no notification service answered.
int RunDesktopNotify(const DataFolder& folder, int argc, char** argv, bool print);

} // namespace memoran
