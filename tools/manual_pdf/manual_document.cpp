/*
 * Lays out a Markdown manual in pages and draws it on a PDF device, with a contents table,
 * footers, links and an outline. Loading puts a table of the headings, with placeholder page
 * numbers, into the source before Qt parses it, and sets the formats that need no device. Printing
 * fixes the layout step by step and only then draws. The contents rows and the headings are
 * matched by counting, so the walks over the document must skip the same headings.
 */
#include "manual_document.h"

#include "ui/cairo_pdf_device.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <vector>

namespace {

// The source marks where the contents go; GitHub shows nothing there.
const QString kContentsMarker = QStringLiteral("<!-- 目次 -->");
// Later steps recognise the contents heading by this text, so no chapter may carry the same title.
const QString kContentsTitle = QStringLiteral("目次");
// Wide enough for any page number, so filling them in moves nothing.
const QString kPagePlaceholder = QStringLiteral("000");
constexpr qreal kBodyPoints = 10.5;
constexpr qreal kFooterPoints = 9;
// The footer band's height, in body lines.
constexpr qreal kFooterLines = 2.5;

struct Heading
{
    // 1 for the title and the chapters, 2 for a section.
    int level;
    QString text;
};

// Headings of levels 1 and 2 outside code fences; the first is the title.
std::vector<Heading> Headings(const QString& markdown)
{
    std::vector<Heading> headings;
    bool fenced = false;
    // "## Setup ##" gives level 2 and the text "Setup". "### Detail" does not match, as a third #
    // stands where a space is required.
    static const QRegularExpression heading(QStringLiteral("^(#{1,2}) +(.+?) *#* *$"));
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        // Each line that starts with three backticks flips the state, so a "# comment" inside a
        // listing does not become a chapter.
        if (line.startsWith(QLatin1String("```"))) {
            fenced = !fenced;
            continue;
        }
        const QRegularExpressionMatch match = heading.match(line);
        if (!fenced && match.hasMatch())
            headings.push_back({int(match.capturedLength(1)), match.captured(2)});
    }
    return headings;
}

// Writes one row for each heading after the title at index 0, in source order. That order is what
// lets FillContentsPages and CollectLinks find the row of a heading by its number.
QString ContentsMarkdown(const std::vector<Heading>& headings)
{
    QString table = QStringLiteral("# ") + kContentsTitle
        + QStringLiteral("\n\n| 項目 | ページ |\n|:--|--:|\n");
    for (std::size_t i = 1; i < headings.size(); ++i) {
        // Full-width spaces, because the parser trims ordinary ones at the start of a cell.
        const QString indent = headings[i].level == 2 ? QStringLiteral("　　") : QString();
        QString text = headings[i].text;
        // A bare | would end the cell early: "a|b" has to be written "a\|b".
        text.replace(QLatin1Char('|'), QLatin1String("\\|"));
        table += QStringLiteral("| ") + indent + text + QStringLiteral(" | ") + kPagePlaceholder
            + QStringLiteral(" |\n");
    }
    return table;
}

} // namespace

ManualDocument::ManualDocument(QString pictureFolder)
    : m_pictureFolder(std::move(pictureFolder))
{
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSizeF(kBodyPoints);
    setDefaultFont(font);
    // The page margins are given to the PDF device in main.cpp; a margin here would be added to
    // them.
    setDocumentMargin(0);
}

