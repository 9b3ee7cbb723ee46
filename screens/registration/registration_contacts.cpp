/*
 * Turns the dates in a contact file into new rows of the master table, which reach the master file
 * with a later save. ImportContacts runs the whole path: it chooses and reads a file, builds
 * candidate lines, shows them for ticking and hands the ticked ones to AddImportedRows.
 * Cancelling, a failed read, an oversized file or an empty result ends the run with the table's
 * rows untouched. The file chooser and the preview can each be replaced by a function held in a
 * static.
 */
#include "screens/registration/registration_screen.h"

#include "screens/registration/contact_import_dialog.h"
#include "screens/registration/contact_import_dialog_testing.h"

#include "calc/icon_keywords.h"
#include "calc/registration_rules.h"
#include "calc/table_columns.h"
#include "store/contact_file.h"
#include "store/master_file.h"
#include "ui/boxes.h"
#include "ui/qt_text.h"
#include "ui/session.h"

#include <QDir>
#include <QFileDialog>

#include <string>

namespace memoran {

namespace {

const char kImportLocation[] = "連絡先取込 :  6201   ";
const char kContactFilter[] = "連絡先 (*.vcf *.VCF *.vcard)";
const char kAllFilesFilter[] = "すべてのファイル (*)";

// Returns a reference, so the setter can replace the one stored chooser; while that is empty,
// ChooseContactFile opens the real dialog.
ContactFileChooser& ChooserOverride()
{
    static ContactFileChooser chooser;
    return chooser;
}

ContactPreviewResponder& ResponderOverride()
{
    static ContactPreviewResponder responder;
    return responder;
}

QString ChooseContactFile(QWidget* parent)
{
    if (ChooserOverride())
        return ChooserOverride()(parent);
    const QString contacts = QString::fromUtf8(kContactFilter);
    // Starts the dialog on the contact filter; cancelling it returns an empty path, which ends the
    // import.
    QString selected = contacts;
    return QFileDialog::getOpenFileName(parent, QString::fromUtf8(kContactImportTitle),
        QDir::homePath(), contacts + QStringLiteral(";;") + QString::fromUtf8(kAllFilesFilter),
        &selected);
}

bool RunPreview(ContactImportDialog& dialog)
{
    if (ResponderOverride())
        return ResponderOverride()(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// Counts dates, not contacts: cards with 2, 0 and 1 dates give 3.
std::size_t DateCount(const std::vector<ContactCard>& cards)
{
    std::size_t count = 0;
    for (const ContactCard& card : cards)
        count += card.dates.size();
    return count;
}

// The last row holding anything in the four typed columns; 0 for none.
int LastFilledRow(const Grid& table)
{
    // Searching upwards makes the first hit the last filled row: with rows 1 and 5 filled it is 5,
    // so an import starts at row 6 and leaves the gap alone.
    for (int r = table.Rows() - 1; r >= 1; --r) {
        for (int c = kMasterColCategory; c <= kMasterColFrequency; ++c) {
            if (!table.Text(r, c).empty())
                return r;
        }
    }
    return 0;
}

} // namespace

void SetContactFileChooserForTesting(ContactFileChooser chooser)
{
    ChooserOverride() = std::move(chooser);
}

void SetContactPreviewResponderForTesting(ContactPreviewResponder responder)
{
    ResponderOverride() = std::move(responder);
}

void RegistrationScreen::ImportContacts()
{
    Build();
    HideAllPanels();
    const QString path = ChooseContactFile(this);
    if (path.isEmpty())
        return;
    ContactFile file;
    if (const IoResult read = ReadContactFile(path.toStdString(), &file); !read.ok()) {
        ShowErrorBox(kImportLocation, read);
        return;
    }
    // An oversized file can come back as a successful read, so it has its own test. The division
    // below drops fractions: a limit of 1.5 MB would be shown as 1.
    if (file.tooLarge) {
        ShowBox(SetMessageLines(m_session.messageLines,
                    {"このファイルは大きすぎるため読み込めません。",
                        "（" + std::to_string(kContactFileByteLimit / (1024 * 1024))
                            + "MBまでの連絡先ファイルを読み込めます）"}),
            BoxIcon::Exclamation, BoxButtons::Ok);
        return;
    }
    const std::string unreadable = file.unreadableCards == 0
        ? std::string()
        : "読めなかった連絡先が" + std::to_string(file.unreadableCards) + "件あります。";
    const NameRules rules = MasterNameRules();
    std::vector<ImportLine> lines = BuildImportLines(file.cards, m_session.master.table, rules);
    if (lines.empty()) {
        const std::string none = "このファイルには取り込める誕生日、結婚記念日がありません。";
        const std::string counted = "（連絡先 " + std::to_string(file.cards.size()) + "件）";
        ShowBox(unreadable.empty()
                ? SetMessageLines(m_session.messageLines, {none, counted})
                : SetMessageLines(m_session.messageLines, {none, counted, unreadable}),
            BoxIcon::Information, BoxButtons::Ok);
        return;
    }
    std::string summary = "連絡先 " + std::to_string(file.cards.size()) + "件から日付が "
        + std::to_string(DateCount(file.cards))
        + "件見つかりました。チェックした行を表に追加します。保存ボタンで確定します。";
    if (lines.size() >= kImportLineLimit)
        summary += "最初の" + std::to_string(kImportLineLimit) + "件だけを表示しています。";
    summary += unreadable;

    // The lines move into the dialog, so the ticks are read back from its model. AddImportedRows
    // gets pointers to lines, and the dialog outlives that call.
    ContactImportDialog dialog(
        std::move(lines), ToQString(summary), m_session.master.table, rules, this);
    if (!RunPreview(dialog))
        return;
    AddImportedRows(CheckedImportLines(dialog.Model()->Lines()));
}

void RegistrationScreen::AddImportedRows(const std::vector<const ImportLine*>& lines)
{
    if (lines.empty())
        return;
    Grid& table = m_session.master.table;
    const int first = LastFilledRow(table) + 1;
    // Kept before SetAllRowHeights and put back after it, so the header does not take row 1's
    // height.
    const int headerHeight = table.RowHeight(0);
    table.BeginUpdate();
    // The argument is the last row the import fills: 3 lines from row 6 give 6 - 1 + 3 = 8.
    KeepSpareRows(&table, first - 1 + int(lines.size()));
    table.SetAllRowHeights(table.RowHeight(1));
    table.SetRowHeight(0, headerHeight);
    // As typed into blank rows and confirmed in the category panel: the
    // category sets the computed frequency and its keyword's icon.
    int row = first;
    for (const ImportLine* line : lines) {
        SetRowTexts(&table, row++,
            {line->category, line->name, line->date, kAutomaticFrequency,
                std::to_string(LookUpKeywordIcon(line->category))});
    }
    table.EndUpdate();
    m_session.unsavedEdits = true;
    RefreshUnsavedMarker();
    BringRowIntoView(first);
    ShowBox(SetMessageLines(m_session.messageLines,
                {"連絡先から " + std::to_string(lines.size()) + "件を表に追加しました。",
                    "保存ボタンで記念日DBに登録されます。"}),
        BoxIcon::Information, BoxButtons::Ok);
}

} // namespace memoran
