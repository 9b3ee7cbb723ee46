#pragma once

#include <QEvent>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace memoran {

// "戻る" as the month list and the reminder windows show it: a light cyan
// face with a grey edge, a little darker while held down.
QPushButton* MakeBackButton(QWidget* parent, const QString& name, const QRect& rect);

// The reminder windows' "戻る": bold under the pointer, normal again when the
// pointer moves elsewhere in the window, and pressed with any mouse button,
// not only the left one a click needs. Call from the window's event filter
// for every watched object; returns what the filter returns.
bool FilterBackButton(
    QObject* watched, QEvent* event, QWidget* backButton, const std::function<void()>& onPress);

} // namespace memoran
