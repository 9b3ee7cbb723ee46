/*
 * Prints one calendar month on a single landscape A4 page and, for the user's command, saves the
 * page and offers to open it. ExportMonthPdf asks RenderMonthPdf for the finished bytes and only
 * then touches the disk. RenderMonthPdf computes the month's cells and occasion lines, opens a
 * cairo device and hands both to DrawMonth, which paints the title band, the weekday row and the
 * six weeks, calling DrawLines for each day of the month. Sizes are written in points and pass
 * through Pt() into device units.
 */
#include "screens/calendar/month_pdf.h"

#include "calc/calendar_layout.h"
#include "calc/japanese_era.h"
#include "calc/month_fill.h"
#include "calc/rokuyo.h"
#include "core/atomic_writer.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "ui/cairo_pdf_device.h"
#include "ui/fonts.h"
#include "ui/picture_store.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/shell.h"
#include "ui/workbook_offer.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace memoran {

namespace {

// The page is drawn in tenths of a point.
constexpr int kResolution = 720;
// 720 / 72.0 gives 10 units to a point; the floating divisor keeps fractions if the resolution is
// changed.
constexpr double kUnitsPerPoint = kResolution / 72.0;
constexpr double kMarginMm = 10;

constexpr double kTitlePoints = 22;
constexpr double kEraPoints = 14;
constexpr double kFooterPoints = 8;
// Title band and weekday row together put the first week 60 points, or 600 units, below the top of
// the page area.
constexpr double kTitleBand = 40; // points
constexpr double kHeaderBand = 20;
constexpr double kHeaderPoints = 11;
constexpr double kGutter = 2;
constexpr double kPadding = 3;
constexpr double kIconSize = 15;
constexpr double kHolidayPoints = 8;
constexpr double kRokuyoPoints = 7;
constexpr double kLinePoints = 9; // as large as a day with few occasions allows
// DrawLines steps down by half points, so between 9 and 5 it tries at most nine sizes.
constexpr double kSmallestLinePoints = 5; // the smallest type read on the wall
constexpr double kLineSpacing = 1.25;

const QColor kCaptionGrey(128, 128, 128);
// Index 0 is Sunday, the same column number that ColumnBack and DrawMonth use.
const char* const kWeekdayNames[7] = {"日", "月", "火", "水", "木", "金", "土"};
const char kFooter[] = "Memoraku 記念日カレンダー";
const char kLocation[] = "印刷用PDF";

double Pt(double points)
{
    return points * kUnitsPerPoint;
}

QColor ColumnBack(int day)
{
    if (day == 0)
        return ToQColor(kSundayBack);
    if (day == 6)
        return ToQColor(kSaturdayBack);
    return ToQColor(kWeekdayBack);
}

// A font sized in points for the PDF's resolution.
QFont PageFont(double points, bool bold = false)
{
    // A point size becomes units only through the paint device, so every measurement of such a
    // font here passes the painter's device along.
    return MakeFont(kMeiryoUi, points, bold);
}

// One occasion in lines of the cell's width, broken between words or, in
// Japanese, between characters; the lines after the first stand half a
// character in, so that each occasion is seen to start at the left.
std::unique_ptr<QTextLayout> LayOutOccasion(
    const QString& text, const QFont& font, QPaintDevice* device, double width, double pitch)
{
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    // A word longer than the whole cell is broken anywhere instead of running out of it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    // U+3000 is the full-width space, so half its advance is half a Japanese character at this
    // type size.
    const double indent = QFontMetricsF(font, device).horizontalAdvance(QChar(0x3000)) / 2;
    layout->beginLayout();
    double y = 0;
    // createLine() takes up the text where the last line ended and returns an invalid line once it
    // is used up.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const double x = y > 0 ? indent : 0;
        // The width is set before height() is read, because setting it is what fills the line.
        // Taking the indent off keeps the right edge of indented lines inside the cell.
        line.setLineWidth(width - x);
        // Centred in its pitch, as a line of the screen's cell.
        line.setPosition(QPointF(x, y + (pitch - line.height()) / 2));
        // Each line advances by the same pitch whatever its own height, so a layout is lineCount()
        // * pitch high; DrawLines relies on that when it adds up and stacks occasions.
        y += pitch;
    }
    layout->endLayout();
    return layout;
}

