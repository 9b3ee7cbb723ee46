#include "ui/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLocale>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <set>

using namespace memoran;

namespace {

// The families that actually draw `text` in `font`.
QStringList DrawingFamilies(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::set<QString> families;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // Substitution tables keep family names in lower case.
        families.insert(run.rawFont().familyName().toLower());
    }
    return QStringList(families.begin(), families.end());
}

} // namespace

class FontsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetUpFonts(); }

    void localeIsJapanese();
    void namedFamiliesDrawJapanese_data();
    void namedFamiliesDrawJapanese();
    void timesRomanKeepsALatinSerif();
    void makeFontKeepsNameAndPoints();
};

void FontsTest::localeIsJapanese()
{
    QCOMPARE(QLocale().language(), QLocale::Japanese);
    QCOMPARE(QApplication::font().family(), QStringLiteral("Meiryo UI"));
}

void FontsTest::namedFamiliesDrawJapanese_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("japanese");
    QTest::newRow("Meiryo UI") << "Meiryo UI"
                               << "Noto Sans CJK JP";
    QTest::newRow("MS P Gothic") << "ＭＳ Ｐゴシック"
                                 << "Noto Sans CJK JP";
    QTest::newRow("HG Maru Gothic") << "HG丸ｺﾞｼｯｸM-PRO"
                                    << "Noto Sans CJK JP";
    QTest::newRow("Times Roman") << "Times Roman"
                                 << "Noto Serif CJK JP";
    // Not in the table: the fallback still picks Japanese shapes.
    QTest::newRow("unmapped") << "No Such Family"
                              << "Noto Sans CJK JP";
}

// 直 and 骨 are drawn differently in Japanese and Chinese; the families
// named "JP" carry the Japanese shapes.
void FontsTest::namedFamiliesDrawJapanese()
{
    QFETCH(QString, family);
    QFETCH(QString, japanese);
    const QFont font = MakeFont(family, 12);
    const QStringList expected {japanese.toLower()};
    QCOMPARE(DrawingFamilies(font, QStringLiteral("直骨記念日")), expected);
    QCOMPARE(DrawingFamilies(font, QStringLiteral("ひらがなカタカナ")), expected);
}

void FontsTest::timesRomanKeepsALatinSerif()
{
    const QFont font = MakeFont(QStringLiteral("Times Roman"), 12);
    const QStringList latin = DrawingFamilies(font, QStringLiteral("Anniversary 2024"));
    QCOMPARE(latin.size(), 1);
    QVERIFY2(!latin.front().contains(QStringLiteral("CJK")), qPrintable(latin.front()));
    QVERIFY2(QFontInfo(font).family() != QStringLiteral("Noto Sans CJK JP"),
        qPrintable(QFontInfo(font).family()));
}

void FontsTest::makeFontKeepsNameAndPoints()
{
    const QFont font = MakeFont(QStringLiteral("Meiryo UI"), 9.75, true);
    QCOMPARE(font.family(), QStringLiteral("Meiryo UI"));
    QCOMPARE(font.pointSizeF(), 9.75);
    QVERIFY(font.bold());
    QVERIFY(!MakeFont(QStringLiteral("Meiryo UI"), 9).bold());
}

// Runs as on a Chinese desktop, where font fallback would pick Chinese shapes
// for kanji, so that the test shows the set-up wins whatever LANG is.
int main(int argc, char** argv)
{
    qputenv("LC_ALL", "zh_CN.UTF-8");
    qputenv("LANG", "zh_CN.UTF-8");
    qunsetenv("FC_LANG");
    QApplication app(argc, argv);
    FontsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "fonts_qtest.moc"
