/*
 * Runs the import of contact cards on the registration screen from the choice of a .vcf file to
 * the rows it leaves in the table, and in one case on to the master file and the database. The
 * file dialog and the preview are replaced by two hooks, and message boxes take their answers from
 * a queue in m_boxes. The import runs to its end inside one call, so each test sets its hooks and
 * queues its answers before starting it. The fixture puts one registration in row 1 before every
 * test, so imported rows are expected from row 2 on.
 */
#include "screens/registration/contact_import_dialog.h"
#include "screens/registration/contact_import_dialog_testing.h"
#include "screens/registration/registration_screen.h"

#include "calc/table_columns.h"
#include "store/anniversary_db.h"
#include "store/contact_file_testing.h"
#include "store/master_file.h"
#include "support/frame_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <fstream>
#include <string>
#include <vector>

using namespace memoran;

namespace {

// The macro has to expand to a string literal, because it is joined to the folder path at compile
// time.
QString Fixture(const char* name)
{
    return QStringLiteral(MEMORAKU_SOURCE_DIR "/tests/fixtures/contacts/")
        + QString::fromUtf8(name);
}

// One line of the preview as plain values, copied so that later changes to the model do not reach
// it.
struct Shown
{
    bool checked;
    QString category;
    QString name;
    QString date;
    QString reason;
};

// Reads the lines through the model's index and data roles, as a view would, so the checks see
// what the user sees and not how the model stores it.
std::vector<Shown> ShownLines(const ImportLinesModel& model)
{
    std::vector<Shown> lines;
    for (int r = 0; r < model.rowCount(); ++r) {
        const auto text = [&](int c) { return model.index(r, c).data().toString(); };
        // The tick is held under its own role, not as text. A cell without a check state gives an
        // invalid variant, which toInt turns into 0, and so counts as unticked.
        lines.push_back({model.index(r, ImportLinesModel::kCheck).data(Qt::CheckStateRole).toInt()
                == Qt::Checked,
            text(ImportLinesModel::kCategory), text(ImportLinesModel::kName),
            text(ImportLinesModel::kDate), text(ImportLinesModel::kReason)});
    }
    return lines;
}

} // namespace

// "連絡先から取り込む" on the registration screen: the preview of a .vcf
// file, the rows it adds as if typed and the save that writes them.
class ContactImportTest : public QObject, protected memoran::test::FrameFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        // Has to come first, since the lines below use the session. The occasions expected in
        // savedImportReachesMasterAndDatabase fall in the year given here.
        QVERIFY(StartFrame(
            Ymd {std::chrono::year(2026), std::chrono::month(12), std::chrono::day(18)}));
        // One registration on file, which a card gives again.
        Grid& table = m_session->master.table;
        SetUpMasterTable(&table);
        SetRowTexts(&table, 1, {"誕生日", "山田 太郎", "1950/05/05", "自動計算", "1"});
        // Written to disk as well, so that the table and the master file agree when a test goes on
        // to save.
        QVERIFY(SaveMasterFile(MasterFilePath(m_session->folder), &m_session->master).ok());
        // Cleared last, because the tests use this flag to tell whether the import changed
        // anything.
        m_session->unsavedEdits = false;
    }

    void cleanup()
    {
        // The hooks live outside the test object and may hold lambdas that refer to a finished
        // test's local variables. QTest runs cleanup after a failed test too, so the next one
        // never meets them.
        SetContactFileChooserForTesting({});
        SetContactPreviewResponderForTesting({});
        StopFrame();
    }

    void previewShowsTheRulesAndConfirmAddsRows();
    void editedNameGoesIn();
    void cancelChangesNothing();
    void fileWithoutDatesSaysSo_data();
    void fileWithoutDatesSaysSo();
    void savedImportReachesMasterAndDatabase();
    void parserThatCannotBeLoadedGivesTheErrorBox();