// The occasion lines of one day in the room below its number: the largest
// type from kLinePoints down in which every occasion fits whole, wrapped
// where it is longer than the cell is wide; when even the smallest type
// does not hold them all, the occasions that fit whole and a last line
// that says how many more there are.
void DrawLines(QPainter& painter, const std::vector<std::string>& lines, const QRectF& room)
{
    if (lines.empty())
        return;
    QPaintDevice* device = painter.device();
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    double points = kLinePoints;
    // Half points are exact in binary, so the steps 9, 8.5, 8 and so on land on 5 exactly, where
    // the loop ends whether the lines fit or not.
    for (;; points -= 0.5) {
        const double pitch = Pt(points) * kLineSpacing;
        const QFont font = PageFont(points);
        // Smaller type breaks lines elsewhere, so each size needs its layouts and its line count
        // made afresh.
        layouts.clear();
        int lineCount = 0;
        for (const std::string& line : lines) {
            layouts.push_back(LayOutOccasion(ToQString(line), font, device, room.width(), pitch));
            lineCount += layouts.back()->lineCount();
        }
        // With room for 600 units and six lines, 9 points needs 6 * 112.5 = 675 and 8.5 points
        // 637.5, both too much; 8 points needs exactly 600 and is taken.
        if (lineCount * pitch <= room.height() || points <= kSmallestLinePoints)
            break;
    }
    // The loop's pitch is out of scope here; it is worked out again from the size the loop stopped
    // at, which is the size the kept layouts were made with.
    const double pitch = Pt(points) * kLineSpacing;
    // Part of a line does not count. At least one line is assumed, so that the count of the rest
    // has a place even in a very low cell.
    const int roomLines = std::max(1, int(room.height() / pitch));
    // Whole occasions while they fit, keeping a line for the count of the
    // rest unless nothing is left over.
    std::size_t shown = 0;
    int used = 0;
    for (; shown < layouts.size(); ++shown) {
        const int need = layouts[shown]->lineCount();
        const bool last = shown + 1 == layouts.size();
        // In room for 5 lines, occasions of 2, 2 and 2 lines show two, since the last would need
        // 6, and the fifth line says one more. Occasions of 2, 2 and 1 lines all show, because the
        // last may use the reserved line.
        if (used + need > roomLines - (last ? 0 : 1))
            break;
        used += need;
    }
    painter.setPen(ToQColor(kAnniversaryBlue));
    double y = room.top();
    for (std::size_t i = 0; i < shown; ++i) {
        layouts[i]->draw(&painter, QPointF(room.left(), y));
        y += layouts[i]->lineCount() * pitch;
    }
    if (shown < layouts.size()) {
        // The layouts carry their own font, but drawText() uses the painter's, which is still the
        // one DrawMonth set last. When not even the first occasion fits, this line stands at the
        // top and counts all of them.
        painter.setFont(PageFont(points));
        const QString more = QStringLiteral("ほか %1件").arg(int(layouts.size() - shown));
        painter.drawText(
            QRectF(room.left(), y, room.width(), pitch), Qt::AlignLeft | Qt::AlignVCenter, more);
    }
}

