/*
 * Shows one randomly chosen comment in a small window and types it out. ShowComment runs as one
 * long call that lets events in between characters, so CloseComment, or even the destruction of
 * the window, can happen while it is still in its loop. For that reason both methods watch the
 * window through a QPointer across each pause. The event filter turns moves and presses into the
 * back button's bold face and into CloseComment, which may go on to ask for the upcoming events.
 */
#include "screens/reminders/comment_window.h"

#include "calc/comment_choice.h"
#include "store/settings_file.h"
#include "ui/back_button.h"
#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/pause.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/twips.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <chrono>

namespace memoran {

namespace {

const char kCaption[] = "ワンポイントコメント";
constexpr QSize kWindowSize = TwipsSize(9765, 2220);
constexpr double kWindowPoints = 9;
const QColor kWindowColour(255, 255, 255);
constexpr QPoint kOffsetFromFrame = TwipsPoint(1200, 3500);

constexpr QRect kTextRect = TwipsRect(300, 150, 7215, 1935);
constexpr double kTextPoints = 12;
constexpr QRect kPictureRect = TwipsRect(7740, 600, 1815, 1485);

constexpr QRect kBackButtonRect = TwipsRect(8400, 90, 915, 435);

constexpr double kTypingSeconds = 0.05;
constexpr double kClosePauseSeconds = 0.2;

// A calendar leaf with a heart: what the comments are about.
QPixmap DecorativePicture(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fractions of the given size: in a 100 by 100 picture the leaf runs from 12 to 88 across and
    // from 12 to 92 down.
    const QRectF leaf(
        size.width() * 0.12, size.height() * 0.12, size.width() * 0.76, size.height() * 0.8);
    painter.setPen(QPen(QColor(150, 150, 150), 1.5));
    painter.setBrush(QColor(255, 252, 240));
    painter.drawRoundedRect(leaf, 6, 6);
    const QRectF band(leaf.left(), leaf.top(), leaf.width(), leaf.height() * 0.24);
    painter.setBrush(QColor(210, 60, 60));
    painter.drawRoundedRect(band, 6, 6);
    painter.setBrush(QColor(90, 90, 90));
    for (double x : {0.3, 0.7}) {
        const QPointF ring(leaf.left() + leaf.width() * x, leaf.top());
        painter.drawEllipse(ring, 3.5, 6);
    }
    const QPointF c(leaf.center().x(), leaf.top() + leaf.height() * 0.62);
    const double r = leaf.width() * 0.17;
    QPainterPath heart;
    // Two mirrored curves: from the lower tip, 1.3 r below c, up the left side to the notch 0.5 r
    // above c, and down the right side back to the tip.
    heart.moveTo(c.x(), c.y() + r * 1.3);
    heart.cubicTo(
        c.x() - r * 2.2, c.y() - r * 0.2, c.x() - r * 0.9, c.y() - r * 1.6, c.x(), c.y() - r * 0.5);
    heart.cubicTo(
        c.x() + r * 0.9, c.y() - r * 1.6, c.x() + r * 2.2, c.y() - r * 0.2, c.x(), c.y() + r * 1.3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 70, 110));
    painter.drawPath(heart);
    return pixmap;
}

} // namespace

CommentWindow::CommentWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_session(session)
    , m_random(std::random_device {}()
          ^ std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()))
    , m_textLabel(new QLabel(this))
    , m_picture(new QLabel(this))
    , m_backButton(MakeBackButton(this, QStringLiteral("BackButton"), kBackButtonRect))
{
    setObjectName(QStringLiteral("CommentWindow"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setFont(MakeFont(kMeiryoUi, kWindowPoints));
    setFixedSize(kWindowSize);
    FillBackground(this, kWindowColour);
    setMouseTracking(true);
    // The window filters its own events too: a move over its bare surface is what takes the bold
    // face off the back button.
    installEventFilter(this);

    m_textLabel->setObjectName(QStringLiteral("CommentText"));
    m_textLabel->setGeometry(kTextRect);
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textLabel->setFont(MakeFont(kMeiryoUi, kTextPoints));
    // Moves over the text count as moves over the window.
    m_textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_picture->setObjectName(QStringLiteral("CommentPicture"));
    m_picture->setGeometry(kPictureRect);
    m_picture->setScaledContents(true);
    m_picture->setPixmap(DecorativePicture(kPictureRect.size()));
    m_picture->setMouseTracking(true);
    m_picture->installEventFilter(this);

    m_backButton->setMouseTracking(true);
    m_backButton->installEventFilter(this);
}

CommentWindow::~CommentWindow() = default;

void CommentWindow::ShowComment()
{
    if (QWidget* frame = parentWidget())
        move(frame->pos() + kOffsetFromFrame);
    m_textLabel->clear();
    SetBold(m_backButton, false);
    show();
    raise();

    const CalculationTables& tables = m_session.calculationTables;
    // Text n stands at index n, so the table needs an element at commentCount as well. Number 0
    // leaves the text empty, and the loop below is not entered.
    m_commentNumber = ChooseCommentNumber(tables.commentCount, m_random);
    const QString text = m_commentNumber > 0
        ? ToQString(tables.commentTable[std::size_t(m_commentNumber)])
        : QString();
    // By code points, so that a character outside the basic plane is never
    // shown halved.
    const QList<uint> characters = text.toUcs4();
    m_typing = true;
    QPointer<CommentWindow> self(this);
    // k is the length of the shown prefix: "abc" appears as "a", "ab", "abc", with a pause after
    // each, 0.15 seconds in all.
    for (qsizetype k = 1; k <= characters.size(); ++k) {
        m_textLabel->setText(
            QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.data()), k));
        Pause(kTypingSeconds);
        // Events run inside the pause; the frame may have gone with its windows.
        if (!self)
            return;
    }
    // Reached only while the window still exists; after its destruction not even this flag may be
    // written.
    m_typing = false;
    m_backButton->show();
}

void CommentWindow::CloseComment()
{
    // Hidden before the pause, so the press takes effect at once. A ShowComment still typing goes
    // on in the hidden window.
    hide();
    QPointer<CommentWindow> self(this);
    Pause(kClosePauseSeconds);
    // `self` is tested first because m_session is reached through this object. The signal comes
    // last: nothing here touches the window after the receivers have run.
    if (self && m_session.settings.showUpcoming == DisplaySetting::On)
        emit upcomingRequested();
}

bool CommentWindow::eventFilter(QObject* watched, QEvent* event)
{
    return FilterBackButton(watched, event, m_backButton, [this] { CloseComment(); });
}

} // namespace memoran
