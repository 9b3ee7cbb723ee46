#include "screens/list/list_screen.h"

#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/twips.h"

namespace memoran {

namespace {
const QColor kBackgroundColour(190, 217, 148);
constexpr QRect kBackgroundRect = TwipsRect(0, -30, 13935, 8655);
} // namespace

Form3::Form3(QWidget* parent)
    : QWidget(parent)
    , m_background(new QWidget(this))
{
    setObjectName(QStringLiteral("Form3"));
    setFont(MakeFont(QStringLiteral("Meiryo UI"), 9));
    FillBackground(this, kBackgroundColour);
    m_background->setObjectName(QStringLiteral("Background"));
    m_background->setGeometry(kBackgroundRect);
    FillBackground(m_background, kBackgroundColour);
}

} // namespace memoran
