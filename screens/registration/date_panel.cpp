/*
 * Lets the user enter a date as year, month and day, and writes it into the date column of the
 * selected row. A click on a list item only copies its text into the box above, so the boxes are
 * the single source that Confirm() reads. Confirm() normalizes them, has them composed into one
 * date, and either flashes the box that failed and stays open, or writes the date and closes.
 */
#include "screens/registration/date_panel.h"

#include "screens/registration/registration_cells.h"
#include "screens/registration/registration_look.h"

#include "calc/registration_rules.h"
#include "calc/table_columns.h"
#include "core/text.h"
#include "ui/background.h"
#include "ui/pause.h"
#include "ui/qt_text.h"
#include "ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace memoran {

namespace {

constexpr QSize kPanelSize = TwipsSize(2835, 4155);
constexpr int kBoxTop = 480;
constexpr int kBoxHeight = 330;
constexpr int kListTop = 900;
// Year, month and day: box, caption beside it, list below.
constexpr QRect kBoxRects[3] = {TwipsRect(120, kBoxTop, 600, kBoxHeight),
    TwipsRect(960, kBoxTop, 450, kBoxHeight), TwipsRect(1740, kBoxTop, 450, kBoxHeight)};
constexpr QPoint kCaptionPlaces[3] = {
    TwipsPoint(750, kBoxTop + 30), TwipsPoint(1440, kBoxTop + 30), TwipsPoint(2220, kBoxTop + 30)};
constexpr QRect kListRects[3] = {TwipsRect(120, kListTop, 780, 2985),
    TwipsRect(960, kListTop, 720, 2985), TwipsRect(1740, kListTop, 720, 2985)};
const char* const kCaptions[3] = {"年", "月", "日"};
const char* const kBoxNames[3] = {"YearBox", "MonthBox", "DayBox"};
const char* const kListNames[3] = {"YearList", "MonthList", "DayList"};

const QColor kBoxWhite(255, 255, 255);

std::string TextOf(const QLineEdit* box)
{
    return box->text().toStdString();
}

} // namespace

DatePanel::DatePanel(Session& session, const SelectedCell& selected, QWidget* parent)
    : InputPanel(session, selected, QStringLiteral("DatePanel"), "日付入力", kPanelSize, parent)
{
    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = AddBox(QString::fromLatin1(kBoxNames[i]), kBoxRects[i]);
        box->setAlignment(Qt::AlignCenter);
        m_boxes[std::size_t(i)] = box;
        auto* caption = new QLabel(QString::fromUtf8(kCaptions[i]), this);
        caption->move(kCaptionPlaces[i]);
        QListWidget* list = AddList(QString::fromLatin1(kListNames[i]), kListRects[i]);
        m_lists[std::size_t(i)] = list;
        // The box pointer is captured by value, so each list keeps its own box after the loop
        // variable is gone.
        connect(list, &QListWidget::itemClicked, this,
            [box](QListWidgetItem* item) { box->setText(item->text()); });
    }
}

void DatePanel::Fill(const std::vector<std::string>& years, const std::vector<std::string>& months,
    const std::vector<std::string>& days)
{
    // These lists never have sorting turned on, so the items stay in the order they are given.
    FillList(m_lists[0], years, true);
    FillList(m_lists[1], months, true);
    FillList(m_lists[2], days, true);
}

void DatePanel::FlashBox(QLineEdit* box)
{
    // The palette is a local copy, so setting a colour in it shows nothing until setPalette()
    // hands it back; hence one call before the pause and another after it.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, ToQColor(kCellRed));
    box->setPalette(palette);
    Pause(kFlashSeconds);
    palette.setColor(QPalette::Base, kBoxWhite);
    box->setPalette(palette);
}

void DatePanel::Confirm()
{
    // Shown as read: "２０１９" stands in its box as 2019.
    for (QLineEdit* box : m_boxes)
        box->setText(ToQString(NormalizeInput(TextOf(box))));
    const PanelDate date
        = ComposePanelDate(TextOf(m_boxes[0]), TextOf(m_boxes[1]), TextOf(m_boxes[2]));
    // A failed part returns early: the table is untouched, the panel stays open and the normalized
    // texts remain in the boxes to be corrected.
    switch (date.failed) {
    case DateBox::Year:
        FlashBox(m_boxes[0]);
        return;
    case DateBox::Month:
        FlashBox(m_boxes[1]);
        return;
    case DateBox::Day:
        FlashBox(m_boxes[2]);
        return;
    case DateBox::None:
        break;
    }
    // Without a selected row above 0 nothing is written, though the panel still closes.
    if (Selected().row > 0)
        WriteFlash(Table(), Selected().row, kMasterColDate, date.date);
    Pause(kFlashSeconds);
    hide();
    MarkUnsaved();
}

} // namespace memoran