// Each failure sets *error and returns before setMarkdown, so the document keeps what it held.
// Pictures are not checked here: one that cannot be read does not make the load fail.
bool ManualDocument::Load(const QString& markdownPath, const QString& version, QString* error)
{
    QFile file(markdownPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = markdownPath + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QString markdown = QString::fromUtf8(file.readAll());
    const std::vector<Heading> headings = Headings(markdown);
    // Two headings are the least that works, a title and one chapter; with fewer the contents
    // table would have no rows.
    if (headings.size() < 2 || !markdown.contains(kContentsMarker)) {
        *error = markdownPath + QStringLiteral(": needs a title, chapters and the line ")
            + kContentsMarker;
        return false;
    }
    // The version is the project's, handed in by the build.
    const QString versionMarker = QStringLiteral("@PROJECT_VERSION@");
    // A version is required only when the text names it; a manual without the marker loads with an
    // empty one.
    if (markdown.contains(versionMarker) && version.isEmpty()) {
        *error = markdownPath + QStringLiteral(": names the version, and none was given");
        return false;
    }
    markdown.replace(versionMarker, version);
    // Put in as Markdown before the parse, so the contents become an ordinary heading and table in
    // the document.
    markdown.replace(kContentsMarker, ContentsMarkdown(headings));
    setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    BreakBeforeChapters();
    // Must come before InsertContents, which takes the border and wide padding off the contents
    // table again.
    StyleTables();
    InsertContents();
    return true;
}

// Relative picture names are tried in m_pictureFolder first. A picture that cannot be read there,
// like any other resource, goes on to the base class. FitPictures gets its images through here as
// well.
QVariant ManualDocument::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource && name.isRelative()) {
        QImage image(m_pictureFolder + QLatin1Char('/') + name.path());
        if (!image.isNull())
            return image;
    }
    return QTextDocument::loadResource(type, name);
}

// The first level 1 heading is the title and stays where it is; each later one, the contents
// heading included, starts a new page.
void ManualDocument::BreakBeforeChapters()
{
    bool title = true;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1)
            continue;
        if (title) {
            title = false;
            continue;
        }
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // Merging changes the break policy alone, so the block keeps its heading level, which
        // later steps read.
        QTextCursor(block).mergeBlockFormat(format);
    }
}

void ManualDocument::StyleTables()
{
    // Only direct children of the root frame are visited, so a table nested in another frame keeps
    // its format.
    const QList<QTextFrame*> frames = rootFrame()->childFrames();
    for (QTextFrame* frame : frames) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr)
            continue;
        QTextTableFormat format = table->format();
        format.setBorder(0.5);
        format.setBorderBrush(Qt::gray);
        format.setBorderCollapse(true);
        format.setCellPadding(4);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            // Starts from the cell's own format, so that only the background changes.
            QTextCharFormat header = cell.format();
            header.setBackground(QColor(0xEE, 0xF2, 0xF6));
            cell.setFormat(header);
        }
    }
}

void ManualDocument::InsertContents()
{
    // The first table after the contents heading is the one the source got.
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 1 && block.text() == kContentsTitle) {
            QTextCursor cursor(block);
            // When the table follows the heading directly, the next block is its first cell. If
            // there is no table, m_contentsTable stays as it was.
            cursor.movePosition(QTextCursor::NextBlock);
            if (QTextTable* table = cursor.currentTable()) {
                // A position in the header row. FillContentsPages edits only the rows below, so it
                // still points into the table afterwards; a negative value is read as no table.
                m_contentsTable = cursor.position();
                QTextTableFormat format = table->format();
                format.setBorder(0);
                format.setCellPadding(2);
                table->setFormat(format);
            }
            return;
        }
    }
}

// Sets the size of each picture that can be loaded. The limit is in 96-dpi pixels: 2100 device
// units at 300 dpi come to 672.
void ManualDocument::FitPictures(qreal widest)
{
    // Collected first: changing a format while walking the fragments would
    // walk fragments that no longer exist.
    struct Picture
    {
        int position;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            // One object character per picture.
            for (int i = 0; i < fragment.length(); ++i)
                pictures.push_back(
                    {fragment.position() + i, fragment.charFormat().toImageFormat()});
        }
    }
    for (Picture& picture : pictures) {
        const QImage image
            = resource(QTextDocument::ImageResource, QUrl(picture.format.name())).value<QImage>();
        if (image.isNull())
            continue;
        // Shrinks but never enlarges: with a limit of 600, a picture of 1200 by 800 becomes 600 by
        // 400, and one 300 wide stays as it is.
        const qreal width = qMin<qreal>(image.width(), widest);
        picture.format.setWidth(width);
        picture.format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(this);
        cursor.setPosition(picture.position);
        // Selects just the one object character, so the new size does not spread to a neighbour.
        // The format is a copy of the picture's own and so keeps its name.
        cursor.setPosition(picture.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
}

void ManualDocument::FillContentsPages()
{
    if (m_contentsTable < 0)
        return;
    QTextCursor at(this);
    at.setPosition(m_contentsTable);
    QTextTable* table = at.currentTable();
    if (table == nullptr)
        return;
    const qreal pageHeight = pageSize().height();
    // Collected in full before the first cell is changed, so no number is read from a layout in
    // the middle of the edits.
    std::vector<int> pages;
    bool title = true;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level != 1 && level != 2)
            continue;
        // The title and the contents heading have no row, so the first entry in pages belongs to
        // row 1.
        if (title || block.text() == kContentsTitle) {
            title = false;
            continue;
        }
        const QRectF rect = documentLayout()->blockBoundingRect(block);
        // Document positions run on through all pages: with a page height of 1000, a heading at
        // 2500 gives int(2.5) + 1 = 3.
        pages.push_back(int(rect.top() / pageHeight) + 1);
    }
    // Row 0 is the header.
    for (int row = 1; row < table->rows() && row <= int(pages.size()); ++row) {
        QTextCursor cell = table->cellAt(row, 1).firstCursorPosition();
        // Selects the placeholder so that the number replaces it; without the selection a 3 would
        // give "3000".
        cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cell.insertText(QString::number(pages[std::size_t(row - 1)]));
    }
}

