/*
 * Turns a Markdown manual into an A4 PDF: the document loads and draws the text, the PDF device
 * collects the drawing, and the finished bytes go to the output path. Exit status 2 means wrong
 * arguments and 1 a step that failed.
 */
#include "manual_document.h"

#include "ui/cairo_pdf_device.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>

#include <cstdio>
#include <memory>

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
    // Left empty without the third argument; Load then refuses a manual that contains the version
    // marker.
    const QString version = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();

    ManualDocument manual(QFileInfo(source).absolutePath());
    QString error;
    if (!manual.Load(source, version, &error)) {
        std::fprintf(stderr, "manual_pdf: %s\n", qPrintable(error));
        return 1;
    }
    // An inch is 72 points or 25.4 mm, so the 18 mm side margins become about 51 points.
    constexpr double kPointsPerMm = 72 / 25.4;
    memoran::IoResult opened;
    const std::unique_ptr<memoran::CairoPdfDevice> pdf
        = memoran::CairoPdfDevice::Open(QPageSize(QPageSize::A4).size(QPageSize::Point),
            QMarginsF(18, 16, 18, 14) * kPointsPerMm, 300, &opened);
    if (!pdf) {
        std::fprintf(stderr, "manual_pdf: %s\n", opened.description.c_str());
        return 1;
    }
    pdf->SetTitle(QStringLiteral("Memoraku ユーザーマニュアル"));
    pdf->SetCreator(QStringLiteral("Memoraku manual_pdf"));
    manual.Print(pdf.get());
    const QByteArray bytes = pdf->Finish();
    // Removed even when bytes is empty, so an earlier PDF cannot be taken for the result of a
    // failed run.
    QFile::remove(output);
    QFile file(output);
    // An empty result stops before the file is opened. The flush is checked too, because write may
    // only have filled the buffer.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        std::fprintf(stderr, "manual_pdf: %s was not written\n", qPrintable(output));
        file.remove();
        return 1;
    }
    std::printf("manual_pdf: %d pages\n", manual.PageCount());
    return 0;
}
