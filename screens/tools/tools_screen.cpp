#include "screens/tools/tools_screen.h"

#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/twips.h"

namespace memoran {

namespace {
const QColor kBackgroundColour(177, 206, 222);
constexpr QRect kBackgroundRect = TwipsRect(0, 60, 13935, 8655);
} // namespace

ToolsScreen::ToolsScreen(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_background(new QWidget(this))
{
    setObjectName(QStringLiteral("ToolsScreen"));
    setFont(MakeFont(kMeiryoUi, 9));
    // The screen takes the keyboard focus when it is entered.
    setFocusPolicy(Qt::StrongFocus);
    FillBackground(this, kBackgroundColour);
    m_background->setObjectName(QStringLiteral("Background"));
    m_background->setGeometry(kBackgroundRect);
    FillBackground(m_background, kBackgroundColour);
}

} // namespace memoran
