/*
 * Plays the user for boxes in a Qt test: Respond records each request and answers it from the
 * front of a queue that Answer fills. Answers must be queued in the order the boxes will appear.
 */
#include "support/box_recorder.h"

#include <QTest>

#include <algorithm>
#include <string>

namespace memoran::test {

namespace {
// One failure per test function is enough to read; later ones follow from it.
void Fail(const std::string& message)
{
    if (!QTest::currentTestFailed()) {
        QTest::qFail(message.c_str(), __FILE__, __LINE__);
    }
}
} // namespace

BoxRecorder::BoxRecorder()
{
    // The lambda keeps this, so the destructor has to remove it.
    SetBoxResponder([this](const BoxRequest& request) { return Respond(request); });
}

BoxRecorder::~BoxRecorder()
{
    SetBoxResponder({});
    if (!m_answers.empty()) {
        Fail("an expected box was never shown");
    }
}

void BoxRecorder::Answer(int code)
{
    m_answers.push_back({code, {}});
}

void BoxRecorder::Answer(int code, std::function<void()> whileShown)
{
    m_answers.push_back({code, std::move(whileShown)});
}

BoxRequest BoxRecorder::Single() const
{
    if (m_requests.size() != 1) {
        Fail(std::to_string(m_requests.size()) + " boxes instead of one");
        return {};
    }
    return m_requests.front();
}

void BoxRecorder::Clear()
{
    m_answers.clear();
    m_requests.clear();
}

int BoxRecorder::Respond(const BoxRequest& request)
{
    m_requests.push_back(request);
    const std::vector<int> possible = AnswerCodes(request.buttons);
    if (m_answers.empty()) {
        // qFail records the failure and returns, so the caller still needs a code its buttons
        // allow.
        Fail("unexpected box: " + request.text);
        return possible.back();
    }
    // Popped before the callback runs: a box opened from whileShown re-enters Respond and must
    // find the next answer in front.
    Expected expected = std::move(m_answers.front());
    m_answers.pop_front();
    if (expected.whileShown)
        expected.whileShown();
    const int answer = expected.code;
    if (std::find(possible.begin(), possible.end(), answer) == possible.end()) {
        Fail("answer " + std::to_string(answer) + " is no button of: " + request.text);
    }
    return answer;
}

} // namespace memoran::test
