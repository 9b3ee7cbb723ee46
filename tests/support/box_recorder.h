#pragma once

#include "ui/boxes.h"

#include <deque>
#include <functional>
#include <vector>

namespace memoran::test {

// Answers the boxes a test expects and records every request. A box that
// comes when no answer is queued, or an answer its buttons cannot give,
// fails the running test; so does an answer left unused when the recorder
// goes out of scope.
class BoxRecorder
{
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // Queues the answer of the next expected box.
    void Answer(int code);
    // As Answer, with what the user does while that box is on screen (runs
    // before the box is answered).
    void Answer(int code, std::function<void()> whileShown);

    const std::vector<BoxRequest>& Requests() const { return m_requests; }
    // The only request so far; fails the test unless there is exactly one.
    BoxRequest Single() const;
    void Clear();

private:
    int Respond(const BoxRequest& request);

    struct Expected
    {
        int code;
        std::function<void()> whileShown;
    };
    std::deque<Expected> m_answers;
    std::vector<BoxRequest> m_requests;
};

} // namespace memoran::test
