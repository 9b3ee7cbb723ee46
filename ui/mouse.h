#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

namespace memoran {

// The pointer over a control: a move, or entering it.
inline bool IsHover(const QEvent* event)
{
    return event->type() == QEvent::MouseMove || event->type() == QEvent::Enter;
}

// A press, the second of a double click included: quick presses each count.
inline bool IsPress(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonPress
        || event->type() == QEvent::MouseButtonDblClick;
}

// For a mouse event only.
inline Qt::MouseButton ButtonOf(const QEvent* event)
{
    return static_cast<const QMouseEvent*>(event)->button();
}

inline QPoint PositionOf(const QEvent* event)
{
    return static_cast<const QMouseEvent*>(event)->position().toPoint();
}

inline bool IsLeftButton(const QEvent* event, QEvent::Type type)
{
    return event->type() == type && ButtonOf(event) == Qt::LeftButton;
}

// A label that acts as a button: clicked by a left press on it and the
// release over it. Quick clicks in a row each count, the second of a double
// click too.
class ClickTracker
{
public:
    // True when the event is a left press or release for `widget` (the
    // caller eats it); `clicked` is set when the release ends a click.
    bool Handle(QWidget* widget, QEvent* event, bool* clicked)
    {
        *clicked = false;
        if (!(IsPress(event) || event->type() == QEvent::MouseButtonRelease)
            || ButtonOf(event) != Qt::LeftButton)
            return false;
        if (IsPress(event)) {
            m_pressed = widget;
            return true;
        }
        *clicked = m_pressed == widget && widget->rect().contains(PositionOf(event));
        m_pressed = nullptr;
        return true;
    }

private:
    QWidget* m_pressed = nullptr;
};

} // namespace memoran
