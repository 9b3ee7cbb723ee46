#include "ui/banner.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>

namespace memoran {

namespace {
const QColor kBannerColour(0, 192, 192);
} // namespace

QLineEdit* MakeBanner(QWidget* parent, const QRect& rect, const QFont& font)
{
    auto* banner = new QLineEdit(parent);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setGeometry(rect);
    banner->setReadOnly(true);
    banner->setAlignment(Qt::AlignCenter);
    banner->setFont(font);
    banner->setFocusPolicy(Qt::NoFocus);
    banner->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Base, kBannerColour);
    banner->setPalette(palette);
    banner->hide();
    return banner;
}

} // namespace memoran
