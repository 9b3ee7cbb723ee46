#include "ui/splash.h"

#include "ui/background.h"
#include "ui/fonts.h"
#include "app/main_frame.h"
#include "ui/picture_store.h"
#include "ui/twips.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace memoran {

namespace {

QPointer<Form97>& Splash()
{
    static QPointer<Form97> splash;
    return splash;
}

// The message label holds the longest progress message on one line.
constexpr QSize kSplashSize = TwipsSize(9000, 3000);
constexpr QRect kLeftPictureRect = TwipsRect(240, 240, 1800, 1800);
constexpr QRect kRightPictureRect = TwipsRect(6960, 240, 1800, 1800);
constexpr QRect kMessageRect = TwipsRect(2160, 600, 4680, 1080);
constexpr QRect kBarRect = TwipsRect(0, 2400, 9000, 600);
constexpr int kOffsetTop = 1500;
constexpr int kOffsetLeft = 2500;

const QColor kBackgroundColour(255, 250, 240);
const QColor kBarColour(242, 205, 99);
const QColor kMessageColour(64, 48, 32);

QLabel* MakePicture(Form90::Named which, const QRect& rect, QWidget* parent)
{
    QLabel* label = new QLabel(parent);
    label->setGeometry(rect);
    label->setPixmap(Form90::NamedPicture(which, rect.size()));
    return label;
}

} // namespace

Form97::Form97(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_left(MakePicture(Form90::Named::SplashLeft, kLeftPictureRect, this))
    , m_right(MakePicture(Form90::Named::SplashRight, kRightPictureRect, this))
    , m_bar(new QWidget(this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("Form97"));
    setWindowTitle(QString::fromUtf8(kSplashCaption));
    setFixedSize(kSplashSize);
    FillBackground(this, kBackgroundColour);

    m_left->setObjectName(QStringLiteral("Image1"));
    m_right->setObjectName(QStringLiteral("Image2"));
    m_bar->setObjectName(QStringLiteral("Shape1"));
    m_bar->setGeometry(kBarRect);
    FillBackground(m_bar, kBarColour);

    m_message->setObjectName(QStringLiteral("Label1"));
    m_message->setGeometry(kMessageRect);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFont(MakeFont(QStringLiteral("Meiryo UI"), 10.5, true));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, kMessageColour);
    m_message->setPalette(palette);
}

QLabel* Form97::picture(int k) const
{
    return k == 1 ? m_left : k == 2 ? m_right : nullptr;
}

void Form97::PlaceBeside(const QWidget* frame)
{
    const QPoint offset = TwipsPoint(kOffsetLeft, kOffsetTop);
    move(frame->pos() + offset);
}

Form97* SplashWindow()
{
    return Splash();
}

Form97* OpenSplashWindow(QWidget* frame)
{
    if (!Splash()) {
        // No parent: a window manager would minimise an owned window together
        // with the frame, and the splash must stay up while the frame is down.
        Form97* splash = new Form97;
        QObject::connect(frame, &QObject::destroyed, splash, [splash] { delete splash; });
        Splash() = splash;
    }
    return Splash();
}

void ShowSplashMessage(std::string_view text)
{
    Form97* splash = Splash();
    if (splash) {
        splash->setWindowState(Qt::WindowNoState);
        splash->show();
        splash->message()->setText(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    if (MDIForm1* frame = MainFrame()) {
        // Without showing it: a frame that is not up yet stays down.
        frame->setWindowState(frame->windowState() | Qt::WindowMinimized);
    }
    QCoreApplication::processEvents();
}

} // namespace memoran
