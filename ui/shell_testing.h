#pragma once

#include "ui/shell.h"

#include <functional>
#include <string>

namespace memoran {

// While set, OpenWithShell hands each request to `shell` instead of the
// desktop; an empty function restores the desktop.
using ShellHandler = std::function<int(const std::string& path, ShellVerb verb)>;
void SetShellForTesting(ShellHandler shell);

} // namespace memoran
