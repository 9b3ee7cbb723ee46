#pragma once

#include "screens/registration/input_panel.h"

class QListWidgetItem;

namespace memoran {

// "氏名入力": the name of the selected row, typed or picked from the names
// of the master file.
class NamePanel : public InputPanel
{
    Q_OBJECT
public:
    NamePanel(Session& session, const SelectedCell& selected, QWidget* parent);

    QLineEdit* Box() const { return m_box; }
    QListWidget* List() const { return m_list; }

    // The names, kept sorted.
    void Fill(const std::vector<std::string>& names);
    // The item into the box and straight into the cell.
    void DoubleClick(QListWidgetItem* item);
    void Confirm() override;

private:
    QLineEdit* m_box = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace memoran
