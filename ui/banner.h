#pragma once

#include <QFont>
#include <QRect>

class QLineEdit;
class QWidget;

namespace memoran {

// The timed teal notice the screens show instead of a box when nothing was
// found: read-only, centred, never focused, hidden until shown.
QLineEdit* MakeBanner(QWidget* parent, const QRect& rect, const QFont& font);

} // namespace memoran
