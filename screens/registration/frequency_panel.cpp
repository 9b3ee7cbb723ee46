#include "screens/registration/frequency_panel.h"

#include "screens/registration/registration_cells.h"
#include "screens/registration/registration_look.h"

#include "calc/registration_rules.h"
#include "calc/table_columns.h"
#include "ui/pause.h"
#include "ui/twips.h"

#include <QListWidget>

namespace memoran {

namespace {

constexpr QSize kPanelSize = TwipsSize(1935, 1455);
constexpr QRect kListRect = TwipsRect(180, 480, 1575, 735);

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
        WriteFlash(Table(), Selected().row, kMasterColFrequency,
            selected.isEmpty() ? std::string() : selected.front()->text().toStdString());
    }
    Pause(kFlashSeconds);
    hide();
    MarkUnsaved();
}

} // namespace memoran
