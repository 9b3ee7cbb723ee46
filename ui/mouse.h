#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QPoint>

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

} // namespace memoran
