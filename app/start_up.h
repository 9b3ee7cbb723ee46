#pragma once

#include "core/file_error.h"
#include "store/settings_file.h"
#include "ui/photo_file.h"

#include <functional>

namespace memoran {

class MainFrame;
struct MasterFile;
struct Session;

inline constexpr char kAlreadyRunningMessage[] = "このアプリケーションは　すでに起動されています。";

enum class StepOutcome { Continue, EndProcess };

enum class OpeningWindow { None, Comment, Upcoming };

struct StartUpOutcome
{
    // Another instance runs, or MEMORAKU_EXIT_WHEN_SHOWN=1 and the calendar
    // screen has been painted: the process is to end now.
    bool endProcess = false;
    // The window that opens after the start.
    OpeningWindow openingWindow = OpeningWindow::None;
};

// Brings the program from launch to the calendar screen: the start-up steps
// in their fixed order, on the main frame that exists by then. A failing
// step is reported through the error box and the start goes on. Another
// instance running: the notice, and the end without touching any file.
//
// Every read of the master goes through `readMaster` (OpenMasterFile when
// empty); whatever it fails with, a thrown exception included, leaves the
// master unreadable for the whole session.
using MasterReader = std::function<IoResult(MasterFile*)>;
StartUpOutcome RunStartUp(MainFrame& frame, Session& session, MasterReader readMaster = {});

// The window that opens after the start: the comment when its setting is on,
// else the upcoming events when theirs is.
OpeningWindow ChooseOpeningWindow(DisplaySetting showComment, DisplaySetting showUpcoming);

} // namespace memoran
