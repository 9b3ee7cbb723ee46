/*
 * Paints a plain outline as four solid strips along the widget's edges; the middle gets no paint,
 * so what lies below shows through.
 */
#include "screens/calendar/frame_shape.h"

#include <QPainter>

#include <algorithm>

namespace memoran {

FrameShape::FrameShape(const QColor& colour, int borderWidth, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_borderWidth(borderWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void FrameShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    const int w = std::min({m_borderWidth, all.width(), all.height()});
    painter.fillRect(all.x(), all.y(), all.width(), w, m_colour);
    // QRect's bottom() is the last row inside, so with height 20 and w = 2 the strip starts at 19
    // - 2 + 1 = 18.
    painter.fillRect(all.x(), all.bottom() - w + 1, all.width(), w, m_colour);
    painter.fillRect(all.x(), all.y(), w, all.height(), m_colour);
    painter.fillRect(all.right() - w + 1, all.y(), w, all.height(), m_colour);
}

} // namespace memoran
