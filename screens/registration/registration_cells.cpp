/*
 * Paints and writes cells of a Grid passed in by the caller, and limits what a text box accepts.
 * The functions keep no state of their own, so colours and texts live in the grid. WriteFlash goes
 * through PaintCell twice, with a pause between.
 */
#include "screens/registration/registration_cells.h"

#include "screens/registration/registration_look.h"

#include "calc/table_columns.h"
#include "store/field_text.h"
#include "store/master_file.h"
#include "ui/pause.h"
#include "ui/qt_text.h"

#include <QLineEdit>
#include <QValidator>

namespace memoran {

namespace {

class FieldWidthValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        const std::string text = input.toStdString();
        // Invalid, not Intermediate, makes QLineEdit refuse the keystroke that would overrun the
        // field.
        return FitToFieldWidth(text, kMasterTextFieldBytes) == text ? Acceptable : Invalid;
    }
    void fixup(QString& input) const override
    {
        input = ToQString(FitToFieldWidth(input.toStdString(), kMasterTextFieldBytes));
    }
};

} // namespace

void PaintCell(Grid& table, int row, int col, Color colour)
{
    table.SetBackColor(row, col, row, col, colour);
}

void PaintDataCells(Grid& table, Color colour)
{
    // A table with only its header would otherwise give the range 1 to 0.
    if (table.Rows() > 1)
        table.SetBackColor(1, 1, table.Rows() - 1, table.Cols() - 1, colour);
}

void WriteFlash(Grid& table, int row, int col, const std::string& text)
{
    PaintCell(table, row, col, kCellYellow);
    table.SetText(row, col, text);
    Pause(kFlashSeconds);
    PaintCell(table, row, col, kCellCyan);
}

void ShowIconOnRow(Grid& table, int row, int n)
{
    table.SetPicture(row, kMasterColIcon, n);
    table.SetText(row, kMasterColIconNumber, std::to_string(n));
}

void WriteSelectedCell(Grid& table, const SelectedCell& cell, const std::string& text)
{
    if (cell.row > 0 && cell.col > 0)
        table.SetText(cell.row, cell.col, text);
}

void LimitToMasterField(QLineEdit* box)
{
    // setValidator takes no ownership; the box as parent frees the validator.
    box->setValidator(new FieldWidthValidator(box));
}

} // namespace memoran
