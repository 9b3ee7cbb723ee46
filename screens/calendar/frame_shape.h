#pragma once

#include <QColor>
#include <QWidget>

namespace memoran {

// A rectangle outline laid over the calendar grid (the today and the
// selection frame): the border only, inside the widget's rectangle. Presses
// pass through to the grid below.
class FrameShape : public QWidget
{
public:
    FrameShape(const QColor& colour, int borderWidth, QWidget* parent = nullptr);

    QColor Colour() const { return m_colour; }
    int BorderWidth() const { return m_borderWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    int m_borderWidth;
};

} // namespace memoran
