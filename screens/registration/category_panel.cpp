/*
 * Lets the user pick or type a category and puts it into the selected row of the table. A click in
 * the list only fills the box, a double click writes to the selected cell at once, and Confirm
 * writes what the box holds, adding a frequency and an icon where the text calls for them. Pauses
 * between the colour and text changes make them visible as flashes.
 */
#include "screens/registration/category_panel.h"

#include "screens/registration/registration_cells.h"
#include "screens/registration/registration_look.h"

#include "calc/icon_keywords.h"
#include "calc/registration_rules.h"
#include "calc/table_columns.h"
#include "core/text.h"
#include "ui/background.h"
#include "ui/pause.h"
#include "ui/twips.h"

#include <QLineEdit>
#include <QListWidget>

namespace memoran {

namespace {

// All in twips: the box ends at 480 + 330 = 810, the list starts 90 below it and ends at 2085,
// leaving 240 to the panel's bottom edge.
constexpr QSize kPanelSize = TwipsSize(1935, 2325);
constexpr QRect kBoxRect = TwipsRect(120, 480, 1635, 330);
constexpr QRect kListRect = TwipsRect(120, 900, 1635, 1185);

const QColor kPromptRed(255, 0, 0);
const QColor kTextBlack(0, 0, 0);
const char kManualPrompt[] = "手入力してください";
constexpr int kManualBlinks = 3;

} // namespace

CategoryPanel::CategoryPanel(Session& session, const SelectedCell& selected, QWidget* parent)
    : InputPanel(
        session, selected, QStringLiteral("CategoryPanel"), "記念日区分", kPanelSize, parent)
{
    m_box = AddBox(QStringLiteral("CategoryBox"), kBoxRect);
    LimitToMasterField(m_box);
    m_list = AddList(QStringLiteral("CategoryList"), kListRect);
    connect(m_list, &QListWidget::itemClicked, this, &CategoryPanel::Pick);
    // Qt reports the first click of a double click on its own, so Pick is called for the item as
    // well.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CategoryPanel::DoubleClick);
}

void CategoryPanel::Fill(const std::vector<std::string>& categories, int selected)
{
    FillList(m_list, categories, false);
    // An index outside the list, such as -1, leaves the box as it was. Setting the current row
    // sends no click, so Pick does not run and the box is filled here.
    if (selected >= 0 && selected < m_list->count()) {
        m_list->setCurrentRow(selected);
        m_box->setText(m_list->item(selected)->text());
    }
}

void CategoryPanel::Pick(QListWidgetItem* item)
{
    m_box->setText(item->text());
    if (item->text().toStdString() != kManualEntry)
        return;
    // The red prompt appears three times, with one pause shown and one blank each time, six in
    // all. The box ends empty and black, ready for typing.
    SetTextColour(m_box, kPromptRed);
    for (int i = 0; i < kManualBlinks; ++i) {
        m_box->setText(QString::fromUtf8(kManualPrompt));
        Pause(kFlashSeconds);
        m_box->clear();
        Pause(kFlashSeconds);
    }
    SetTextColour(m_box, kTextBlack);
    m_box->clear();
}

void CategoryPanel::DoubleClick(QListWidgetItem* item)
{
    Grid& table = Table();
    const std::string text = item->text().toStdString();
    // The manual entry is an instruction, not a category, so the cell is emptied instead of
    // receiving its text.
    if (text == kManualEntry) {
        m_box->clear();
        WriteSelectedCell(table, Selected(), {});
    } else {
        m_box->setText(item->text());
        WriteSelectedCell(table, Selected(), text);
    }
    MarkUnsaved();
}

void CategoryPanel::Confirm()
{
    Grid& table = Table();
    const std::string text = m_box->text().toStdString();
    const int row = Selected().row;
    // Rows below 1 take no category, and a text of spaces alone is not written. Trimming serves
    // only this test; the text goes in as typed.
    if (row > 0 && !TrimSpaces(text).empty()) {
        const bool automatic = IsAutomaticCategory(text);
        PaintCell(table, row, kMasterColCategory, kCellYellow);
        table.SetText(row, kMasterColCategory, text);
        // An automatic category fixes the frequency too, so both cells are written and flash
        // together: yellow before the pause, cyan after it.
        if (automatic) {
            PaintCell(table, row, kMasterColFrequency, kCellYellow);
            table.SetText(row, kMasterColFrequency, kAutomaticFrequency);
        }
        Pause(kFlashSeconds);
        PaintCell(table, row, kMasterColCategory, kCellCyan);
        if (automatic)
            PaintCell(table, row, kMasterColFrequency, kCellCyan);
    }
    // The icon is looked up from the box's text, and only a number above 0 counts as found. The
    // pause lets the icon be seen on the row before the panel hides.
    if (const int icon = LookUpKeywordIcon(text); icon > 0 && row > 0) {
        ShowIconOnRow(table, row, icon);
        Pause(kFlashSeconds);
        hide();
    }
    MarkUnsaved();
}

} // namespace memoran
