#pragma once

#include <QString>
#include <QTextDocument>

class QPagedPaintDevice;

// The manual as one QTextDocument: its Markdown source with the pictures
// beside it, each chapter on a new page, a table of contents with page
// numbers after the title page, and page numbers at the foot of every page.
class ManualDocument : public QTextDocument
{
public:
    // Pictures are read relative to `pictureFolder`.
    explicit ManualDocument(QString pictureFolder);

    // False with `error` set when the source does not read, or names the
    // version (@PROJECT_VERSION@) and none is given.
    bool Load(const QString& markdownPath, const QString& version, QString* error);
    // Lays the document out on the device's pages and prints them.
    void Print(QPagedPaintDevice* device);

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

    QString m_pictureFolder;
    int m_contentsTable = -1; // position of the contents table
};
