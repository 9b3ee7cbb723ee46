#pragma once

#include <QWidget>

#include <string_view>

class QLabel;

namespace memoran {

inline constexpr char kSplashCaption[] = "Memoran";

// The splash window shown while the program starts: two pictures, a coloured
// bar and one message line. No control box, so the user cannot close it
// halfway through the start.
class Form97 : public QWidget
{
    Q_OBJECT
public:
    explicit Form97(QWidget* parent = nullptr);

    QLabel* picture(int k) const; // 1 left, 2 right
    QLabel* message() const { return m_message; }
    QWidget* bar() const { return m_bar; }

    // Frame top + 1500, frame left + 2500 twips.
    void PlaceBeside(const QWidget* frame);

private:
    QLabel* m_left;
    QLabel* m_right;
    QWidget* m_bar;
    QLabel* m_message;
};

// Creates the splash window once; it lives as long as `frame`.
Form97* OpenSplashWindow(QWidget* frame);
// The splash window of this start-up, or null before it is opened.
Form97* SplashWindow();

// Shows the splash window normal with `text` as its message, minimises the
// main frame and processes pending events so that the message is painted.
void ShowSplashMessage(std::string_view text);

} // namespace memoran
