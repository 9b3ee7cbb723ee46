#include "screens/registration/registration_screen.h"

#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/session.h"
#include "ui/twips.h"

#include <QLabel>
#include <QTimer>

namespace memoran {

namespace {
const QColor kBackgroundColour(240, 169, 185);
const QColor kMarkerColour(255, 0, 0);
constexpr QRect kBackgroundRect = TwipsRect(0, 0, 13935, 8655);
// At the left end of the "保存" button (6000, 120, 1695 × 375).
constexpr QRect kMarkerRect = TwipsRect(6030, 120, 240, 375);
constexpr int kMarkerIntervalMs = 500;
} // namespace

RegistrationScreen::RegistrationScreen(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_background(new QWidget(this))
    , m_unsavedMarker(new QLabel(m_background))
    , m_unsavedMarkerTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("RegistrationScreen"));
    setFont(MakeFont(kMeiryoUi, 9));
    FillBackground(this, kBackgroundColour);
    m_background->setObjectName(QStringLiteral("Background"));
    m_background->setGeometry(kBackgroundRect);
    FillBackground(m_background, kBackgroundColour);

    m_unsavedMarker->setObjectName(QStringLiteral("UnsavedMarker"));
    m_unsavedMarker->setGeometry(kMarkerRect);
    m_unsavedMarker->setAlignment(Qt::AlignCenter);
    m_unsavedMarker->setFont(MakeFont(kMeiryoUi, 11.25, true));
    SetTextColour(m_unsavedMarker, kMarkerColour);

    m_unsavedMarkerTimer->setObjectName(QStringLiteral("UnsavedMarkerTimer"));
    connect(
        m_unsavedMarkerTimer, &QTimer::timeout, this, &RegistrationScreen::RefreshUnsavedMarker);
}

void RegistrationScreen::StartUnsavedMarkerTimer()
{
    m_unsavedMarkerTimer->start(kMarkerIntervalMs);
}

void RegistrationScreen::RefreshUnsavedMarker()
{
    m_unsavedMarker->setText(m_session.unsavedEdits ? QStringLiteral("*") : QString());
}

} // namespace memoran
