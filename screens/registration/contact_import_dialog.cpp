/*
 * Shows the dates found in contacts as a table in which the user ticks lines and corrects names
 * before accepting them. The model owns the lines. The view reads them through data() and flags()
 * and sends ticks and names back through setData(), which announces the changed row and then the
 * new checked count. The dialog follows that count to label and enable its confirm button. The
 * master grid is only read here, and the user's choices stay in the model for whoever opened the
 * dialog.
 */
#include "screens/registration/contact_import_dialog.h"

#include "core/text.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"

#include <QBrush>
#include <QColor>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace memoran {

namespace {

// Indexed by column number in headerData(), so the order must follow the Column enum: a new column
// needs its string at the same position.
const char* const kHeaders[] = {"取込", "記念日区分", "氏名", "日付", "取り込まない理由"};
const QColor kReasonColour(192, 0, 0);
const QColor kUnimportableColour(128, 128, 128);
constexpr int kDialogWidth = 760;
constexpr int kDialogHeight = 520;

} // namespace

// The lines and the rules are moved in and belong to the model, but the master grid is held by
// reference: it must outlive the model, since each name edit is checked against it again.
ImportLinesModel::ImportLinesModel(
    std::vector<ImportLine> lines, const Grid& master, NameRules rules, QObject* parent)
    : QAbstractTableModel(parent)
    , m_lines(std::move(lines))
    , m_master(master)
    , m_rules(std::move(rules))
{
}

int ImportLinesModel::CheckedCount() const
{
    // Counted from the lines on each call, so no stored number has to be kept in step with ticks
    // and rechecks.
    return int(CheckedImportLines(m_lines).size());
}

int ImportLinesModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no rows beneath them.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int ImportLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ImportLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ImportLine& line = m_lines[std::size_t(index.row())];
    if (role == Qt::CheckStateRole && index.column() == kCheck)
        return line.checked ? Qt::Checked : Qt::Unchecked;
    // The edit role returns the same text as the display role, so the name editor opens on the
    // current name and not on an empty box.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case kCategory:
            return ToQString(line.category);
        case kName:
            return ToQString(line.name);
        case kDate:
            return ToQString(line.date);
        case kReason:
            return ToQString(line.reason);
        default:
            return {};
        }
    }
    if (role == Qt::ForegroundRole) {
        // Tested before the importable flag, so the reason stays red on a line that cannot go in,
        // while the other cells of that line turn grey.
        if (index.column() == kReason)
            return QBrush(kReasonColour);
        if (!line.importable)
            return QBrush(kUnimportableColour);
    }
    return {};
}

QVariant ImportLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < kColumnCount ? QString::fromUtf8(kHeaders[section])
                                                  : QVariant();
}

Qt::ItemFlags ImportLinesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ImportLine& line = m_lines[std::size_t(index.row())];
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kCheck && line.importable)
        flags |= Qt::ItemIsUserCheckable;
    // A name can be put right; a date the card does not give cannot.
    if (index.column() == kName && line.dateReads)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ImportLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    const std::size_t row = std::size_t(index.row());
    ImportLine& line = m_lines[row];
    // The conditions of flags() are tested again: flags only guide the view, and a direct call
    // could otherwise tick a line that cannot be imported.
    if (index.column() == kCheck && role == Qt::CheckStateRole) {
        if (!line.importable)
            return false;
        // Qt::Checked is 2, so a plain true, which converts to 1, would untick the line.
        line.checked = value.toInt() == Qt::Checked;
    } else if (index.column() == kName && role == Qt::EditRole && line.dateReads) {
        // The trimmed name must be stored first: the recheck is given the lines and a row number,
        // not the new text.
        line.name = std::string(TrimSpaces(value.toString().toStdString()));
        RecheckImportLine(&m_lines, row, m_master, m_rules);
    } else {
        return false;
    }
    // The whole row is announced, not just the edited cell, because after a recheck its tick,
    // reason and colours may differ too.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumnCount - 1));
    emit checkedCountChanged(CheckedCount());
    return true;
}

ContactImportDialog::ContactImportDialog(std::vector<ImportLine> lines, const QString& summary,
    const Grid& master, NameRules rules, QWidget* parent)
    : QDialog(parent)
    , m_model(new ImportLinesModel(std::move(lines), master, std::move(rules), this))
{
    setObjectName(QStringLiteral("ContactImportDialog"));
    setWindowTitle(QString::fromUtf8(kContactImportTitle));
    setFont(MakeFont(kMeiryoUi, 9));
    resize(kDialogWidth, kDialogHeight);

    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(summary, this);
    m_summary->setObjectName(QStringLiteral("ContactImportSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("ContactImportTable"));
    // The model is set before the column widths below, because a header without a model has no
    // sections to resize.
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::SelectedClicked);
    // The four fixed widths add up to 438 of the dialog's 760 pixels; the reason column stretches
    // over what is left.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->setColumnWidth(ImportLinesModel::kCheck, 48);
    m_table->setColumnWidth(ImportLinesModel::kCategory, 90);
    m_table->setColumnWidth(ImportLinesModel::kName, 190);
    m_table->setColumnWidth(ImportLinesModel::kDate, 110);
    layout->addWidget(m_table);

    auto* buttons = new QDialogButtonBox(this);
    m_importButton = buttons->addButton(
        QString::fromUtf8(kContactImportConfirm), QDialogButtonBox::AcceptRole);
    m_importButton->setObjectName(QStringLiteral("ContactImportConfirm"));
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_model, &ImportLinesModel::checkedCountChanged, this,
        &ContactImportDialog::ShowCheckedCount);
    // The signal comes only with an edit, so the first count is shown by hand. The button must
    // already exist at this point.
    ShowCheckedCount(m_model->CheckedCount());
}

void ContactImportDialog::ShowCheckedCount(int count)
{
    // Both places are filled in one call, so a percent sign in the caption could not be taken for
    // a marker. A count of 3 gives "取り込む（3件）"; 0 also disables the button.
    m_importButton->setText(
        QStringLiteral("%1（%2件）")
            .arg(QString::fromUtf8(kContactImportConfirm), QString::number(count)));
    m_importButton->setEnabled(count > 0);
}

} // namespace memoran
