/*
 * Builds a line edit that serves as a notice rather than as input: coloured, centred and hidden
 * when it is handed out, so the caller has to show it. The parent widget owns it.
 */
#include "ui/banner.h"

#include "ui/fonts.h"

#include <QLineEdit>
#include <QPalette>

namespace memoran {

namespace {
constexpr double kBannerPoints = 15.75;
} // namespace

QColor BannerColour()
{
    return QColor(0, 192, 192);
}

QFont BannerFont(const QString& family)
{
    return MakeFont(family, kBannerPoints, true);
}

QLineEdit* MakeBanner(QWidget* parent, const QRect& rect, const QString& family)
{
    auto* banner = new QLineEdit(parent);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setGeometry(rect);
    banner->setReadOnly(true);
    banner->setAlignment(Qt::AlignCenter);
    banner->setFont(BannerFont(family));
    // A read-only line edit would still take the focus on a click or Tab.
    banner->setFocusPolicy(Qt::NoFocus);
    banner->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette palette = banner->palette();
    // Base is the role a line edit fills its field with.
    palette.setColor(QPalette::Base, BannerColour());
    banner->setPalette(palette);
    banner->hide();
    return banner;
}

} // namespace memoran
