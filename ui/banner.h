#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QLineEdit;
class QWidget;

namespace memoran {

// The timed teal notice the screens show instead of a box when nothing was
// found: teal, its text bold at 15.75 points in the family the screen names.
QColor BannerColour();
QFont BannerFont(const QString& family);

// The banner as a text box: read-only, centred, never focused, hidden until
// shown.
QLineEdit* MakeBanner(QWidget* parent, const QRect& rect, const QString& family);

} // namespace memoran
