#pragma once

#include <string_view>

namespace memoran {

// In the program folder, which exists before anything is created in it.
inline constexpr char kInstanceLockName[] = "memoran.lock";
inline constexpr char kAlreadyRunningMessage[] = "このアプリケーションは　すでに起動されています。";
// The picture shown for people without a photo, written at every start.
inline constexpr char kPlaceholderPhotoFile[] = "No_Data.JPG";

// Brings the program from launch to the calendar screen: the start-up steps
// in their fixed order, on the main frame that exists by then. A failing
// step is reported through the error box and the start goes on. Returns
// false when the process is to end now: another instance runs, or
// MEMORAKU_EXIT_WHEN_SHOWN=1 and the calendar screen has been painted.
bool RunStartUp();

enum class StepOutcome { Continue, EndProcess };

// The single-instance check, then the frame's place. Another instance
// running: the notice, and EndProcess without touching any file.
StepOutcome PlaceMainFrame();

enum class OpeningWindow { None, Comment, Upcoming };

// The window that opens after the start: the comment when showComment is
// exactly "ON", else the upcoming events when showUpcoming is exactly "ON".
OpeningWindow ChooseOpeningWindow(std::string_view showComment, std::string_view showUpcoming);

// What the OpeningWindow hook is to open; start-up sets it right before it
// runs the hook (the hook does not run for None).
OpeningWindow PendingOpeningWindow();

// Lets a test start the sequence again in the same process.
void ReleaseInstanceLockForTesting();

} // namespace memoran
