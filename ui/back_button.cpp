#include "ui/back_button.h"

#include "ui/fonts.h"
#include "ui/mouse.h"

#include <QColor>
#include <QPushButton>

namespace memoran {

namespace {

const char kBackCaption[] = "戻る";
const QColor kBackButtonColour(192, 255, 255);
const QColor kBackButtonBorder(128, 128, 128);
// How much darker the face is while held down (QColor::darker's percent).
constexpr int kPressedDarkness = 115;

} // namespace

QPushButton* MakeBackButton(QWidget* parent, const QString& name, const QRect& rect)
{
    auto* button = new QPushButton(QString::fromUtf8(kBackCaption), parent);
    button->setObjectName(name);
    button->setGeometry(rect);
    // The style draws its own shaded face over a palette's button colour; a
    // style sheet's background is drawn as given.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; }"
                       " QPushButton:pressed { background-color: %3; }")
            .arg(kBackButtonColour.name(), kBackButtonBorder.name(),
                kBackButtonColour.darker(kPressedDarkness).name()));
    return button;
}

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
