/*
 * Checks that Qt's widget file dialog shows Japanese labels and buttons although the default
 * locale is US English. The locale is set and the translations are installed once for the whole
 * run, so every later case rests on that first step having passed. The label cases look up child
 * widgets by object name and accept any text with a kana or kanji in it, while the button case
 * compares exact strings.
 */
#include "ui/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

using namespace memoran;

// Qt's own file dialog (the one Qt draws, as without a desktop portal) in
// Japanese under an English locale.
class QtTranslationsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(InstallQtTranslations());
    }

    void fileDialogTextsAreJapanese_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("english");
        QTest::newRow("look in") << QStringLiteral("lookInLabel") << QStringLiteral("Look in:");
        QTest::newRow("file name")
            << QStringLiteral("fileNameLabel") << QStringLiteral("File &name:");
        QTest::newRow("file type")
            << QStringLiteral("fileTypeLabel") << QStringLiteral("Files of type:");
    }

    void fileDialogTextsAreJapanese()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, english);
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        // Set before findChild, as the labels searched for are widgets of Qt's own dialog and a
        // native one would not have them.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        auto* label = dialog.findChild<QLabel*>(objectName);
        QVERIFY(label != nullptr);
        // Differing from the English text is not enough, since an empty label differs too; the
        // next check rules that out.
        QVERIFY2(label->text() != english, qPrintable(label->text()));
        QVERIFY2(HasKana(label->text()) || HasKanji(label->text()), qPrintable(label->text()));
    }

    void buttonsAreJapanese()
    {
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons != nullptr);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("開く(&O)"));
    }

private:
    static bool HasKana(const QString& text)
    {
        // One UTF-16 unit in the range is enough; empty text gives false.
        for (QChar c : text)
            if (c.unicode() >= 0x3040 && c.unicode() <= 0x30FF)
                return true;
        return false;
    }
    static bool HasKanji(const QString& text)
    {
        // For example 開 (U+958B) lies in this range.
        for (QChar c : text)
            if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
                return true;
        return false;
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_qtest.moc"
