#include "screens/list/list_screen.h"

#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/twips.h"

namespace memoran {

namespace {
const QColor kBackgroundColour(190, 217, 148);
constexpr QRect kBackgroundRect = TwipsRect(0, -30, 13935, 8655);
} // namespace

ListScreen::ListScreen(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_background(new QWidget(this))
{
    setObjectName(QStringLiteral("ListScreen"));
    setFont(MakeFont(kMeiryoUi, 9));
    FillBackground(this, kBackgroundColour);
    m_background->setObjectName(QStringLiteral("Background"));
    m_background->setGeometry(kBackgroundRect);
    FillBackground(m_background, kBackgroundColour);
}

} // namespace memoran
