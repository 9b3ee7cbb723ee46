#pragma once

namespace memoran {

struct DataFolder;

// `memoran --sync`: the saved registrations published to the calendar set
// up on the tools screen, without a window (the morning timer runs it before
// the notices). The password comes from the desktop's keyring. Returns the
// exit status: 0 when the calendar is in step (or none is set up), 1 with one
// line on stderr otherwise.
int RunCalendarSync(const DataFolder& folder, int argc, char** argv);

} // namespace memoran
