/*
 * Checks how edits to the master table that have not been saved are found, carried over a reload
 * and kept in a text file. UnsavedRows compares the table with what was last loaded or saved. Its
 * rows can then be put back where they were typed or appended below the reloaded ones. The later
 * tests write such rows as a snapshot, with the state of the master file beside them, and expect a
 * damaged text to be refused as a whole.
 */
#include "store/unsaved_rows.h"

#include "calc/table_columns.h"
#include "core/atomic_writer.h"
#include "core/data_folder.h"
#include "store/master_file.h"
#include "support/store_tables.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace memoran {
namespace {

using test::Tables;

MasterRowTexts Texts(const char* category, const char* name, const char* date,
    const char* frequency, const char* icon = "0")
{
    return {category, name, date, frequency, icon};
}

// The icon numbers matter: later tests expect picture 3 for this row, and "3.0" to count as the
// same value.
const MasterRowTexts kTaro = Texts("誕生日", "山田太郎", "1980/04/02", "自動計算", "3");
const MasterRowTexts kHanako = Texts("結婚", "山田花子", "2005/06/10", "自動計算", "7");
const MasterRowTexts kTrip = Texts("旅行", "京都", "2024/11/03", "単独", "0");

class UnsavedRowsTest : public test::StoreTablesTest
{
protected:
    // A master of the given rows (an empty one is a gap), saved and loaded
    // again as the program starts with it.
    void LoadMasterOf(const std::vector<MasterRowTexts>& rows)
    {
        MasterData& master = Tables().master;
        SetUpMasterTable(&master.table);
        for (std::size_t i = 0; i < rows.size(); ++i)
            SetRowTexts(&master.table, int(i + 1), rows[i]);
        // A failed ASSERT here returns from this helper only; the test that called it carries on.
        // The save has to come before the load, because loading is what gives the rows their
        // record numbers.
        ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &master).ok());
        ASSERT_TRUE(LoadMasterTable(MasterFilePath(m_data), &master).ok());
    }

    static Grid& Table() { return Tables().master.table; }
};

TEST_F(UnsavedRowsTest, AFreshlyLoadedTableHasNone)
{
    LoadMasterOf({kTaro, {}, kHanako});
    EXPECT_TRUE(UnsavedRows(Tables().master).empty());
}

// An expected row is its place in the table, its record number (0 if it has none yet) and its
// texts. The edit is a plain function pointer, so the lambdas below cannot capture anything.
struct EditCase
{
    const char* what;
    void (*edit)(Grid& table);
    std::vector<UnsavedRow> expected;
};

void PrintTo(const EditCase& c, std::ostream* out)
{
    *out << c.what;
}

class UnsavedRowsEditTest : public UnsavedRowsTest, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(UnsavedRowsEditTest, FindsWhatASaveWouldChange)
{
    // Rows 1 and 3 saved, row 2 a gap, rows 4.. blank.
    LoadMasterOf({kTaro, {}, kHanako});
    GetParam().edit(Table());
    EXPECT_EQ(UnsavedRows(Tables().master), GetParam().expected);
}

// A gap between saved rows has a record of its own, hence {2, 2}, while rows below the last record
// carry 0. An emptied row is reported with empty texts, because a save would clear its record. The
// last two cases expect nothing: what counts is whether the saved bytes would change, not whether
// the text differs.
INSTANTIATE_TEST_SUITE_P(Edits, UnsavedRowsEditTest,
    ::testing::Values(EditCase {"a saved row's name changed",
                          [](Grid& t) { t.SetText(3, kMasterColName, "山田華子"); },
                          {{3, 3, Texts("結婚", "山田華子", "2005/06/10", "自動計算", "7")}}},
        EditCase {
            "a new row typed below", [](Grid& t) { SetRowTexts(&t, 4, kTrip); }, {{4, 0, kTrip}}},
        EditCase {"the gap filled in", [](Grid& t) { SetRowTexts(&t, 2, kTrip); }, {{2, 2, kTrip}}},
        EditCase {"a saved row emptied", [](Grid& t) { SetRowTexts(&t, 1, {}); }, {{1, 1, {}}}},
        EditCase {"only an icon put on a blank row",
            [](Grid& t) { SetRowTexts(&t, 5, Texts("", "", "", "", "4")); },
            {{5, 0, Texts("", "", "", "", "4")}}},
        EditCase {"a name without its category (refused by a save, still typed)",
            [](Grid& t) { t.SetText(6, kMasterColName, "未定"); },
            {{6, 0, Texts("", "未定", "", "", "")}}},
        // The field is padded with blanks: the save writes the same bytes.
        EditCase {"a trailing blank after a saved name",
            [](Grid& t) { t.SetText(1, kMasterColName, "山田太郎 "); }, {}},
        EditCase {"the icon number written as another text of the same value",
            [](Grid& t) { t.SetText(1, kMasterColIconNumber, "3.0"); }, {}}));

