#pragma once

#include <QWidget>

#include <random>

class QLabel;
class QPushButton;

namespace memoran {

struct Session;

// The one-point comment: a text of the comment table chosen at random,
// typed out one character at a time.
class CommentWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CommentWindow(Session& session, QWidget* parent = nullptr);
    ~CommentWindow() override;

    // Places and shows the window beside the parent frame and types a
    // randomly chosen text; returns once the whole text is typed, also
    // when "戻る" hid the window meanwhile.
    void ShowComment();
    // "戻る": hides the window, and after a short pause asks for the
    // upcoming events when their setting is on.
    void CloseComment();

    // The number of the text chosen last (1..count), 0 before any.
    int CommentNumber() const { return m_commentNumber; }
    bool Typing() const { return m_typing; }
    QLabel* TextLabel() const { return m_textLabel; }
    QLabel* Picture() const { return m_picture; }
    QPushButton* BackButton() const { return m_backButton; }

signals:
    // The comment was closed and the upcoming events are to follow.
    void upcomingRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& m_session;
    std::mt19937 m_random;
    int m_commentNumber = 0;
    bool m_typing = false;
    QLabel* m_textLabel = nullptr;
    QLabel* m_picture = nullptr;
    QPushButton* m_backButton = nullptr;
};

} // namespace memoran