private:
    RegistrationScreen* Screen() const { return m_frame->Registration(); }
    Grid& Table() const { return m_session->master.table; }

    // The path is captured by value, as the chooser is called after this function has returned. An
    // empty path stands for a cancelled file dialog.
    void ChooseFile(const QString& path)
    {
        SetContactFileChooserForTesting([path](QWidget*) { return path; });
    }
};

// Of the three dates found, the first is new, the second is already registered in row 1 and the
// third repeats another line. Only the first comes ticked, so one row is added.
void ContactImportTest::previewShowsTheRulesAndConfirmAddsRows()
{
    ChooseFile(Fixture("broken_in_the_middle.vcf"));
    bool previewed = false;
    SetContactPreviewResponderForTesting([&](ContactImportDialog& dialog) {
        previewed = true;
        // QVERIFY and QCOMPARE leave their function with a plain return, which a lambda returning
        // bool does not accept. The inner lambda takes that return; after a failed check the
        // responder still confirms and the import runs on.
        [&] {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("連絡先から取り込む"));
            QVERIFY(dialog.Summary()->text().contains(QStringLiteral("連絡先 4件から日付が 3件")));
            QVERIFY(dialog.Summary()->text().contains(QStringLiteral("読めなかった連絡先が1件")));
            const std::vector<Shown> lines = ShownLines(*dialog.Model());
            // Checked before the lines are indexed: a wrong count leaves the inner lambda here, so
            // lines[2] is not read past the end.
            QCOMPARE(lines.size(), std::size_t(3));
            QVERIFY(lines[0].checked);
            QCOMPARE(lines[0].name, QStringLiteral("山本 大輔"));
            QCOMPARE(lines[0].date, QStringLiteral("1970/07/07"));
            QVERIFY(!lines[1].checked);
            QCOMPARE(lines[1].reason, QStringLiteral("登録済み"));
            QVERIFY(!lines[2].checked);
            QCOMPARE(lines[2].reason, QString::fromUtf8(kImportRepeated));
            QCOMPARE(dialog.ImportButton()->text(), QStringLiteral("取り込む（1件）"));
            QVERIFY(dialog.Table()->model() == dialog.Model());
        }();
        return true;
    });
    // Queued before the click, because mouseClick returns only after the whole import, its closing
    // box included.
    m_boxes->Answer(kAnswerOk);
    QTest::mouseClick(Screen()->ImportContactsButton(), Qt::LeftButton);
    // If the preview were not opened, none of the checks inside the responder would have run and
    // nothing else would say so.
    QVERIFY(previewed);
    QCOMPARE(m_boxes->Single().text,
        std::string(
            "連絡先から 1件を表に追加しました。\r  \r保存ボタンで記念日DBに登録されます。\r  \r"));

    // Into the first blank row, as the category panel would fill it.
    QCOMPARE(Table().Text(2, kMasterColCategory), std::string_view("誕生日"));
    QCOMPARE(Table().Text(2, kMasterColName), std::string_view("山本 大輔"));
    QCOMPARE(Table().Text(2, kMasterColDate), std::string_view("1970/07/07"));
    QCOMPARE(Table().Text(2, kMasterColFrequency), std::string_view("自動計算"));
    QCOMPARE(Table().Text(2, kMasterColIconNumber), std::string_view("1"));
    // The row has no record number, as it is not in the master file yet.
    QCOMPARE(Table().Text(2, kMasterColRecord), std::string_view(""));
    // Row 0, two registrations and five rows below them make 8, so row 7 in the next check is the
    // last one and must be as high as the first.
    QCOMPARE(Table().Rows(), 1 + 2 + 5);
    QCOMPARE(Table().RowHeight(7), Table().RowHeight(1));
    // Not saved: the guard asks as for typed rows.
    QVERIFY(m_session->unsavedEdits);
    QCOMPARE(Screen()->UnsavedMarker()->text(), QStringLiteral("*"));
}