TEST_F(UnsavedRowsTest, NoneRightAfterASave)
{
    LoadMasterOf({kTaro});
    SetRowTexts(&Table(), 2, kTrip);
    Table().SetText(1, kMasterColDate, "1980/04/03");
    // One changed row and one new one; without this check the empty result after the save would
    // prove little.
    ASSERT_EQ(UnsavedRows(Tables().master).size(), 2u);
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_TRUE(UnsavedRows(Tables().master).empty());
}

TEST_F(UnsavedRowsTest, AppendedRowsFollowTheReloadedOnesWithoutRecordNumbers)
{
    LoadMasterOf({kTaro, kHanako});
    // The old places do not matter when appending: the row from 2 goes to 3 and the one from 9
    // goes to 4, directly below the two loaded rows.
    const std::vector<UnsavedRow> rows = {{1, 1, {}}, {2, 2, kTrip}, {9, 0, kTaro}};
    const std::vector<int> placed = AppendUnsavedRows(rows, &Tables().master);
    // The emptied row has nothing to append.
    EXPECT_EQ(placed, (std::vector<int> {3, 4}));
    EXPECT_EQ(RowTexts(Table(), 1), kTaro);
    EXPECT_EQ(RowTexts(Table(), 3), kTrip);
    EXPECT_EQ(RowTexts(Table(), 4), kTaro);
    // Both number columns stay blank until a save gives the rows their records.
    for (int r : placed) {
        EXPECT_EQ(Table().Text(r, kMasterColRecord), "");
        EXPECT_EQ(Table().Text(r, kMasterColRow), "");
    }
    EXPECT_EQ(Table().Style(4, kMasterColIcon).picture, 3);
    // One heading row, four filled rows and five spare ones make 10, so row 9 below is the last
    // spare row.
    EXPECT_EQ(Table().Rows(), 1 + 4 + 5);
    EXPECT_EQ(Table().RowHeight(9), Table().RowHeight(1));
    // A save writes them as records 3 and 4.
    ASSERT_TRUE(SaveMasterFile(MasterFilePath(m_data), &Tables().master).ok());
    EXPECT_EQ(Tables().master.count, 4);
}

TEST_F(UnsavedRowsTest, PutBackRestoresTheTableAsItWasTyped)
{
    LoadMasterOf({kTaro, {}, kHanako});
    SetRowTexts(&Table(), 2, kTrip);
    SetRowTexts(&Table(), 3, {});
    // Makes sure that row 12 exists before something is typed into it.
    KeepSpareRows(&Table(), 12);
    SetRowTexts(&Table(), 12, kTaro);
    const std::vector<UnsavedRow> typed = UnsavedRows(Tables().master);
    // Row 2 filled in, row 3 emptied and row 12 new.
    ASSERT_EQ(typed.size(), 3u);

    ASSERT_TRUE(LoadMasterTable(MasterFilePath(m_data), &Tables().master).ok());
    // Unlike AppendUnsavedRows, this returns each row to its own place, and the emptied row 3 is
    // emptied again.
    EXPECT_EQ(PutBackUnsavedRows(typed, &Tables().master), (std::vector<int> {2, 3, 12}));
    // Comparing anew gives the same list, record numbers included, so a second reload could be
    // handled in the same way.
    EXPECT_EQ(UnsavedRows(Tables().master), typed);
    EXPECT_EQ(RowTexts(Table(), 1), kTaro);
    EXPECT_EQ(Table().Rows(), 1 + 12 + 5);
}

TEST(UnsavedRowsFileTest, ComposedTextReadsBackExactly)
{
    UnsavedSnapshot snapshot;
    snapshot.master.exists = true;
    snapshot.master.size = 216;
    snapshot.master.hash = 0x0123456789abcdefull;
    // The name holds each character that needs an escape: tab separates fields, a line feed ends a
    // row, and the backslash starts the escapes themselves. An entirely empty row must survive
    // too, as it stands for an emptied one.
    snapshot.rows = {{2, 2, Texts("旅行", "タブ\tと改行\nと\\と\r", "2024/11/03", "単独", "12")},
        {7, 0, {}}, {8, 0, Texts("誕生日", "髙橋①～", "", "", "")}};
    const std::string text = ComposeUnsavedRows(snapshot);
    // The inner find gives the end of the first line and the outer one that of the second, so this
    // compares the two heading lines. The hash is written as 16 digits with its leading zero.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
        "memoraku unsaved rows 1\nmaster\t1\t216\t0123456789abcdef\n");
    EXPECT_NE(text.find("row\t2\t2\t旅行\tタブ\\tと改行\\nと\\\\と\\r\t2024/11/03\t単独\t12\n"),
        std::string::npos);
    UnsavedSnapshot back;
    ASSERT_TRUE(ParseUnsavedRows(text, &back));
    EXPECT_EQ(back.rows, snapshot.rows);
    EXPECT_TRUE(back.master.exists);
    EXPECT_EQ(back.master.size, 216u);
    EXPECT_EQ(back.master.hash, snapshot.master.hash);
}

