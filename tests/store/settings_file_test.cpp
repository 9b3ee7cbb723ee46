/*
 * Checks how the display settings go between the shared Tables().settings and a three-line file in
 * code page 932. Reading takes the values by their position and puts defaults (ON, ON, 14 days)
 * where one is missing or unusable. Saving takes two box states and the typed range, normalises
 * the text and reports a range too large apart from file errors. Most tests set the values in
 * memory first to something the expected outcome differs from, then compare both the memory and
 * the bytes on disk.
 */
#include "store/settings_file.h"

#include "core/atomic_writer.h"
#include "core/atomic_writer_testing.h"
#include "core/paths.h"
#include "core/data_folder.h"
#include "store/cp932.h"
#include "support/store_tables.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

namespace memoran {
namespace {

using test::StoreTablesTest;

using test::Bytes;
using test::Hex;

// The file as the program writes it, in UTF-8; the file itself is code page 932.
std::string SettingsText(
    const std::string& comment, const std::string& upcoming, const std::string& days)
{
    // The two display values are quoted, the number of days is not. It is passed as text so that a
    // test can put in what no int can express, such as "2.5".
    return "\"ワンポイントコメント表示\",\"" + comment + "\"\r\n" + "\"直近のイベント表示\",\""
        + upcoming + "\"\r\n" + "\"イベント検索範囲日\"," + days + "\r\n";
}

std::string SettingsText(const std::string& comment, const std::string& upcoming, int days)
{
    return SettingsText(comment, upcoming, std::to_string(days));
}

// A display setting as the file says it; a hand-written value other than
// "ON" and "OFF" reads "other".
std::string Shown(DisplaySetting setting)
{
    switch (setting) {
    case DisplaySetting::On:
        return "ON";
    case DisplaySetting::Off:
        return "OFF";
    case DisplaySetting::Other:
        break;
    }
    return "other";
}

// Inverse of Shown for "ON" and "OFF"; any other text gives Other, so SetStored("x", "y", 99)
// leaves both displays at Other.
DisplaySetting FromText(const std::string& text)
{
    return text == "ON" ? DisplaySetting::On
        : text == "OFF" ? DisplaySetting::Off
                        : DisplaySetting::Other;
}

class SettingsFileTest : public test::StoreTablesTest
{
protected:
    void SetUp() override
    {
        StoreTablesTest::SetUp();
        MakeFolderPath(m_data.cabinet);
    }