// Puts a page break before any heading whose following text begins on a later page. Each round
// looks for the first such heading, breaks there and starts over. The loop ends because a heading
// with a break is skipped from then on, so every round leaves fewer to move.
void ManualDocument::KeepHeadingsWithText(qreal pageHeight)
{
    const auto pageOf = [pageHeight](qreal y) { return int(y / pageHeight); };
    // One heading at a time: each break moves every page after it.
    for (;;) {
        QTextBlock stranded;
        for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
            const int level = block.blockFormat().headingLevel();
            // This may be another heading. When a section heading gets a break, the heading just
            // above it is found stranded in the next round, unless it has a break already.
            const QTextBlock next = block.next();
            // A heading that already starts a page cannot do better.
            if (level < 1 || !next.isValid()
                || block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                continue;
            // The layout pushes a line that does not fit onto the next page;
            // the middle of the first line tells where it went.
            const QRectF heading = documentLayout()->blockBoundingRect(block);
            const QRectF text = documentLayout()->blockBoundingRect(next);
            const QTextLayout* lines = next.layout();
            // With a page height of 1000, a heading at 950 is on page 0. Text whose top is 990 and
            // whose first line has its middle 20 lower, at 1010, is on page 1, so the heading is
            // stranded. A block without lines is judged by its top alone.
            const qreal firstLine = lines != nullptr && lines->lineCount() > 0
                ? lines->lineAt(0).y() + lines->lineAt(0).height() / 2
                : 0;
            if (pageOf(text.top() + firstLine) > pageOf(heading.top())) {
                stranded = block;
                break;
            }
        }
        if (!stranded.isValid())
            return;
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(stranded).mergeBlockFormat(format);
        // Laid out again from the start: a relayout from the changed block
        // on loses the blocks after it.
        markContentsDirty(0, characterCount());
    }
}

// Records where each heading after the title lies, and the contents row that leads to it. The
// rectangles are copies, so this must run after the last change to the layout.
void ManualDocument::CollectLinks()
{
    // Without this a second Print would list each target twice.
    m_targets.clear();
    QTextTable* table = nullptr;
    if (m_contentsTable >= 0) {
        QTextCursor at(this);
        at.setPosition(m_contentsTable);
        table = at.currentTable();
    }
    const auto blockRect = [this](const QTextTableCell& cell) {
        return documentLayout()->blockBoundingRect(cell.firstCursorPosition().block());
    };
    bool title = true;
    int row = 0; // of the contents, whose row 0 is the header
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level != 1 && level != 2)
            continue;
        if (title) {
            title = false;
            continue;
        }
        // Numbered from heading-1 upwards, so two headings with the same text still get different
        // names.
        Target target {level, block.text(), QStringLiteral("heading-%1").arg(m_targets.size() + 1),
            documentLayout()->blockBoundingRect(block), {}};
        // The contents heading gets a target but no row. The order of the conditions keeps ++row
        // from running for it, which would shift every later heading by one row.
        if (block.text() != kContentsTitle && table != nullptr && ++row < table->rows()) {
            // The two cells give the height and the table frame the width, so the link covers the
            // whole row and not only its text.
            const QRectF cells
                = blockRect(table->cellAt(row, 0)) | blockRect(table->cellAt(row, 1));
            const QRectF frame = documentLayout()->frameBoundingRect(table);
            target.row = QRectF(frame.left(), cells.top(), frame.width(), cells.height());
        }
        m_targets.push_back(target);
    }
}

