#pragma once

#include "calc/contact_import.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace memoran {

// The preview's lines as a table: a check box, the category, the name (the
// one cell the user may change), the date and the reason a line is not
// checked. Lines that cannot go in have no check box to tick.
class ImportLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { kCheck, kCategory, kName, kDate, kReason, kColumnCount };

    ImportLinesModel(std::vector<ImportLine> lines, const Grid& master, NameRules rules,
        QObject* parent = nullptr);

    const std::vector<ImportLine>& Lines() const { return m_lines; }
    int CheckedCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void checkedCountChanged(int count);

private:
    std::vector<ImportLine> m_lines;
    const Grid& m_master;
    NameRules m_rules;
};

// "連絡先から取り込む": the dates found in a .vcf file, before anything
// goes into the table. Accepted, the checked lines are what the user chose.
class ContactImportDialog : public QDialog
{
    Q_OBJECT
public:
    ContactImportDialog(std::vector<ImportLine> lines, const QString& summary, const Grid& master,
        NameRules rules, QWidget* parent = nullptr);

    ImportLinesModel* Model() const { return m_model; }
    QTableView* Table() const { return m_table; }
    QLabel* Summary() const { return m_summary; }
    QPushButton* ImportButton() const { return m_importButton; }

private:
    void ShowCheckedCount(int count);

    ImportLinesModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_importButton = nullptr;
};

// The dialog's title and its confirm button.
inline constexpr char kContactImportTitle[] = "連絡先から取り込む";
inline constexpr char kContactImportConfirm[] = "取り込む";

} // namespace memoran
