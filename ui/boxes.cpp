/*
 * Shows modal message boxes and reports their answers as integer codes. The error boxes go through
 * ShowBox, which asks the responder if one is set and otherwise runs a QMessageBox, then stores
 * the answer for LastAnswer. The responder and the last answer are shared by the whole process and
 * have no lock, so boxes belong on the GUI thread.
 */
#include "ui/boxes.h"

#include "core/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace memoran {

namespace {

// A function's static is built at its first use, so a responder can be set at any point of the
// start-up.
BoxResponder& Responder()
{
    static BoxResponder responder;
    return responder;
}

struct ButtonSpec
{
    int code;
    const char* caption;
    QMessageBox::ButtonRole role;
};

// SpecFor falls back to the first entry, so OK has to stay there. Qt arranges buttons by role and
// platform style, so the order on screen can differ from that of AnswerCodes.
const ButtonSpec kButtonSpecs[] = {
    {kAnswerOk, "OK", QMessageBox::AcceptRole},
    {kAnswerCancel, "キャンセル", QMessageBox::RejectRole},
    {kAnswerAbort, "中止", QMessageBox::RejectRole},
    {kAnswerRetry, "再試行", QMessageBox::AcceptRole},
    {kAnswerIgnore, "無視", QMessageBox::AcceptRole},
    {kAnswerYes, "はい", QMessageBox::YesRole},
    {kAnswerNo, "いいえ", QMessageBox::NoRole},
};

const ButtonSpec& SpecFor(int code)
{
    for (const ButtonSpec& spec : kButtonSpecs) {
        if (spec.code == code) {
            return spec;
        }
    }
    return kButtonSpecs[0];
}

// The answer of Escape and the close box: cancel where there is one,
// otherwise the answer that goes on with nothing (no, abort, OK).
int EscapeCode(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::Ok:
        return kAnswerOk;
    case BoxButtons::AbortRetryIgnore:
        return kAnswerAbort;
    case BoxButtons::YesNo:
        return kAnswerNo;
    case BoxButtons::OkCancel:
    case BoxButtons::YesNoCancel:
    case BoxButtons::RetryCancel:
        return kAnswerCancel;
    }
    return kAnswerCancel;
}

QMessageBox::Icon QtIcon(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::None:
        return QMessageBox::NoIcon;
    case BoxIcon::Critical:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::Exclamation:
        return QMessageBox::Warning;
    case BoxIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Message texts break lines with CR; the label breaks them only at LF.
QString DisplayText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    // The pair goes first: replacing a lone CR before it would turn "a\r\nb" into two line breaks
    // instead of one.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

int RunMessageBox(const BoxRequest& request)
{
    QMessageBox box(QtIcon(request.icon), QString::fromStdString(request.title),
        DisplayText(request.text), QMessageBox::NoButton, QApplication::activeWindow());
    // Otherwise Qt guesses the format, and a text that looks like HTML would be shown as markup.
    box.setTextFormat(Qt::PlainText);
    const std::vector<int> codes = AnswerCodes(request.buttons);
    const int escapeCode = EscapeCode(request.buttons);
    // Pairs each button with its code, because the captions are custom and exec's return value
    // does not carry these codes.
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (int code : codes) {
        const ButtonSpec& spec = SpecFor(code);
        QPushButton* button = box.addButton(QString::fromUtf8(spec.caption), spec.role);
        answers.emplace_back(button, code);
        if (code == escapeCode) {
            box.setEscapeButton(button);
        }
    }
    // AnswerCodes gives at least one code for whatever value it gets, so front() exists. The box
    // log relies on the same order for its default answer.
    box.setDefaultButton(static_cast<QPushButton*>(answers.front().first));
    box.exec();
    for (const auto& [button, code] : answers) {
        if (box.clickedButton() == button) {
            return code;
        }
    }
    // Reached when the box ended without a clicked button, for instance closed by other code.
    return escapeCode;
}

int& LastAnswerStore()
{
    static int answer = 0;
    return answer;
}

} // namespace

std::vector<int> AnswerCodes(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::Ok:
        return {kAnswerOk};
    case BoxButtons::OkCancel:
        return {kAnswerOk, kAnswerCancel};
    case BoxButtons::AbortRetryIgnore:
        return {kAnswerAbort, kAnswerRetry, kAnswerIgnore};
    case BoxButtons::YesNoCancel:
        return {kAnswerYes, kAnswerNo, kAnswerCancel};
    case BoxButtons::YesNo:
        return {kAnswerYes, kAnswerNo};
    case BoxButtons::RetryCancel:
        return {kAnswerRetry, kAnswerCancel};
    }
    return {kAnswerOk};
}

int ShowBox(const std::string& text, BoxIcon icon, BoxButtons buttons, const std::string& title)
{
    const BoxRequest request {text, icon, buttons, title};
    // Copied: a responder may replace itself while it answers.
    const BoxResponder responder = Responder();
    const int answer = responder ? responder(request) : RunMessageBox(request);
    // Stored only once the box is answered. A box opened while this one is still open stores its
    // answer first, and this one then replaces it.
    LastAnswerStore() = answer;
    return answer;
}

int LastAnswer()
{
    return LastAnswerStore();
}

void SetBoxResponder(BoxResponder responder)
{
    Responder() = std::move(responder);
}

void ShowErrorBox(std::string_view location, int code, std::string_view description)
{
    MessageLineBuffer lines;
    ShowBox(BuildErrorBoxMessage(lines, location, code, description), BoxIcon::Information,
        BoxButtons::Ok, kErrorBoxTitle);
}

void ShowErrorBox(std::string_view location, const IoResult& failure)
{
    ShowErrorBox(location, failure.code, failure.description);
}

} // namespace memoran
