#pragma once

#include <QColor>

class QWidget;

namespace memoran {

// Paints the widget's whole area in one colour, whatever the style.
void FillBackground(QWidget* widget, const QColor& colour);

// The colour of a label's or a control's text.
void SetTextColour(QWidget* widget, const QColor& colour);

} // namespace memoran
