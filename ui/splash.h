#pragma once

#include <QPointer>
#include <QWidget>

#include <string_view>

class QLabel;

namespace memoran {

inline constexpr char kSplashCaption[] = "Memoran";

// The splash window shown while the program starts: two pictures, a coloured
// bar and one message line. No control box, so the user cannot close it
// halfway through the start.
class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    // `frame` is the main frame, minimised while the splash shows.
    explicit SplashWindow(QWidget* frame);

    QLabel* Picture(int k) const; // 1 left, 2 right
    QLabel* Message() const { return m_message; }
    QWidget* Bar() const { return m_bar; }

    // Frame top + 1500, frame left + 2500 twips.
    void PlaceBeside(const QWidget* frame);

    // Shows the splash window normal with `text` as its message, minimises
    // the main frame and processes pending events so that the message is
    // painted.
    void ShowSplashMessage(std::string_view text);

private:
    QPointer<QWidget> m_frame;
    QLabel* m_left;
    QLabel* m_right;
    QWidget* m_bar;
    QLabel* m_message;
};

} // namespace memoran
