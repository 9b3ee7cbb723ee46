#pragma once

#include "core/file_error.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// The title of every box that names none of its own.
inline constexpr char kApplicationTitle[] = "Memoran";
inline constexpr char kErrorBoxTitle[] = "エラー発生表示";

enum class BoxIcon { None, Critical, Question, Exclamation, Information };

enum class BoxButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The classic answer codes.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerAbort = 3;
inline constexpr int kAnswerRetry = 4;
inline constexpr int kAnswerIgnore = 5;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// The answers a box with these buttons can give, in button order.
std::vector<int> AnswerCodes(BoxButtons buttons);

struct BoxRequest
{
    std::string text; // as passed, CR line breaks kept
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    std::string title;
};

// Shows a modal box (events keep being processed while it is open), stores
// the answer code as LastAnswer and returns it. Every box of the program
// goes through here.
int ShowBox(const std::string& text, BoxIcon icon, BoxButtons buttons,
    const std::string& title = kApplicationTitle);

// The answer code of the most recent box (1 for an OK-only box), 0 before any.
int LastAnswer();

// While a responder is set, ShowBox passes each request to it instead of
// opening a window and uses its answer. An empty function restores the
// real box.
using BoxResponder = std::function<int(const BoxRequest&)>;
void SetBoxResponder(BoxResponder responder);

// The error box: the eight lines of BuildErrorBoxMessage with the
// information icon, OK and the error box title. Data files are opened and
// closed by each operation, so none is open here to be closed first.
void ShowErrorBox(std::string_view location, int code, std::string_view description);
void ShowErrorBox(std::string_view location, const IoResult& failure);

} // namespace memoran
