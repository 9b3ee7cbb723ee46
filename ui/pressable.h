#pragma once

#include <QString>

class QWidget;

namespace memoran {

// Many of the screens' buttons are labels, pictures or read-only text boxes
// that the screen's event filter turns into buttons. Marked with their caption
// they reach a screen reader as a button of that name with a press action
// (AT-SPI "click"), and a check can tell them from plain labels.
void MarkPressable(QWidget* widget, const QString& caption);

// A real button (QAbstractButton: push buttons, check boxes, radio buttons)
// or a widget marked above.
bool IsPressable(const QWidget* widget);

} // namespace memoran