TEST(UnsavedRowsFileTest, AnythingButAWholeFileIsRefused)
{
    const std::string good = "memoraku unsaved rows 1\nmaster\t0\t0\t0000000000000000\n"
                             "row\t1\t0\ta\tb\tc\td\t0\n";
    UnsavedSnapshot snapshot;
    // The good text has to parse first, otherwise the refusals below could have another cause than
    // the one change made in each.
    ASSERT_TRUE(ParseUnsavedRows(good, &snapshot));
    // Where a bad line follows a good row, the good row must not be returned either. The master
    // line needs 0 or 1 as its first field and a hash of full length.
    const std::vector<std::string> bad = {
        "",
        good.substr(0, good.size() - 1), // cut before the last line end
        good.substr(0, good.size() - 5),
        "memoraku unsaved rows 2\n" + good.substr(good.find('\n') + 1),
        "memoraku unsaved rows 1\nmaster\t1\t0\t00\n",
        "memoraku unsaved rows 1\nmaster\t2\t0\t0000000000000000\n",
        good + "row\t1\t0\ta\tb\tc\td\n", // a field short
        good + "row\t1\t0\ta\tb\tc\td\t0\textra\n",
        good + "row\t0\t0\ta\tb\tc\td\t0\n", // rows start at 1
        good + "row\t1\t-1\ta\tb\tc\td\t0\n",
        good + "row\t1\t0\ta\\x\tb\tc\td\t0\n", // an escape we never write
        good + "row\t1\t0\ta\\\tb\tc\td\t0\n",
        good + "line\t1\t0\ta\tb\tc\td\t0\n",
    };
    for (const std::string& text : bad) {
        // Filled before each try, so the empty list afterwards shows that a failed parse clears
        // it.
        snapshot.rows = {{1, 0, {}}};
        EXPECT_FALSE(ParseUnsavedRows(text, &snapshot)) << text;
        EXPECT_TRUE(snapshot.rows.empty());
    }
}

class UnsavedRowsStateTest : public test::TempProgramFolderTest
{
protected:
    std::string StateFolder() const { return m_folder + "state/memoraku/abc/"; }
};

TEST_F(UnsavedRowsStateTest, WrittenReadAndRemovedInTheStateFolder)
{
    UnsavedSnapshot snapshot;
    // Starts as true to show that a read without a file sets it to false; the read itself still
    // succeeds.
    bool found = true;
    ASSERT_TRUE(ReadUnsavedRows(StateFolder(), &snapshot, &found).ok());
    EXPECT_FALSE(found);

    snapshot.rows = {{4, 0, kTrip}};
    ASSERT_TRUE(WriteUnsavedRows(StateFolder(), snapshot).ok());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(StateFolder().c_str(), &info), 0);
    // The mask leaves just the permission bits, since st_mode also holds the file type.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The typing is the user's alone, also over a file an older build left 0644.
    ASSERT_EQ(::stat(UnsavedRowsFilePath(StateFolder()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::chmod(UnsavedRowsFilePath(StateFolder()).c_str(), 0644), 0);
    ASSERT_TRUE(WriteUnsavedRows(StateFolder(), snapshot).ok());
    ASSERT_EQ(::stat(UnsavedRowsFilePath(StateFolder()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    UnsavedSnapshot back;
    ASSERT_TRUE(ReadUnsavedRows(StateFolder(), &back, &found).ok());
    EXPECT_TRUE(found);
    EXPECT_EQ(back.rows, snapshot.rows);

    ASSERT_TRUE(RemoveUnsavedRows(StateFolder()).ok());
    EXPECT_FALSE(Exists(UnsavedRowsFilePath(StateFolder())));
    // Removing what is already gone counts as success.
    EXPECT_TRUE(RemoveUnsavedRows(StateFolder()).ok());
}

TEST_F(UnsavedRowsStateTest, ADamagedFileIsReportedNotTakenForRows)
{
    // The text breaks off within the master line, before the hash.
    WriteBytes(UnsavedRowsFilePath(StateFolder()), "memoraku unsaved rows 1\nmaster\t0\t0\t");
    UnsavedSnapshot snapshot;
    bool found = false;
    EXPECT_FALSE(ReadUnsavedRows(StateFolder(), &snapshot, &found).ok());
    // The two answers are separate: found says that a file is there, the result says whether it
    // could be understood. A caller needs both to tell damage from absence.
    EXPECT_TRUE(found);
    EXPECT_TRUE(snapshot.rows.empty());
}

} // namespace
} // namespace memoran
