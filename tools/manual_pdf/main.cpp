#include "manual_document.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cstdio>

// usage: manual_pdf MANUAL.md OUTPUT.pdf [VERSION]
// Pictures are found relative to the Markdown file; VERSION replaces
// @PROJECT_VERSION@ in it.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: manual_pdf MANUAL.md OUTPUT.pdf [VERSION]\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QString version = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();

    ManualDocument manual(QFileInfo(source).absolutePath());
    QString error;
    if (!manual.Load(source, version, &error)) {
        std::fprintf(stderr, "manual_pdf: %s\n", qPrintable(error));
        return 1;
    }
    QFile::remove(output);
    QPdfWriter writer(output);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 16, 18, 14), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Memoraku ユーザーマニュアル"));
    writer.setCreator(QStringLiteral("Memoraku manual_pdf"));
    manual.Print(&writer);
    // QPdfWriter says nothing when it cannot write its file.
    if (QFileInfo(output).size() == 0) {
        std::fprintf(stderr, "manual_pdf: %s was not written\n", qPrintable(output));
        return 1;
    }
    std::printf("manual_pdf: %d pages\n", manual.PageCount());
    return 0;
}
