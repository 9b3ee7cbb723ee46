#pragma once

#include "screens/registration/input_panel.h"

class QListWidgetItem;

namespace memoran {

// "記念日区分": the category of the selected row, picked or typed; "確定"
// also sets "自動計算" for the three automatic categories and the row's
// icon by keyword.
class CategoryPanel : public InputPanel
{
    Q_OBJECT
public:
    CategoryPanel(Session& session, const SelectedCell& selected, QWidget* parent);

    QLineEdit* Box() const { return m_box; }
    QListWidget* List() const { return m_list; }

    // The fixed categories, the one at `selected` in the box.
    void Fill(const std::vector<std::string>& categories, int selected);
    // A click: the item into the box; "手入力" blinks its prompt instead.
    void Pick(QListWidgetItem* item);
    // The item straight into the cell ("手入力" empties it).
    void DoubleClick(QListWidgetItem* item);
    void Confirm() override;

private:
    QLineEdit* m_box = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace memoran