void ContactImportTest::editedNameGoesIn()
{
    ChooseFile(Fixture("phone_21_quoted_printable.vcf"));
    SetContactPreviewResponderForTesting([](ContactImportDialog& dialog) {
        ImportLinesModel& model = *dialog.Model();
        // Too long for the field: no box to tick until the name is shortened.
        const QModelIndex check = model.index(2, ImportLinesModel::kCheck);
        // If the line could be ticked already, the import is cancelled here, and the table checks
        // below then fail.
        if (model.flags(check) & Qt::ItemIsUserCheckable)
            return false;
        // The blanks around the name are there on purpose: the table must show it without them but
        // with the one inside. The line is not ticked by hand, so giving it a fitting name has to
        // be enough to bring it in.
        model.setData(
            model.index(2, ImportLinesModel::kName), QStringLiteral(" 佐藤 健太郎 "), Qt::EditRole);
        model.setData(model.index(1, ImportLinesModel::kCheck), Qt::Unchecked, Qt::CheckStateRole);
        return true;
    });
    m_boxes->Answer(kAnswerOk);
    Screen()->ImportContacts();
    QCOMPARE(Table().Text(2, kMasterColName), std::string_view("山田 花子"));
    QCOMPARE(Table().Text(2, kMasterColDate), std::string_view("1980/03/15"));
    QCOMPARE(Table().Text(3, kMasterColName), std::string_view("佐藤 健太郎"));
    QCOMPARE(Table().Text(3, kMasterColDate), std::string_view("1992/08/20"));
    QCOMPARE(Table().Text(4, kMasterColCategory), std::string_view(""));
    QCOMPARE(Table().Rows(), 1 + 3 + 5);
}

void ContactImportTest::cancelChangesNothing()
{
    ChooseFile(Fixture("phone_30_apple.vcf"));
    SetContactPreviewResponderForTesting([](ContactImportDialog&) { return false; });
    const int rows = Table().Rows();
    Screen()->ImportContacts();
    // No answer was queued: a cancelled import must not show a box, not even to say that nothing
    // was added.
    QVERIFY(m_boxes->Requests().empty());
    QCOMPARE(Table().Rows(), rows);
    QCOMPARE(Table().Text(2, kMasterColCategory), std::string_view(""));
    QVERIFY(!m_session->unsavedEdits);

    // Nor does a cancelled file dialog.
    ChooseFile(QString());
    Screen()->ImportContacts();
    QVERIFY(m_boxes->Requests().empty());
}

void ContactImportTest::fileWithoutDatesSaysSo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no dates") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:中村 優子\r\n"
                                            "TEL:03-1234-5678\r\nEND:VCARD\r\n")
                              << QStringLiteral(
                                     "このファイルには取り込める誕生日、結婚記念日がありません。"
                                     "\r  \r（連絡先 1件）\r  \r");
    // The length is given because the data starts with a zero byte, where the constructor would
    // otherwise stop. Seven bytes up to \x04 and seven for " binary" make 14.
    QTest::newRow("not a vcard") << QByteArray("\x00\x01\x02PK\x03\x04 binary", 14)
                                 << QStringLiteral(
                                        "このファイルには取り込める誕生日、結婚記念日がありません。"
                                        "\r  \r（連絡先 0件）\r  \r");
    // The card ends inside its date and has no END line, so it counts as one unreadable contact
    // and not among the contacts read.
    QTest::newRow("cut off") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:途中\r\nBDAY:1990-")
                             << QStringLiteral(
                                    "このファイルには取り込める誕生日、結婚記念日がありません。"
                                    "\r  \r（連絡先 0件）\r  \r"
                                    "読めなかった連絡先が1件あります。\r  \r");
}

