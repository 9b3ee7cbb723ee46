/*
 * Lets the user type a name or pick one from a sorted list, and writes it to the selected row. A
 * click fills only the box, while a double click also writes to the selected cell and leaves the
 * panel open. Confirm() writes what is in the box to the name column and closes the panel.
 */
#include "screens/registration/name_panel.h"

#include "screens/registration/registration_cells.h"
#include "screens/registration/registration_look.h"

#include "calc/table_columns.h"
#include "core/text.h"
#include "ui/pause.h"
#include "ui/twips.h"

#include <QLineEdit>
#include <QListWidget>

namespace memoran {

namespace {

constexpr QSize kPanelSize = TwipsSize(1875, 3315);
constexpr QRect kBoxRect = TwipsRect(120, 480, 1635, 330);
constexpr QRect kListRect = TwipsRect(120, 900, 1635, 2085);

} // namespace

NamePanel::NamePanel(Session& session, const SelectedCell& selected, QWidget* parent)
    : InputPanel(session, selected, QStringLiteral("NamePanel"), "氏名入力", kPanelSize, parent)
{
    m_box = AddBox(QStringLiteral("NameBox"), kBoxRect);
    LimitToMasterField(m_box);
    m_list = AddList(QStringLiteral("NameList"), kListRect);
    // Must be on before Fill(), because FillList() sorts only when the list has sorting enabled.
    m_list->setSortingEnabled(true);
    connect(m_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { m_box->setText(item->text()); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &NamePanel::DoubleClick);
}

void NamePanel::Fill(const std::vector<std::string>& names)
{
    FillList(m_list, names, false);
}

void NamePanel::DoubleClick(QListWidgetItem* item)
{
    m_box->setText(item->text());
    WriteSelectedCell(Table(), Selected(), item->text().toStdString());
    MarkUnsaved();
}

void NamePanel::Confirm()
{
    const std::string text = m_box->text().toStdString();
    // A box of nothing but spaces leaves the existing name in place. Trimming serves only this
    // test: the text is written as typed.
    if (Selected().row > 0 && !TrimSpaces(text).empty())
        WriteFlash(Table(), Selected().row, kMasterColName, text);
    Pause(kFlashSeconds);
    hide();
    MarkUnsaved();
}

} // namespace memoran
