/*
 * Lays out a frameless start-up window from twip measures and changes its one message on request.
 * The constructor creates the child widgets once, owned by the window; later calls only move it or
 * replace the text. The main frame is held through a guarded pointer, so it may be destroyed
 * first; a new message minimises it as long as it exists.
 */
#include "ui/splash.h"

#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/picture_store.h"
#include "ui/twips.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace memoran {

namespace {

// The message label holds the longest progress message on one line.
constexpr QSize kSplashSize = TwipsSize(9000, 3000);
// In pixels the window is 600 by 200. The pictures span x 16 to 136 and 464 to 584 and the message
// 144 to 456, which leaves 8 pixels on either side of it; the bar fills y 160 to 200.
constexpr QRect kLeftPictureRect = TwipsRect(240, 240, 1800, 1800);
constexpr QRect kRightPictureRect = TwipsRect(6960, 240, 1800, 1800);
constexpr QRect kMessageRect = TwipsRect(2160, 600, 4680, 1080);
constexpr QRect kBarRect = TwipsRect(0, 2400, 9000, 600);
constexpr int kOffsetTop = 1500;
constexpr int kOffsetLeft = 2500;

const QColor kBackgroundColour(255, 250, 240);
const QColor kBarColour(242, 205, 99);
const QColor kMessageColour(64, 48, 32);

QLabel* MakePicture(PictureStore::Named which, const QRect& rect, QWidget* parent)
{
    QLabel* label = new QLabel(parent);
    label->setGeometry(rect);
    label->setPixmap(PictureStore::NamedPicture(which, rect.size()));
    return label;
}

} // namespace

// No parent: a window manager would minimise an owned window together with
// the frame, and the splash must stay up while the frame is down.
SplashWindow::SplashWindow(QWidget* frame)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_frame(frame)
    , m_left(MakePicture(PictureStore::Named::SplashLeft, kLeftPictureRect, this))
    , m_right(MakePicture(PictureStore::Named::SplashRight, kRightPictureRect, this))
    , m_bar(new QWidget(this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("SplashWindow"));
    setWindowTitle(QString::fromUtf8(kSplashCaption));
    setFixedSize(kSplashSize);
    FillBackground(this, kBackgroundColour);

    m_left->setObjectName(QStringLiteral("LeftPicture"));
    m_right->setObjectName(QStringLiteral("RightPicture"));
    m_bar->setObjectName(QStringLiteral("Bar"));
    m_bar->setGeometry(kBarRect);
    FillBackground(m_bar, kBarColour);

    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setGeometry(kMessageRect);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFont(MakeFont(kMeiryoUi, 10.5, true));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, kMessageColour);
    m_message->setPalette(palette);
}

QLabel* SplashWindow::Picture(int k) const
{
    // Any k other than 1 or 2 gives nullptr.
    return k == 1 ? m_left : k == 2 ? m_right : nullptr;
}

void SplashWindow::PlaceBeside(const QWidget* frame)
{
    // 2500 twips become 167 pixels (2507 / 15, cut) and 1500 become 100. `frame` is read
    // unchecked, so it must not be null.
    const QPoint offset = TwipsPoint(kOffsetLeft, kOffsetTop);
    move(frame->pos() + offset);
}

void SplashWindow::ShowSplashMessage(std::string_view text)
{
    setWindowState(Qt::WindowNoState);
    show();
    // The size is passed along because a string_view need not end in a null byte.
    m_message->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (m_frame) {
        // Without showing it: a frame that is not up yet stays down.
        m_frame->setWindowState(m_frame->windowState() | Qt::WindowMinimized);
    }
    // Handlers of other pending events run here too, before the call returns.
    QCoreApplication::processEvents();
}

} // namespace memoran