// `page` is in device units. `fill.cells` and `lines` are both indexed by cell number from 1, not
// by day of the month.
void DrawMonth(QPainter& painter, const QRectF& page, const MonthFill& fill, const DayLines& lines)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Title: the month, its era, and whose calendar it is.
    painter.setPen(kCaptionGrey);
    painter.setFont(PageFont(kTitlePoints, true));
    const QString title = QStringLiteral("%1年%2月").arg(fill.year).arg(fill.month);
    // One rectangle serves three texts: the month at the left, the era after it and the footer
    // caption at the bottom right.
    const QRectF titleRect(page.left(), page.top(), page.width(), Pt(kTitleBand));
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    // Measured while the title's font is still set; the next line changes the painter's font.
    const double titleWidth
        = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(title);
    painter.setFont(PageFont(kEraPoints, true));
    painter.drawText(titleRect.adjusted(titleWidth + Pt(12), 0, 0, 0),
        Qt::AlignLeft | Qt::AlignVCenter, ToQString(JapaneseEraCaption(fill.year, fill.month)));
    painter.setFont(PageFont(kFooterPoints));
    painter.drawText(titleRect, Qt::AlignRight | Qt::AlignBottom, QString::fromUtf8(kFooter));

    const double cellWidth = page.width() / 7;
    const double headerTop = page.top() + Pt(kTitleBand);
    const double weeksTop = headerTop + Pt(kHeaderBand);
    // The height is divided by six for every month, so cells keep their size from page to page. A
    // month of 31 days that starts on a Saturday fills 6 + 31 = 37 cells and needs the sixth week.
    const double cellHeight = (page.bottom() - weeksTop) / 6;

    painter.setPen(Qt::NoPen);
    painter.setFont(PageFont(kHeaderPoints, true));
    for (int d = 0; d < 7; ++d) {
        const QRectF cell(page.left() + d * cellWidth, headerTop, cellWidth, Pt(kHeaderBand));
        // The gutter is taken off each side, which leaves 4 points between neighbouring fields.
        const QRectF inner = cell.adjusted(Pt(kGutter), Pt(kGutter), -Pt(kGutter), -Pt(kGutter));
        painter.fillRect(inner, ColumnBack(d));
        painter.setPen(Qt::black);
        painter.drawText(inner, Qt::AlignCenter, QString::fromUtf8(kWeekdayNames[d]));
        painter.setPen(Qt::NoPen);
    }

    for (int n = 1; n <= kDayCells; ++n) {
        // Cells run row by row from the top left: n = 9 gives week 1 and day 1, the Monday of the
        // second row.
        const int week = (n - 1) / 7;
        const int day = (n - 1) % 7;
        const QRectF cell(
            page.left() + day * cellWidth, weeksTop + week * cellHeight, cellWidth, cellHeight);
        const QRectF inner = cell.adjusted(Pt(kGutter), Pt(kGutter), -Pt(kGutter), -Pt(kGutter));
        painter.fillRect(inner, ColumnBack(day));
        const DayCellFill& dayFill = fill.cells[std::size_t(n)];
        // The neighbouring months' days keep their colour only, as on the screen.
        if (dayFill.dayText.empty())
            continue;
        const QRectF text
            = inner.adjusted(Pt(kPadding), Pt(kPadding), -Pt(kPadding), -Pt(kPadding));
        const QFont numberFont = PageFont(kDayNumberPoints, dayFill.red);
        painter.setFont(numberFont);
        painter.setPen(dayFill.red ? ToQColor(kHolidayRed) : ToQColor(kDayBlack));
        const QFontMetricsF numberMetrics(numberFont, painter.device());
        const double numberHeight = numberMetrics.height();
        const QString number = ToQString(dayFill.dayText);
        painter.drawText(QRectF(text.left(), text.top(), text.width(), numberHeight),
            Qt::AlignLeft | Qt::AlignVCenter, number);

        // The right end of what is still free in the number's row. The icon and then the rokuyo
        // name move it left, and the holiday name gets the rest.
        double iconLeft = text.right();
        if (fill.cells[std::size_t(n)].icon > 0) {
            const QRectF icon(
                text.right() - Pt(kIconSize), text.top(), Pt(kIconSize), Pt(kIconSize));
            // Room is given up only for an icon that was really drawn; otherwise the rokuyo name
            // stands at the cell's edge.
            if (PictureStore::DrawIcon(dayFill.icon, &painter, icon))
                iconLeft = icon.left() - Pt(kPadding);
        }
        // Right of the number's row, before the icon; the holiday name takes
        // what is left between them.
        if (dayFill.kyureki) {
            // RenderMonthPdf adds the old-calendar dates only when the rokuyo is wanted, so this
            // test also carries that option.
            const Rokuyo rokuyo = RokuyoOf(*dayFill.kyureki);
            const QFont rokuyoFont = PageFont(kRokuyoPoints);
            const QString name = ToQString(RokuyoText(rokuyo));
            const double width
                = QFontMetricsF(rokuyoFont, painter.device()).horizontalAdvance(name);
            painter.setFont(rokuyoFont);
            painter.setPen(ToQColor(RokuyoColor(rokuyo)));
            painter.drawText(QRectF(iconLeft - width, text.top(), width, numberHeight),
                Qt::AlignRight | Qt::AlignVCenter, name);
            iconLeft -= width + Pt(kPadding);
        }
        if (!dayFill.holiday.empty()) {
            const QFont holidayFont = PageFont(kHolidayPoints);
            painter.setFont(holidayFont);
            painter.setPen(ToQColor(kHolidayRed));
            // Measured with the number's own font, since a red number is bold and wider than a
            // black one.
            const double left
                = text.left() + numberMetrics.horizontalAdvance(number) + Pt(kPadding);
            // In a narrow cell the number and the rokuyo may leave nothing; the width then stops
            // at 0 instead of turning negative.
            const QRectF room(left, text.top(), std::max(0.0, iconLeft - left), numberHeight);
            painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(holidayFont, painter.device())
                    .elidedText(ToQString(dayFill.holiday), Qt::ElideRight, room.width()));
        }
        // The icon's height counts even on days without one, so the occasions start below the
        // icon's place in every cell.
        const double linesTop = text.top() + std::max(numberHeight, Pt(kIconSize)) + Pt(1);
        DrawLines(painter, lines[std::size_t(n)],
            QRectF(text.left(), linesTop, text.width(), text.bottom() - linesTop));
    }
}

} // namespace

