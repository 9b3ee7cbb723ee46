#pragma once

#include "core/file_error.h"

#include <string>
#include <string_view>

namespace memoran {

// Where the program keeps what is neither the user's data nor a setting (the
// last day notified, the calendar server's ETags and keys, unsaved rows):
// $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state, then
// "memoraku/" and one folder per program folder, named by a hash of that
// folder's canonical path, so that two data folders never share state. Never
// inside DataCabinet/, whose file list other installations expect. Ends with
// "/"; empty when neither variable gives an absolute folder.
std::string StateFolderPath(std::string_view programFolder);

// The same from given values of XDG_STATE_HOME and HOME (null: unset).
std::string StateFolderPathFor(
    std::string_view programFolder, const char* xdgStateHome, const char* home);

// Creates the folder and its missing parents, each new level with mode 0700
// (the state names the family's calendar and holds their unsaved typing).
IoResult EnsureStateFolder(const std::string& stateFolder);

} // namespace memoran
