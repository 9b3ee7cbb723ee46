/*
 * Checks the arithmetic and texts of a photo strip with five slots: moving the offset by one
 * photo, page labels, slot captions, and sizes in kilobytes. It also covers the lists behind the
 * strip, namely which folder files count as photos and which names can be chosen for them.
 */
#include "calc/photo_paging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace memoran;

namespace {

struct StepCase
{
    bool up;
    int offset;
    int count;
    int expected;
    bool hitEnd;
};

class PageStepTest : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(PageStepTest, MovesByOnePhotoAndStopsAtTheEnds)
{
    const StepCase& c = GetParam();
    const PageStep step = c.up ? PageUp(c.offset, c.count) : PageDown(c.offset, c.count);
    EXPECT_EQ(step.offset, c.expected);
    EXPECT_EQ(step.hitEnd, c.hitEnd);
}

// The largest offset is count + 1 - 5, but not below 0: 12 photos stop at 8, 5 photos at 1, and 4
// or fewer at 0. Going up, hitEnd is set only when the offset cannot move.
INSTANTIATE_TEST_SUITE_P(Arrows, PageStepTest,
    ::testing::Values(
        // Up with 12 photos: the last page starts at 8 and keeps one empty slot.
        StepCase {true, 0, 12, 1, false}, StepCase {true, 7, 12, 8, false},
        StepCase {true, 8, 12, 8, true},
        // Fewer photos than slots: the offset stays 0 and the arrow flashes.
        StepCase {true, 0, 3, 0, true}, StepCase {true, 0, 0, 0, true},
        StepCase {true, 0, 4, 0, true}, StepCase {true, 0, 5, 1, false},
        // Down: moving from 1 to 0 already counts as reaching the end.
        StepCase {false, 5, 12, 4, false}, StepCase {false, 2, 12, 1, false},
        StepCase {false, 1, 12, 0, true}, StepCase {false, 0, 12, 0, true}));

// The label runs from offset + 1 to offset + 5 over count + 1. The end is not cut to the total, so
// an empty folder reads "05/1", and only the slot numbers are padded to two digits.
TEST(PageLabelTest, FirstAndLastSlotOverTheCountPlusOne)
{
    EXPECT_EQ(PageLabel(0, 12), "01/13～05/13");
    EXPECT_EQ(PageLabel(8, 12), "09/13～13/13");
    EXPECT_EQ(PageLabel(0, 0), "01/1～05/1");
    EXPECT_EQ(PageLabel(100, 120), "101/121～105/121");
}

TEST(SlotCaptionTest, TwoDigitNumberAndTheLinkedName)
{
    EXPECT_EQ(SlotCaption(3, "太郎"), "03/太郎");
    EXPECT_EQ(SlotCaption(3, ""), "03/");
    EXPECT_EQ(SlotCaption(12, "花子"), "12/花子");
}

struct FileCase
{
    const char* name;
    bool listed;
};

class ListedPhotoTest : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(ListedPhotoTest, PicturesOtherThanThePlaceholder)
{
    EXPECT_EQ(IsListedPhoto(GetParam().name), GetParam().listed) << GetParam().name;
}

// The extension is matched in any case, but the placeholder's name is not. A bare ".jpg" has
// nothing before the extension and is not listed.
INSTANTIATE_TEST_SUITE_P(Files, ListedPhotoTest,
    ::testing::Values(FileCase {"a.jpg", true}, FileCase {"A.JPG", true}, FileCase {"b.bmp", true},
        FileCase {"c.Gif", true}, FileCase {"No_Data.JPG", false},
        // Only the exact placeholder name is left out.
        FileCase {"No_Data.jpg", true}, FileCase {"No_Data2.JPG", true}, FileCase {"d.png", false},
        FileCase {"e.jpeg", false}, FileCase {".jpg", false}, FileCase {"jpg", false},
        FileCase {"f.jpg.txt", false}));

TEST(PhotoFolderListTest, SortedPhotosWithTheFirstLinkOfEach)
{
    const std::vector<PhotoEntry> links
        = {{"b.jpg", "花子"}, {"gone.jpg", "次郎"}, {"b.jpg", "二番目"}, {"a.jpg", "太郎"}};
    const std::vector<PhotoEntry> list
        = BuildPhotoFolderList({"c.gif", "No_Data.JPG", "notes.txt", "b.jpg", "a.jpg"}, links);
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].fileName, "a.jpg");
    EXPECT_EQ(list[0].name, "太郎");
    EXPECT_EQ(list[1].fileName, "b.jpg");
    EXPECT_EQ(list[1].name, "花子");
    EXPECT_EQ(list[2].fileName, "c.gif");
    EXPECT_EQ(list[2].name, "");
}

// The empty name and the repeated one are dropped. The removal entry begins with a space, which is
// part of its text.
TEST(NameChoicesTest, RemovalFirstThenDistinctNamesSorted)
{
    const std::vector<std::string> choices
        = BuildNameChoices({"山田太郎", "", "佐藤花子", "山田太郎", "Bob"});
    const std::vector<std::string> expected = {" 削除します", "Bob", "佐藤花子", "山田太郎"};
    EXPECT_EQ(choices, expected);
}

TEST(FormatKilobytesTest, HundredthsWithThousandsSeparators)
{
    EXPECT_EQ(FormatKilobytes(102400), "100.00");
    EXPECT_EQ(FormatKilobytes(102401), "100.00");
    EXPECT_EQ(FormatKilobytes(153600), "150.00");
    EXPECT_EQ(FormatKilobytes(1536), "1.50");
    EXPECT_EQ(FormatKilobytes(0), "0.00");
    EXPECT_EQ(FormatKilobytes(5 * 1024 * 1024), "5,120.00");
}

// 2047 bytes are 1.999 kB: cut off they would read "1.99".
TEST(FormatKilobytesTest, RoundsToTheNearestHundredth)
{
    // 500 / 1024 is 0.488, giving 0.49. In the last case 999.999 rounds up to 1,000.00, so the
    // separator must be placed after rounding.
    EXPECT_EQ(FormatKilobytes(2047), "2.00");
    EXPECT_EQ(FormatKilobytes(1023), "1.00");
    EXPECT_EQ(FormatKilobytes(500), "0.49");
    EXPECT_EQ(FormatKilobytes(1024 * 1000 - 1), "1,000.00");
}

} // namespace
