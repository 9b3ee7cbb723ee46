/*
 * Offers the frequencies that suit a category and writes the chosen one to the selected row.
 * FillFor() must run before the panel is used for another category, as it replaces the choices and
 * then fits the panel to them. A double click writes at once and leaves the panel open; Confirm()
 * writes the selected item and closes it.
 */
#include "screens/registration/frequency_panel.h"

#include "screens/registration/registration_cells.h"
#include "screens/registration/registration_look.h"

#include "calc/registration_rules.h"
#include "calc/table_columns.h"
#include "ui/pause.h"
#include "ui/twips.h"

#include <QListWidget>

#include <algorithm>

namespace memoran {

namespace {

constexpr QSize kPanelSize = TwipsSize(1935, 1455);
constexpr QRect kListRect = TwipsRect(180, 480, 1575, 735);
// "自動計算", "毎年", "単独".
constexpr int kMostChoices = 3;

} // namespace

FrequencyPanel::FrequencyPanel(Session& session, const SelectedCell& selected, QWidget* parent)
    : InputPanel(
        session, selected, QStringLiteral("FrequencyPanel"), "頻度設定", kPanelSize, parent)
{
    m_list = AddList(QStringLiteral("FrequencyList"), kListRect);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &FrequencyPanel::DoubleClick);
}

void FrequencyPanel::FillFor(std::string_view category)
{
    FillList(m_list, FrequencyChoices(category), false);
    FitToChoices();
}

void FrequencyPanel::FitToChoices()
{
    if (m_list->count() == 0)
        return;
    // The rows are alike: one row's height stands for all.
    const int rows = m_list->sizeHintForRow(0) * kMostChoices + 2 * m_list->frameWidth();
    // The list never gets smaller than its designed height, and the panel grows by the same
    // amount. If that height were 49 and a row took 20 with a frame of 1, then 3 * 20 + 2 = 62, so
    // both would grow by 13.
    const int height = std::max(kListRect.height(), rows);
    m_list->resize(kListRect.width(), height);
    resize(kPanelSize.width(), kPanelSize.height() + height - kListRect.height());
}

void FrequencyPanel::DoubleClick(QListWidgetItem* item)
{
    WriteSelectedCell(Table(), Selected(), item->text().toStdString());
    MarkUnsaved();
}

void FrequencyPanel::Confirm()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (Selected().row > 0) {
        // With no item selected an empty string is written, which clears the frequency. Refilling
        // the list drops the selection, so this also happens when nothing is picked after
        // FillFor().
        WriteFlash(Table(), Selected().row, kMasterColFrequency,
            selected.isEmpty() ? std::string() : selected.front()->text().toStdString());
    }
    Pause(kFlashSeconds);
    hide();
    MarkUnsaved();
}

} // namespace memoran
