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
// file manager (Explore) through the desktop's opener, and returns a result
// code: above 32 when it found a program, the opener's failure otherwise
// (31 when there is no opener at all). The window keeps working while the
// opener's exit is waited for.
int OpenWithShell(const std::string& path, ShellVerb verb);

// What the user is told when the shell could not open `path`.
inline constexpr char kShellFailureText[] = " にアクセスができませんでした。   Res=";
void ShowShellFailure(const std::string& path, int code);
// OpenWithShell, and the failure box when it fails; true when opened.
bool OpenWithShellOrSay(const std::string& path, ShellVerb verb);

} // namespace memoran
