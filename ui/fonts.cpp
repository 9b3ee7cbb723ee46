#include "ui/fonts.h"

#include <QApplication>
#include <QLocale>
#include <QStringList>
#include <QWidget>

namespace memoran {

namespace {

const QString kJapaneseSans = QStringLiteral("Noto Sans CJK JP");
const QString kJapaneseSerif = QStringLiteral("Noto Serif CJK JP");

struct FontMapping
{
    const char* family; // as the screens name it, UTF-8
    QStringList installed; // tried in order; the Japanese family last draws the kanji
};

const FontMapping kFontMappings[] = {
    {kMeiryoUi, {kJapaneseSans}},
    {kMsPGothic, {kJapaneseSans}},
    {kHgMaruGothic, {kJapaneseSans}},
    {kTimesRoman, {QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Serif"), kJapaneseSerif}},
};

} // namespace

void SetUpFonts()
{
    // Fallback fonts for kanji are chosen by fontconfig's language, which
    // follows LANG, not QLocale: under a Chinese LANG they would take Chinese
    // glyph shapes. FC_LANG overrides it; fontconfig reads it on the first
    // fallback query.
    qputenv("FC_LANG", "ja");
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    for (const FontMapping& mapping : kFontMappings) {
        const QString family = QString::fromUtf8(mapping.family);
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, mapping.installed);
    }
    QApplication::setFont(MakeFont(kMeiryoUi, 9));
}

QFont MakeFont(const QString& family, double points, bool bold)
{
    QFont font(family);
    // The mapped families also as per-glyph fallbacks, so a Latin serif face
    // still draws kanji from the Japanese serif.
    font.setFamilies(QStringList {family} + QFont::substitutes(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void SetBold(QWidget* widget, bool bold)
{
    if (widget->font().bold() == bold)
        return;
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace memoran