// Adds the destinations and links of one page, counted from 0. Print calls it once a page, after
// NewPage, so that they land on the page being drawn.
void ManualDocument::MarkPage(memoran::CairoPdfDevice* device, int page, qreal pageHeight)
{
    // The middle decides, so a rectangle that crosses a page edge is marked on one page only. A
    // null rectangle stands for a heading without a contents row.
    const auto onPage = [&](const QRectF& rect) {
        return !rect.isNull() && int(rect.center().y() / pageHeight) == page;
    };
    // Turns document positions into page positions: with a height of 1000, page 2 begins at 2000
    // and a heading at 2300 lands at 300.
    const qreal top = page * pageHeight;
    for (const Target& target : m_targets) {
        if (onPage(target.heading))
            device->AddDestination(target.name, QPointF(0, target.heading.top() - top));
        if (onPage(target.row))
            device->AddLink(target.row.translated(0, -top), target.name);
    }
}

void ManualDocument::Print(memoran::CairoPdfDevice* device)
{
    const QFontMetricsF body(defaultFont(), device);
    // The band is taken off the page height given to the layout, so text cannot run into the
    // footer.
    const qreal footer = body.height() * kFooterLines;
    const QSizeF page(device->width(), device->height() - footer);
    // Picture sizes are in 96-dpi pixels, which the layout scales to the
    // device. Set before the first layout: changed formats in a laid-out
    // document leave blocks behind that are never drawn again.
    FitPictures(page.width() * 96.0 / device->logicalDpiX());
    // Has the layout measure text at the device's resolution, the unit in which the page size
    // below is given.
    documentLayout()->setPaintDevice(device);
    setPageSize(page);
    // Breaks come first because each one moves the headings after it. The page numbers follow, and
    // the link rectangles are taken last, once the contents rows hold their final text.
    KeepHeadingsWithText(page.height());
    FillContentsPages();
    CollectLinks();

    QPainter painter(device);
    QFont footerFont = defaultFont();
    footerFont.setPointSizeF(kFooterPoints);
    const int count = PageCount();
    const qreal band = body.height() * 0.6;
    for (int n = 0; n < count; ++n) {
        // The device begins on its first page, so a new one is asked for only from the second on.
        if (n > 0)
            device->NewPage();
        MarkPage(device, n, page.height());
        // The shift and the clip hold for the text alone; the footer lies below the clip and would
        // be cut off without the restore.
        painter.save();
        const QRectF clip(0, n * page.height(), page.width(), page.height());
        // Moves the strip of the document that belongs to page n to the top of the device page.
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        // The layout draws every block the clip touches: a block whose
        // spacing alone reaches into this page would be drawn (out of sight)
        // on it too. No line is thinner than the band left out.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip.adjusted(0, band, 0, -band);
        documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(Qt::darkGray);
        // n counts from 0, so the first of 12 pages reads "— 1 / 12 —".
        painter.drawText(QRectF(0, page.height(), page.width(), footer), Qt::AlignCenter,
            QStringLiteral("— %1 / %2 —").arg(n + 1).arg(count));
    }
    // The outline: chapters, and their sections under them.
    int chapter = 0;
    // The targets are in document order, so chapter holds the id of the last chapter passed, and a
    // section goes under it. Chapters pass 0 as their parent.
    for (const Target& target : m_targets) {
        const int id
            = device->AddOutline(target.level == 1 ? 0 : chapter, target.text, target.name);
        if (target.level == 1)
            chapter = id;
    }
}

// The number follows from the page size that Print sets, so it is asked for after Print, as
// main.cpp does.
int ManualDocument::PageCount() const
{
    return pageCount();
}
