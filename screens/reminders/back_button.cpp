#include "screens/reminders/back_button.h"

#include "ui/fonts.h"
#include "ui/mouse.h"

namespace memoran {

bool FilterBackButton(
    QObject* watched, QEvent* event, QWidget* backButton, const std::function<void()>& onPress)
{
    if (watched == backButton) {
        if (IsHover(event)) {
            SetBold(backButton, true);
            // A move the button leaves would reach the window and undo it.
            return event->type() == QEvent::MouseMove;
        }
        if (IsPress(event)) {
            onPress();
            return true;
        }
        return false;
    }
    if (IsHover(event))
        SetBold(backButton, false);
    return false;
}

} // namespace memoran