    // Sets the values in memory only, without touching the file. The days are narrowed to 16 bits,
    // so pass nothing above 32767.
    static void SetStored(const std::string& comment, const std::string& upcoming, int days)
    {
        Tables().settings.showComment = FromText(comment);
        Tables().settings.showUpcoming = FromText(upcoming);
        Tables().settings.upcomingRangeDays = std::int16_t(days);
    }
};

TEST_F(SettingsFileTest, MissingFileIsCreatedWithTheDefaults)
{
    // None of these is a default, so the values checked below must come from ReadSettings.
    SetStored("OFF", "OFF", 3);
    IoResult result = ReadSettings(SettingsFilePath(m_data), &Tables().settings);
    ASSERT_TRUE(result.ok()) << result.description;
    EXPECT_EQ(Shown(Tables().settings.showComment), "ON");
    EXPECT_EQ(Shown(Tables().settings.showUpcoming), "ON");
    EXPECT_EQ(Tables().settings.upcomingRangeDays, 14);
    const std::string bytes = ReadBytes(SettingsFilePath(m_data));
    // The first key's opening quote and "ワ" in code page 932.
    EXPECT_EQ(Hex(bytes.substr(0, 3)), Hex(Bytes({0x22, 0x83, 0x8F})));
    EXPECT_EQ(bytes, EncodeCp932(SettingsText("ON", "ON", 14)));
}

TEST_F(SettingsFileTest, ExistingSettingsReaderGivesTheDefaultsWithoutCreating)
{
    SetStored("OFF", "OFF", 3);
    // A missing file counts as success here and yields the defaults; what sets this reader apart
    // from ReadSettings is that it leaves the folder empty.
    IoResult result = ReadExistingSettings(SettingsFilePath(m_data), &Tables().settings);
    ASSERT_TRUE(result.ok()) << result.description;
    EXPECT_EQ(Tables().settings.upcomingRangeDays, 14);
    EXPECT_EQ(Shown(Tables().settings.showUpcoming), "ON");
    EXPECT_TRUE(DataFolderEntries().empty());

    const std::string bytes = EncodeCp932(SettingsText("OFF", "ON", 30));
    WriteBytes(SettingsFilePath(m_data), bytes);
    ASSERT_TRUE(ReadExistingSettings(SettingsFilePath(m_data), &Tables().settings).ok());
    EXPECT_EQ(Tables().settings.upcomingRangeDays, 30);
    EXPECT_EQ(Shown(Tables().settings.showComment), "OFF");
    EXPECT_EQ(ReadBytes(SettingsFilePath(m_data)), bytes);
}

struct ReadCase
{
    const char* name;
    std::string text; // UTF-8, stored as code page 932
    // This and the next field hold what Shown returns, so a value that is neither ON nor OFF is
    // expected as "other".
    std::string comment;
    std::string upcoming;
    int days;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsReadTest : public SettingsFileTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(SettingsReadTest, ValuesAreTakenByPositionWithDefaultsForWhatIsMissing)
{
    const std::string bytes = EncodeCp932(GetParam().text);
    WriteBytes(SettingsFilePath(m_data), bytes);
    // No case expects 99 days, so a range left over from before the read cannot pass.
    SetStored("x", "y", 99);
    IoResult result = ReadSettings(SettingsFilePath(m_data), &Tables().settings);
    EXPECT_TRUE(result.ok()) << result.description;
    EXPECT_EQ(Shown(Tables().settings.showComment), GetParam().comment);
    EXPECT_EQ(Shown(Tables().settings.showUpcoming), GetParam().upcoming);
    EXPECT_EQ(Tables().settings.upcomingRangeDays, GetParam().days);
    EXPECT_EQ(ReadBytes(SettingsFilePath(m_data)), bytes) << "reading never rewrites the file";
}

// Each value falls back on its own: with one line present, the comment setting is OFF while the
// other two take their defaults. A range of 40000 does not fit 16 bits and 0 is below the smallest
// range, so both read as 14. Wrong keys, bare line feeds and a missing last line end are accepted,
// and all of these files read without an error.
INSTANTIATE_TEST_SUITE_P(Files, SettingsReadTest,
    ::testing::Values(ReadCase {"Written", SettingsText("OFF", "ON", 30), "OFF", "ON", 30},
        ReadCase {"OneLine", "\"ワンポイントコメント表示\",\"OFF\"\r\n", "OFF", "ON", 14},
        ReadCase {"ThirdValueUnreadable",
            "\"ワンポイントコメント表示\",\"OFF\"\r\n\"直近のイベント表示\",\"OFF\"\r\n"
            "\"イベント検索範囲日\",abc\r\n",
            "OFF", "OFF", 14},
        ReadCase {"RangeOutOfRange", SettingsText("ON", "OFF", 40000), "ON", "OFF", 14},
        ReadCase {"RangeZero", SettingsText("ON", "OFF", 0), "ON", "OFF", 14},
        ReadCase {"KeysNotChecked", "\"a\",\"OFF\"\n\"b\",\"OFF\"\n\"c\",7", "OFF", "OFF", 7},
        ReadCase {
            "HandWrittenValueIsNeitherOnNorOff", SettingsText("YES", "ON", 14), "other", "ON", 14},
        ReadCase {"EmptyFile", "", "ON", "ON", 14},
        // Halves go to the even neighbour, as a typed range does.
        ReadCase {"HandWrittenHalfDown", SettingsText("ON", "ON", "2.5"), "ON", "ON", 2},
        ReadCase {"HandWrittenHalfUp", SettingsText("ON", "ON", "3.5"), "ON", "ON", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, ReadErrorIsReportedAndTheDefaultsUsed)
{
    const std::string bytes = EncodeCp932(SettingsText("OFF", "OFF", 30));
    WriteBytes(SettingsFilePath(m_data), bytes);
    // Armed after the file is written, so that the failure meets ReadSettings.
    FailReadForTesting(EIO);
    IoResult result = ReadSettings(SettingsFilePath(m_data), &Tables().settings);
    EXPECT_EQ(result.code, 57);
    // The file says OFF and 30, so ON and 14 show that nothing of it was used.
    EXPECT_EQ(Shown(Tables().settings.showComment), "ON");
    EXPECT_EQ(Tables().settings.upcomingRangeDays, 14);
    EXPECT_EQ(ReadBytes(SettingsFilePath(m_data)), bytes);
}

TEST_F(SettingsFileTest, AFileOverTheSmallFileBoundIsDamage)
{
    // The text in front is valid, and the line feeds behind it push the size over the limit. A
    // range of 14 instead of 30 proves that the front part is not used either.
    const std::string bytes
        = EncodeCp932(SettingsText("OFF", "OFF", 30)) + std::string(kSmallFileLimit, '\n');
    WriteBytes(SettingsFilePath(m_data), bytes);
    const IoResult result = ReadSettings(SettingsFilePath(m_data), &Tables().settings);
    EXPECT_EQ(result.code, FileTooLarge(SettingsFilePath(m_data), 1).code);
    EXPECT_EQ(Tables().settings.upcomingRangeDays, 14);
    EXPECT_EQ(ReadBytes(SettingsFilePath(m_data)), bytes);
}

TEST_F(SettingsFileTest, UndecodableKeyIsReportedButTheValuesAreRead)
{
    std::string bytes = EncodeCp932(SettingsText("OFF", "OFF", 30));
    // Searching the encoded bytes for a line feed works because the second byte of a code page 932
    // character is never that small.
    const std::size_t line2 = bytes.find('\n') + 1;
    // One past the line's start skips the opening quote and hits the first byte of the key.
    bytes[line2 + 1] = '\xFF';
    WriteBytes(SettingsFilePath(m_data), bytes);
    IoResult result = ReadSettings(SettingsFilePath(m_data), &Tables().settings);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.description.find("2 件目"), std::string::npos) << result.description;
    EXPECT_EQ(Shown(Tables().settings.showComment), "OFF");
    EXPECT_EQ(Shown(Tables().settings.showUpcoming), "OFF");
    EXPECT_EQ(Tables().settings.upcomingRangeDays, 30);
    EXPECT_EQ(ReadBytes(SettingsFilePath(m_data)), bytes);
}

// The stored number and the shown text may differ: "0" stays "0" on display while 1 is saved.
struct RangeCase
{
    const char* name;
    const char* typed;
    int stored;
    const char* shown;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsRangeTest : public SettingsFileTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(SettingsRangeTest, TypedRangeIsNormalisedRoundedAndAtLeastOne)
{
    // 21 is expected by none of the cases, so a range that was merely kept would fail.
    SetStored("ON", "ON", 21);
    // The two flags are boxes that turn a display off: false, false writes ON, ON.
    SettingsSaveResult result = SaveSettings(
        SettingsFilePath(m_data), false, false, GetParam().typed, &Tables().settings);
    ASSERT_TRUE(result.io.ok()) << result.io.description;
    EXPECT_FALSE(result.rangeRefused);
    EXPECT_EQ(result.normalizedText, GetParam().shown);
    EXPECT_EQ(Tables().settings.upcomingRangeDays, GetParam().stored);
    EXPECT_EQ(ReadBytes(SettingsFilePath(m_data)),
        EncodeCp932(SettingsText("ON", "ON", GetParam().stored)));
}

// The text is made half-width and upper case, then its leading number is taken: "10日" gives 10,
// and "abc" has none, which ends up as 1 like zero and the negatives. Halves go to the even
// neighbour, 2.5 to 2 and 3.5 to 4. 32767 is the largest 16-bit value and is still accepted.
INSTANTIATE_TEST_SUITE_P(Typed, SettingsRangeTest,
    ::testing::Values(RangeCase {"FullWidthDigits", "３０", 30, "30"},
        RangeCase {"Zero", "0", 1, "0"}, RangeCase {"Negative", "-5", 1, "-5"},
        RangeCase {"FullWidthNegative", "－５", 1, "-5"}, RangeCase {"Letters", "abc", 1, "ABC"},
        RangeCase {"Empty", "", 1, ""}, RangeCase {"HalfDown", "2.5", 2, "2.5"},
        RangeCase {"HalfUp", "3.5", 4, "3.5"}, RangeCase {"LeadingNumber", "10日", 10, "10日"},
        RangeCase {"Largest", "32767", 32767, "32767"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, RangeAboveSixteenBitsIsRefusedAndThePreviousKept)
{
    SetStored("ON", "ON", 21);
    SettingsSaveResult result
        = SaveSettings(SettingsFilePath(m_data), true, false, "40000", &Tables().settings);
    ASSERT_TRUE(result.io.ok()) << result.io.description;
    // A refused range is not a failed save: io is ok, the comment box is stored as OFF, and the
    // file gets the earlier 21 in place of 40000.
    EXPECT_TRUE(result.rangeRefused);
    EXPECT_EQ(Tables().settings.upcomingRangeDays, 21);
    EXPECT_EQ(Shown(Tables().settings.showComment), "OFF");
    EXPECT_EQ(ReadBytes(SettingsFilePath(m_data)), EncodeCp932(SettingsText("OFF", "ON", 21)));
}

TEST_F(SettingsFileTest, SecondBoxWritesOffOnLineTwo)
{
    SettingsSaveResult result
        = SaveSettings(SettingsFilePath(m_data), false, true, "14", &Tables().settings);
    ASSERT_TRUE(result.io.ok());
    EXPECT_EQ(Shown(Tables().settings.showComment), "ON");
    EXPECT_EQ(Shown(Tables().settings.showUpcoming), "OFF");
    const std::string text = DecodeCp932(ReadBytes(SettingsFilePath(m_data)));
    // The + 2 steps over CR LF to the start of the second line; the next statement adds it again
    // so that the compared piece includes its own line end.
    const std::size_t line2 = text.find("\r\n") + 2;
    EXPECT_EQ(text.substr(line2, text.find("\r\n", line2) + 2 - line2),
        "\"直近のイベント表示\",\"OFF\"\r\n");

    ASSERT_TRUE(ReadSettings(SettingsFilePath(m_data), &Tables().settings).ok());
    EXPECT_EQ(Shown(Tables().settings.showUpcoming), "OFF");
}

TEST_F(SettingsFileTest, FailedWriteKeepsFileAndValues)
{
    const std::string bytes = EncodeCp932(SettingsText("ON", "ON", 14));
    WriteBytes(SettingsFilePath(m_data), bytes);
    // Brings memory and file into agreement before the failure, so that any change to either one
    // can be seen.
    ASSERT_TRUE(ReadSettings(SettingsFilePath(m_data), &Tables().settings).ok());
    FailWriteForTesting(10, ENOSPC);
    SettingsSaveResult result
        = SaveSettings(SettingsFilePath(m_data), true, true, "30", &Tables().settings);
    EXPECT_EQ(result.io.code, 61);
    // The new values may reach memory only once the file is written; otherwise the program would
    // show settings that are gone at the next read.
    EXPECT_EQ(Shown(Tables().settings.showComment), "ON");
    EXPECT_EQ(Shown(Tables().settings.showUpcoming), "ON");
    EXPECT_EQ(Tables().settings.upcomingRangeDays, 14);
    EXPECT_EQ(ReadBytes(SettingsFilePath(m_data)), bytes);
}

} // namespace
} // namespace memoran