std::string MonthPdfFileName(int year, int month)
{
    // In UTF-8 the usual name takes 35 bytes, and two ints of full length with their signs still
    // stay below 64. Year 2024 and month 3 give "◆カレンダー_2024年03月.pdf".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "◆カレンダー_%04d年%02d月.pdf", year, month);
    return buffer;
}

IoResult RenderMonthPdf(
    int year, int month, const OccasionTable& occasions, bool showRokuyo, QByteArray* bytes)
{
    // Cleared first, so that the return for an invalid month leaves it empty; ExportMonthPdf takes
    // success with no bytes as nothing to save.
    bytes->clear();
    DayLines lines;
    // No today: a page on the wall outlives the day it was printed.
    std::optional<MonthFill> fill = ComputeMonthFill(year, month, Ymd {}, occasions, &lines);
    if (!fill)
        return IoResult::Success();
    if (showRokuyo)
        AddKyurekiDates(*fill);
    // QPageSize gives A4 upright; transposed() below lays it on its side. The margin of 10 mm
    // comes to about 28.35 points, the unit of the page size.
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const double margin = kMarginMm * 72 / 25.4;
    IoResult opened;
    const std::unique_ptr<CairoPdfDevice> pdf = CairoPdfDevice::Open(
        a4.transposed(), QMarginsF(margin, margin, margin, margin), kResolution, &opened);
    if (!pdf)
        return opened;
    pdf->SetTitle(QStringLiteral("%1年%2月 記念日カレンダー").arg(year).arg(month));
    pdf->SetCreator(QStringLiteral("Memoraku"));
    {
        // The braces end the painter before Finish() is called: a QPainter must let go of its
        // device before the document is closed.
        QPainter painter(pdf.get());
        DrawMonth(painter, QRectF(0, 0, pdf->width(), pdf->height()), *fill, lines);
    }
    *bytes = pdf->Finish();
    // An empty result here is turned into a failure, so that empty bytes with success keep their
    // one meaning, an invalid month.
    if (bytes->isEmpty())
        return IoResult::Failure(75, "PDFを作成できません。");
    return IoResult::Success();
}

void ExportMonthPdf(Session& session, int year, int month)
{
    QByteArray bytes;
    if (const IoResult rendered = RenderMonthPdf(year, month, session.anniversaries.occasions,
            session.displayOptions.showRokuyo, &bytes);
        !rendered.ok()) {
        ShowErrorBox(kLocation, rendered);
        return;
    }
    if (bytes.isEmpty())
        return;
    const std::string name = MonthPdfFileName(year, month);
    // Folder and name are joined without a separator, so the folder's path has to end in one.
    const std::string path = session.folder.cabinet + name;
    const IoResult written
        = WriteFileAtomic(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!written.ok()) {
        ShowErrorBox(kLocation, written);
        return;
    }
    const std::vector<std::string> lines
        = {"印刷用PDFの書き出しは完了しました。", name + " として保存しました。",
            "このファイルを開きますか?", "PDF ビューアーが必要です。", "実行しますか?"};
    const WorkbookOffer offer = OfferToOpenWorkbook(path, lines, session.messageLines);
    // Declining the offer stays silent; the box is for a file that was accepted and still did not
    // open.
    if (offer.accepted && !offer.Opened())
        ShowBox(path + " を開けませんでした。PDF ビューアーを確認してください。",
            BoxIcon::Exclamation, BoxButtons::Ok);
}

} // namespace memoran
