#pragma once

#include "screens/registration/input_panel.h"

#include <string_view>

class QListWidgetItem;

namespace memoran {

// "頻度設定": the frequency of the selected row, from a list filled each time
// the panel opens ("自動計算" only for the three automatic categories).
class FrequencyPanel : public InputPanel
{
    Q_OBJECT
public:
    FrequencyPanel(Session& session, const SelectedCell& selected, QWidget* parent);

    QListWidget* List() const { return m_list; }

    // The choices for a row of this category.
    void FillFor(std::string_view category);
    // The item straight into the cell.
    void DoubleClick(QListWidgetItem* item);
    void Confirm() override;

private:
    // Tall enough for the most choices the list offers, whatever the font's
    // line height: no choice half hidden behind a scroll bar.
    void FitToChoices();

    QListWidget* m_list = nullptr;
};

} // namespace memoran