void ContactImportTest::fileWithoutDatesSaysSo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const std::string path = m_folder->path().toStdString() + "/contacts.vcf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import opens it. Binary mode keeps the line ends and the zero byte as given.
    std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
    ChooseFile(QString::fromStdString(path));
    SetContactPreviewResponderForTesting([](ContactImportDialog&) {
        // QFAIL would return without a value, which does not fit a lambda returning bool, so the
        // failure is recorded by the function behind it.
        QTest::qFail("no preview expected", __FILE__, __LINE__);
        return false;
    });
    m_boxes->Answer(kAnswerOk);
    Screen()->ImportContacts();
    QCOMPARE(QString::fromStdString(m_boxes->Single().text), expected);
    QVERIFY(!m_session->unsavedEdits);
}

void ContactImportTest::savedImportReachesMasterAndDatabase()
{
    ChooseFile(Fixture("contacts_40.vcf"));
    SetContactPreviewResponderForTesting([](ContactImportDialog&) { return true; });
    m_boxes->Answer(kAnswerOk);
    Screen()->ImportContacts();
    // The normal save: its question, then its done box.
    m_boxes->Answer(kAnswerYes);
    m_boxes->Answer(kAnswerOk);
    Screen()->Save();
    QVERIFY(!m_session->unsavedEdits);

    // Read into a fresh MasterData, so that the rows compared come from the file and not from the
    // session's table.
    MasterData saved;
    QVERIFY(LoadMasterTable(MasterFilePath(m_session->folder), &saved).ok());
    QCOMPARE(saved.table.Rows(), 1 + 3 + 5);
    const MasterRowTexts expected[] = {
        {"誕生日", "山田 太郎", "1950/05/05", "自動計算", "1"},
        {"結婚", "田中 次郎", "1999/05/05", "自動計算", "2"},
        {"誕生日", "渡辺 和子", "1945/10/15", "自動計算", "1"},
    };
    for (int r = 1; r <= 3; ++r)
        QVERIFY(RowTexts(saved.table, r) == expected[r - 1]);

    // Their occasions are generated: the birthday of 2026 and the wedding's
    // 27th year among them.
    std::vector<AnniversaryEntry> entries;
    // The condition accepts every record, so the whole database is read.
    QVERIFY(ReadExistingDbRecordsWhere(
        DbFilePath(m_session->folder), [](std::string_view) { return true; }, &entries)
                .ok());
    const auto has = [&](const char* date, const char* name) {
        return std::any_of(entries.begin(), entries.end(),
            [&](const AnniversaryEntry& e) { return e.date == date && e.name == name; });
    };
    // The birthday of 1945/10/15 falls on 2026/10/15, and the wedding of 1999/05/05 reaches its
    // 27th year on 2026/05/05. The last check makes sure the wedding gives no entry on another
    // day, 2026/03/15.
    QVERIFY(has("2026/10/15", "渡辺 和子"));
    QVERIFY(has("2026/05/05", "田中 次郎"));
    QVERIFY(!has("2026/03/15", "田中 次郎"));
}

QTEST_MAIN(ContactImportTest)
// Evolution's library is opened at the first file: when it cannot be
// loaded the import reports it in the error box, as a file it cannot read.
void ContactImportTest::parserThatCannotBeLoadedGivesTheErrorBox()
{
    ChooseFile(Fixture("phone_30_apple.vcf"));
    SetContactPreviewResponderForTesting([](ContactImportDialog&) {
        QTest::qFail("no preview expected", __FILE__, __LINE__);
        return false;
    });
    const int rows = Table().Rows();
    UseVCardLibraryForTesting("libmemoran-missing-vcard.so.0");
    m_boxes->Answer(kAnswerOk);
    Screen()->ImportContacts();
    // Done ahead of the checks, because a failing check returns at once and cleanup does not touch
    // this setting.
    UseVCardLibraryForTesting("");
    const QString text = QString::fromStdString(m_boxes->Single().text);
    QVERIFY2(text.contains(QStringLiteral("エラーの場所： 連絡先取込")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("エラー番号： 48")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("libmemoran-missing-vcard.so.0")), qPrintable(text));
    QCOMPARE(Table().Rows(), rows);
    QVERIFY(!m_session->unsavedEdits);
}

#include "contact_import_qtest.moc"
