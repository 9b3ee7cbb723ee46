#pragma once

#include <string>

namespace memoran {

// What the desktop shell is asked to do with a path.
enum class ShellVerb { Open, Explore };

// Codes above this mean the shell took the request.
inline constexpr int kShellSuccessAbove = 32;
// The classic codes: started, and "no application is associated".
inline constexpr int kShellStarted = 42;
inline constexpr int kShellNoAssociation = 31;

// Opens a file with its associated application (Open) or a folder in the
// file manager (Explore) and returns at once with a result code: above 32
// when the desktop took it.
int OpenWithShell(const std::string& path, ShellVerb verb);

} // namespace memoran
