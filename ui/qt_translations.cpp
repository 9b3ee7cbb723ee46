#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace memoran {

bool InstallQtTranslations()
{
    // Lives as long as the application: the texts are looked up when shown.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // By file name, not QLocale::system(): a C or English session must not
    // turn the dialogs of a Japanese interface English.
    if (!translator->load(QStringLiteral("qtbase_ja"), folder)) {
        std::fprintf(stderr, "memoran: no qtbase_ja.qm in %s; Qt's dialogs stay in English\n",
            qPrintable(folder));
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace memoran
