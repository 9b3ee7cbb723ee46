/*
 * Turns message boxes into lines of a log file and answers them without a window. When the
 * environment names a file, a responder is installed through SetBoxResponder; from then on ShowBox
 * hands it the requests, and it formats, appends and returns the first answer code. Install it
 * before the first box that should be logged.
 */
#include "ui/box_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace memoran {

namespace {

const char* IconName(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::None:
        return "None";
    case BoxIcon::Critical:
        return "Critical";
    case BoxIcon::Question:
        return "Question";
    case BoxIcon::Exclamation:
        return "Exclamation";
    case BoxIcon::Information:
        return "Information";
    }
    // Reached only by a value outside the enum, since the cases cover its names.
    return "None";
}

const char* ButtonsName(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::Ok:
        return "Ok";
    case BoxButtons::OkCancel:
        return "OkCancel";
    case BoxButtons::AbortRetryIgnore:
        return "AbortRetryIgnore";
    case BoxButtons::YesNoCancel:
        return "YesNoCancel";
    case BoxButtons::YesNo:
        return "YesNo";
    case BoxButtons::RetryCancel:
        return "RetryCancel";
    }
    return "Ok";
}

void AppendLine(const std::string& path, const std::string& line)
{
    // The file is made at the first box and opened anew for each line. O_APPEND puts the write at
    // the current end, even when another process has added lines since.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // One write per line: boxes of two processes logging to one file do not mix.
    const std::string bytes = line + "\n";
    [[maybe_unused]] ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

} // namespace

std::string BoxLogLine(const BoxRequest& request)
{
    std::string line = request.title;
    line += '\t';
    line += IconName(request.icon);
    line += '\t';
    line += ButtonsName(request.buttons);
    line += '\t';
    // The text comes last, so a tab inside it cannot be taken for the end of a field.
    for (char c : request.text) {
        if (c == '\r')
            line += "\\r";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

BoxResponder BoxLogResponder(std::string path)
{
    return [path = std::move(path)](const BoxRequest& request) {
        AppendLine(path, BoxLogLine(request));
        // The default button of the real box is its first one.
        return AnswerCodes(request.buttons).front();
    };
}

void InstallBoxLogFromEnvironment()
{
    const char* path = std::getenv("MEMORAKU_BOX_LOG");
    // Unset and empty both leave the real boxes in place.
    if (path != nullptr && *path != '\0')
        SetBoxResponder(BoxLogResponder(path));
}

} // namespace memoran
