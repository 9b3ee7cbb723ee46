#pragma once

#include "core/grid.h"

#include <QColor>

class QGroupBox;
class QWidget;

namespace memoran {

// A table colour as Qt's colour.
inline QColor ToQColor(Color color)
{
    return QColor(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF));
}

// Paints the widget's whole area in one colour, whatever the style.
void FillBackground(QWidget* widget, const QColor& colour);

// The colour of a label's or a control's text.
void SetTextColour(QWidget* widget, const QColor& colour);

// The colour of an input box's field, enabled or not, focused or not.
void SetBoxColour(QWidget* box, const QColor& colour);

// A framed panel in one colour whose caption sits on the frame's top line,
// so that the first line inside stays clear of the frame.
void SetPanelLook(QGroupBox* panel, const QColor& colour);

} // namespace memoran
