#pragma once

#include "screens/registration/input_panel.h"

#include <array>

namespace memoran {

// "日付入力": year, month and day boxes over their lists; "確定" checks the
// three in that order, flashing the first that fails, and writes the date.
class DatePanel : public InputPanel
{
    Q_OBJECT
public:
    DatePanel(Session& session, const SelectedCell& selected, QWidget* parent);

    // 0 year, 1 month, 2 day.
    QLineEdit* Box(int i) const { return m_boxes.at(std::size_t(i)); }
    QListWidget* List(int i) const { return m_lists.at(std::size_t(i)); }

    void Fill(const std::vector<std::string>& years, const std::vector<std::string>& months,
        const std::vector<std::string>& days);
    void Confirm() override;

private:
    // Red for a moment, then white again.
    void FlashBox(QLineEdit* box);

    std::array<QLineEdit*, 3> m_boxes {};
    std::array<QListWidget*, 3> m_lists {};
};

} // namespace memoran
