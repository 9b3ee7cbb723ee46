#pragma once

#include <QString>
#include <QRectF>
#include <QTextDocument>

#include <vector>

namespace memoran {
class CairoPdfDevice;
}

// The manual as one QTextDocument: its Markdown source with the pictures
// beside it, each chapter on a new page, a table of contents with page
// numbers after the title page whose rows link to their headings, the
// headings as the PDF's outline, and page numbers at the foot of every page.
class ManualDocument : public QTextDocument
{
public:
    // Pictures are read relative to `pictureFolder`.
    explicit ManualDocument(QString pictureFolder);

    // False with `error` set when the source does not read, or names the
    // version (@PROJECT_VERSION@) and none is given.
    bool Load(const QString& markdownPath, const QString& version, QString* error);
    // Lays the document out on the device's pages and prints them.
    void Print(memoran::CairoPdfDevice* device);

    int PageCount() const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void BreakBeforeChapters();
    void StyleTables();
    void FitPictures(qreal widest);
    void InsertContents();
    // A heading whose text would start on the next page moves there with it.
    void KeepHeadingsWithText(qreal pageHeight);
    void FillContentsPages();
    // The headings of the contents and their places, page by page.
    void CollectLinks();
    void MarkPage(memoran::CairoPdfDevice* device, int page, qreal pageHeight);

    QString m_pictureFolder;
    int m_contentsTable = -1; // position of the contents table

    struct Target
    {
        int level;
        QString text;
        QString name; // the destination's name
        QRectF heading; // in the document, across all pages
        QRectF row; // its row of the contents; empty if it has none
    };
    std::vector<Target> m_targets;
};
