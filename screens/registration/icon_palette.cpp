/*
 * Lays out the numbered icons in a grid and reports a double click as the number of the icon,
 * leaving the transfer to whoever receives the signal. Icon numbers start at 1 and their array
 * slots at 0. Pictures are drawn only when the icons have been placed and the palette is shown, in
 * whichever order these happen. Mouse events on the labels are handled by the palette itself, as
 * their event filter.
 */
#include "screens/registration/icon_palette.h"

#include "ui/background.h"
#include "ui/mouse.h"
#include "ui/picture_store.h"
#include "ui/pressable.h"
#include "ui/twips.h"

#include <QLabel>

namespace memoran {

namespace {

constexpr QRect kPaletteRect = TwipsRect(9720, 630, 3855, 5895);
const QColor kPaletteWhite(255, 255, 255);
constexpr int kIconsPerRow = 4;
constexpr int kIconLeft = 120;
constexpr int kIconTop = 240;
constexpr int kIconStepX = 960;
constexpr int kIconStepY = 1100;
constexpr int kIconSize = 645;

const char kIconHint[] = "アイコンをダブルクリックすると現在選択されている行に転送されます。";
// The icons show no caption: a screen reader announces this name and the number.
const char kIconName[] = "アイコン";

} // namespace

IconPalette::IconPalette(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("IconPalette"));
    setGeometry(kPaletteRect);
    FillBackground(this, kPaletteWhite);
    for (int n = 1; n <= PictureStore::kIconCount; ++n) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("PaletteIcon%1").arg(n));
        icon->setScaledContents(true);
        m_icons[std::size_t(n - 1)] = icon;
        MarkPressable(icon, QString::fromUtf8(kIconName) + QString::number(n));
        icon->setAccessibleDescription(QString::fromUtf8(kIconHint));
        // Without tracking, a label gets move events only while a button is held down.
        icon->setMouseTracking(true);
        icon->installEventFilter(this);
    }
}

void IconPalette::PlaceIcons()
{
    for (int n = 1; n <= PictureStore::kIconCount; ++n) {
        // Counting from 0 before dividing keeps icon 4 at the end of the first row. Icon 6 gives 5
        // / 4 = row 1 and 5 % 4 = column 1, so its left is 120 + 960 = 1080 and its top 240 + 1100
        // = 1340 twips.
        const int row = (n - 1) / kIconsPerRow;
        const int col = (n - 1) % kIconsPerRow;
        QLabel* icon = Icon(n);
        icon->setGeometry(TwipsRect(
            kIconLeft + kIconStepX * col, kIconTop + kIconStepY * row, kIconSize, kIconSize));
    }
    m_placed = true;
    // New places may mean new sizes, so the pictures count as undrawn and are made again, now or
    // at the next show.
    m_drawn = false;
    if (isVisible())
        DrawIcons();
}

void IconPalette::DrawIcons()
{
    if (!m_placed || m_drawn)
        return;
    m_drawn = true;
    for (int n = 1; n <= PictureStore::kIconCount; ++n) {
        QLabel* icon = Icon(n);
        icon->setPixmap(PictureStore::Icon(n, icon->size()));
    }
}

void IconPalette::showEvent(QShowEvent* event)
{
    // Before the first paint, so the palette never shows without its icons.
    DrawIcons();
    QWidget::showEvent(event);
}

bool IconPalette::eventFilter(QObject* watched, QEvent* event)
{
    for (int n = 1; n <= PictureStore::kIconCount; ++n) {
        if (watched != Icon(n))
            continue;
        if (IsHover(event)) {
            emit hintRequested(QString::fromUtf8(kIconHint));
            // Kept from the parents, whose own hints would replace this one.
            return true;
        }
        if (IsLeftButton(event, QEvent::MouseButtonDblClick)) {
            emit iconPicked(n);
            return true;
        }
        // Other events, such as a single press, go on to the label unchanged.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace memoran
