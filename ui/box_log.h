#pragma once

#include "ui/boxes.h"

#include <string>

namespace memoran {

// For tests that run the program as a process of its own, where no responder
// can answer: with MEMORAKU_BOX_LOG=path every box is appended to that file as
// one line and answered with its default button, without opening a window.
void InstallBoxLogFromEnvironment();

// The responder behind it: appends "title<TAB>icon<TAB>buttons<TAB>text" (CR
// and LF in the text written as \r and \n) to `path`.
BoxResponder BoxLogResponder(std::string path);

// The line BoxLogResponder writes for a request, without its line end.
std::string BoxLogLine(const BoxRequest& request);

} // namespace memoran
