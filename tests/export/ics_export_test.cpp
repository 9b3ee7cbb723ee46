/*
 * Composes iCalendar files from small tables of registrations and checks them with readers that
 * share no code with the exporter: python3-icalendar through a script, libical and khal. Most
 * tests build a master grid with MakeMaster, pass it to ComposeOccasionCalendar with a fixed range
 * and time stamp, and compare what Read brings back. Others look at the bytes themselves, for line
 * folding, escaping and the equality of output composed in several parts. A group of tests holds
 * the UIDs steady across edits, renames and releases, since importing programs recognise an event
 * by its UID.
 */
#include "export/ics_export.h"
#include "export/ics_export_testing.h"

#include "calc/anniversary_generation.h"
#include "calc/registration_keys.h"
#include "calc/table_columns.h"
#include "core/atomic_writer.h"
#include "core/grid.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace memoran {
namespace {

using test::RunProgram;
using test::TempFolderTest;

// 2026/12/18, 00:00 UTC: the DTSTAMP of every test.
constexpr std::time_t kStamp = 1797552000;

Ymd Date(int y, int m, int d)
{
    return MakeDate(y, m, d);
}

// The texts of one master row as a user would enter them; the date may be unpadded.
struct Registration
{
    std::string category, name, date, frequency;
};

// Row 0 is left for the headings, so registration 0 goes to row 1. Columns not set here stay as
// Reset leaves them. The caller owns the grid; in a call such as Compose(*MakeMaster(...)) it
// lives until the end of the full expression, which is long enough because the result holds its
// own bytes.
std::unique_ptr<Grid> MakeMaster(const std::vector<Registration>& registrations)
{
    auto table = std::make_unique<Grid>();
    Grid& master = *table;
    master.Reset(int(registrations.size()) + 1, kMasterColCount);
    for (int r = 1; r <= int(registrations.size()); ++r) {
        const Registration& reg = registrations[std::size_t(r - 1)];
        master.SetText(r, kMasterColCategory, reg.category);
        master.SetText(r, kMasterColName, reg.name);
        master.SetText(r, kMasterColDate, reg.date);
        master.SetText(r, kMasterColFrequency, reg.frequency);
        master.SetText(r, kMasterColIconNumber, "1");
    }
    return table;
}

// One registration for each kind of occasion: calculated, yearly and single. Tests pick entries by
// index, so the order matters. "2000/1/5" is unpadded and the last category holds a comma and a
// semicolon, both of which the exporter has to deal with.
const std::vector<Registration> kFamily = {
    {"誕生日", "山田太郎", "2008/12/20", "自動計算"},
    {"結婚", "山田夫妻", "2000/1/5", "自動計算"},
    {"逝去", "山田一郎", "2020/06/01", "自動計算"},
    {"ガス点検", "東京ガス", "2019/03/10", "毎年"},
    {"家族,旅行;計画", "沖縄", "2027/08/01", "単独"},
};
// Both days belong to the range.
const CalendarRange kYear = {Date(2026, 12, 18), Date(2027, 12, 18)};

// The fields stand in the order in which the script prints them, because Read fills the struct by
// position.
struct Event
{
    std::string uid, start, end, allDay, summary, categories, description;
};

struct ReadBack
{
    std::string name;
    // Starts at -1 so that output without a CALENDAR line cannot pass for a calendar of no events.
    int count = -1;
    std::vector<Event> events;
};

// An empty line gives no fields.
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    // getline reports no field after a final separator, so "a\t" would give one field instead of
    // two. Without this, an event whose last text is empty would miss its eighth field and be
    // taken for an unread line.
    if (!line.empty() && line.back() == separator)
        fields.emplace_back();
    return fields;
}

class IcsExportTest : public TempFolderTest
{
protected:
    // The file as python3-icalendar reads it.
    ReadBack Read(const CalendarFile& file)
    {
        // The name is the same on each call, so a later Read replaces the file of an earlier one.
        // CategoriesKeepTheUsersText relies on the file staying there for khal.
        const std::string path = m_root + "記念日.ics";
        EXPECT_TRUE(WriteFileAtomic(path, file.bytes).ok());
        std::string output;
        EXPECT_EQ(RunProgram({"/usr/bin/python3",
                                 MEMORAKU_SOURCE_DIR "/tests/export/read_calendar.py", path},
                      &output),
            0);
        ReadBack back;
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            const std::vector<std::string> f = Split(line, '\t');
            if (f.size() == 3 && f[0] == "CALENDAR") {
                back.name = f[1];
                back.count = std::stoi(f[2]);
            } else if (f.size() == 8 && f[0] == "EVENT") {
                back.events.push_back({f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
            } else {
                // A line of another shape fails the test instead of being skipped, so no event can
                // get lost between the script and the comparison.
                ADD_FAILURE() << "unread line: " << line;
            }
        }
        return back;
    }

    // Equal registrations share summary and date, so the later event replaces the earlier one in
    // the map. Tests that need the UIDs of both have to collect them from the events.
    static std::map<std::string, std::string> UidsBySummaryAndDate(const ReadBack& back)
    {
        std::map<std::string, std::string> uids;
        for (const Event& e : back.events)
            uids[e.summary + " " + e.start] = e.uid;
        return uids;
    }
};

// Every occasion of the range and nothing else, as the generation derives it.
TEST_F(IcsExportTest, ReadBackHoldsEveryOccasionOfTheRange)
{
    const std::unique_ptr<Grid> masterTable = MakeMaster(kFamily);
    const Grid& master = *masterTable;
    const CalendarFile file = ComposeOccasionCalendar(master, kYear, kStamp);
    const ReadBack back = Read(file);
    EXPECT_EQ(back.name, "記念日カレンダー");

    // The expectation comes from the generated table, filtered by hand, so that the exporter's own
    // choice of rows is put to the test.
    Grid table;
    GenerateAnniversaries(master, &table);
    std::multiset<std::string> expected;
    for (int r = 1; r < table.Rows(); ++r) {
        std::string date(table.Text(r, kDbColDate));
        // Only padded dates sort as text in the order of the calendar, which the comparison with
        // the ends of the range needs.
        if (date.size() != 10)
            date = FormatDate(*ParseDate(date));
        if (date < "2026/12/18" || date > "2027/12/18")
            continue;
        // Positions 4 and 7 hold the slashes: "2026/12/20" becomes "2026-12-20", the form in which
        // the script prints a date.
        date[4] = date[7] = '-';
        expected.insert(date + " " + std::string(table.Text(r, kDbColName)) + " "
            + std::string(table.Text(r, kDbColLabel)));
    }
    // A multiset, so that an occasion written twice or dropped once shows as a difference.
    std::multiset<std::string> got;
    for (const Event& e : back.events)
        got.insert(e.start + " " + e.summary);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(back.count, file.eventCount);
    EXPECT_EQ(file.eventCount, int(expected.size()));
    // Birthday, memorial, wedding day, the yearly check and the single event.
    EXPECT_GE(file.eventCount, 5);
}

// The end of an all-day event is the first day after it, so an occasion on 2026-12-20 ends on
// 2026-12-21. The elapsed years are those between base date and occasion: 2026 less 2008 is 18.
TEST_F(IcsExportTest, EventsAreAllDayWithTheirRegistrationsTexts)
{
    const ReadBack back = Read(ComposeOccasionCalendar(*MakeMaster(kFamily), kYear, kStamp));
    std::map<std::string, Event> byKey;
    for (const Event& e : back.events)
        byKey[e.start + " " + e.summary] = e;

    struct Expected
    {
        const char* key;
        const char* end;
        const char* categories;
        const char* description;
    };
    for (const Expected& x : {
             Expected {"2026-12-20 山田太郎 誕生日", "2026-12-21", "誕生日",
                 "経過年: 18年\\n基準日: 2008/12/20 (誕生日)"},
             Expected {"2027-01-05 山田夫妻 結婚記念日", "2027-01-06", "結婚",
                 "経過年: 27年\\n基準日: 2000/01/05 (結婚)"},
             Expected {"2027-06-01 山田一郎 命日", "2027-06-02", "逝去",
                 "経過年: 7年\\n基準日: 2020/06/01 (逝去)"},
             Expected {"2027-03-10 東京ガス ガス点検", "2027-03-11", "ガス点検",
                 "経過年: 8年\\n基準日: 2019/03/10 (ガス点検)"},
             // Written as one category, "家族\\,旅行\\;計画"; python3-icalendar
             // 4.0.3 unescapes a list before it splits it at its commas, so
             // the escaped comma reads as a second category (libical reads
             // one: CategoriesKeepTheUsersText).
             Expected {"2027-08-01 沖縄 家族,旅行;計画", "2027-08-02", "家族|旅行;計画",
                 "経過年: 0年\\n基準日: 2027/08/01 (家族,旅行;計画)"},
         }) {
        // Looking up a missing key with the brackets below would add an empty event, so its
        // presence is settled first.
        ASSERT_TRUE(byKey.count(x.key)) << x.key;
        const Event& e = byKey[x.key];
        EXPECT_EQ(e.allDay, "1") << x.key;
        EXPECT_EQ(e.end, x.end) << x.key;
        EXPECT_EQ(e.categories, x.categories) << x.key;
        EXPECT_EQ(e.description, x.description) << x.key;
    }
}

TEST_F(IcsExportTest, UidsAreUniqueAndSurviveUnrelatedEdits)
{
    std::vector<Registration> family = kFamily;
    // Two equal registrations still make two sets of events.
    family.push_back(kFamily[0]);
    const ReadBack before = Read(ComposeOccasionCalendar(*MakeMaster(family), kYear, kStamp));
    std::set<std::string> uids;
    for (const Event& e : before.events)
        uids.insert(e.uid);
    EXPECT_EQ(uids.size(), before.events.size());

    // Another registration renamed, one inserted before them all, one deleted.
    std::vector<Registration> edited = family;
    // The rename comes before the erase, which would move this registration from index 3 to index
    // 2.
    edited[3].name = "大阪ガス";
    edited.erase(edited.begin() + 2);
    edited.insert(edited.begin(), {"誕生日", "新しい人", "2020/12/25", "自動計算"});
    // The stamp is a day later, so a UID that depended on the time of export would change and fail
    // here.
    const ReadBack after
        = Read(ComposeOccasionCalendar(*MakeMaster(edited), kYear, kStamp + 86400));
    const std::map<std::string, std::string> old = UidsBySummaryAndDate(before);
    int kept = 0;
    for (const Event& e : after.events) {
        if (e.summary.rfind("山田太郎", 0) == 0 || e.summary.rfind("山田夫妻", 0) == 0) {
            // The duplicate keeps its own UIDs as well: the key holds its place among equals.
            ASSERT_TRUE(old.count(e.summary + " " + e.start)) << e.summary;
            ++kept;
        }
    }
    // The map above keeps one UID for two equal registrations. These multisets hold them all, so a
    // UID lost or changed in either of the pair is noticed.
    std::multiset<std::string> oldUids, newUids;
    for (const Event& e : before.events) {
        if (e.summary.rfind("山田太郎", 0) == 0 || e.summary.rfind("山田夫妻", 0) == 0)
            oldUids.insert(e.uid);
    }
    for (const Event& e : after.events) {
        if (e.summary.rfind("山田太郎", 0) == 0 || e.summary.rfind("山田夫妻", 0) == 0)
            newUids.insert(e.uid);
    }
    // Guards against a loop that matched nothing. The birthday on 2026-12-20 from both equal
    // registrations and the wedding day on 2027-01-05 already make three.
    EXPECT_GT(kept, 2);
    EXPECT_EQ(newUids, oldUids);
    // The renamed registration is another calendar entry now.
    for (const Event& e : after.events)
        EXPECT_EQ(e.summary.find("東京ガス"), std::string::npos);
}

// With the registrations' keys, a renamed registration keeps its events' UIDs.
TEST_F(IcsExportTest, UidsFollowTheRegistrationKeys)
{
    std::vector<Registration> family = kFamily;
    const std::unique_ptr<Grid> before = MakeMaster(family);
    // The keys are taken before the rename and then passed with the renamed grid, as a program
    // that stores them would do.
    const std::vector<std::string> keys = ContentKeys(*before);
    family[0].name = "山田太朗";
    const ReadBack renamed
        = Read(ComposeOccasionCalendar(*MakeMaster(family), keys, kYear, kStamp));
    // Composed without keys, yet its UIDs have to match those made with the content keys. So a
    // registration that has never been edited gets the same UIDs either way.
    const std::map<std::string, std::string> old
        = UidsBySummaryAndDate(Read(ComposeOccasionCalendar(*before, kYear, kStamp)));
    int kept = 0;
    for (const Event& e : renamed.events) {
        if (e.summary.rfind("山田太朗 ", 0) != 0)
            continue;
        // Puts the old name back in front of the rest of the summary, to find the event as it was
        // called before the rename.
        const std::string was = "山田太郎" + e.summary.substr(std::string("山田太朗").size());
        EXPECT_EQ(e.uid, old.at(was + " " + e.start)) << e.summary;
        ++kept;
    }
    EXPECT_GT(kept, 0);
    // Without the keys the renamed registration is another one.
    std::set<std::string> oldUids;
    for (const auto& [summaryAndDate, uid] : old)
        oldUids.insert(uid);
    // Binding the loop to the member keeps the whole temporary ReadBack alive until the loop ends.
    for (const Event& e :
        Read(ComposeOccasionCalendar(*MakeMaster(family), kYear, kStamp)).events) {
        if (e.summary.rfind("山田太朗 ", 0) == 0) {
            EXPECT_EQ(oldUids.count(e.uid), 0u) << e.summary;
        }
    }
}

// Calendar programs match events by UID: a UID that changed between two
// versions of the program would duplicate every event on the next import.
TEST_F(IcsExportTest, UidsAreTheSameAsInEarlierExports)
{
    const ReadBack back = Read(ComposeOccasionCalendar(*MakeMaster(kFamily), kYear, kStamp));
    const std::map<std::string, std::string> uids = UidsBySummaryAndDate(back);
    ASSERT_TRUE(uids.count("山田太郎 誕生日 2026-12-20"));
    // The UID is written out and not computed. The other tests compare two exports of the same
    // program and would still pass if the rule for UIDs changed for both at once.
    EXPECT_EQ(uids.at("山田太郎 誕生日 2026-12-20"), "bdd59fd4e3b73e990e58fba8f1968f4f@memoraku");
}

// A family large enough to be composed on several threads, with the texts
// libical escapes and folds; the range leaves out rows at both ends.
TEST(IcsExportPartsTest, PartsJoinToTheBytesOfOnePass)
{
    std::vector<Registration> family;
    // The 70 registrations go through the five of kFamily 14 times. The number in the name keeps
    // them apart, and the day never exceeds 28, so each date exists in its month.
    for (int i = 0; i < 70; ++i) {
        const Registration& like = kFamily[std::size_t(i) % kFamily.size()];
        std::string name = like.name + std::to_string(i);
        if (i % 4 == 0)
            name += "、とても長い名前で一行に収まらない;説明,と\\記号";
        family.push_back({like.category, name,
            FormatDate(MakeDate(1940 + i, 1 + i % 12, 1 + i % 28)), like.frequency});
    }
    // A double of the first registration, at the far end of the table. Its UIDs depend on its
    // place among equals, which has to come out the same when the two are composed in different
    // parts.
    family.push_back(family[0]);
    const std::unique_ptr<Grid> master = MakeMaster(family);
    for (const CalendarRange& range : {CalendarRange {Date(1, 1, 1), Date(9999, 12, 31)},
             CalendarRange {Date(1990, 6, 15), Date(2030, 3, 1)}}) {
        // One part is the reference for the other counts.
        const CalendarFile single = ComposeOccasionCalendarInParts(*master, range, kStamp, 1);
        // A short file would say little about where the parts join.
        ASSERT_GT(single.eventCount, 1000);
        // The count must not show in the bytes, whether it splits the 71 registrations unevenly,
        // leaves hardly more than one for each part, or is zero.
        for (int parts : {2, 3, 7, 64, 0}) {
            const CalendarFile split
                = ComposeOccasionCalendarInParts(*master, range, kStamp, parts);
            EXPECT_EQ(split.eventCount, single.eventCount) << parts;
            EXPECT_TRUE(split.bytes == single.bytes) << parts;
        }
        EXPECT_TRUE(ComposeOccasionCalendar(*master, range, kStamp).bytes == single.bytes);
    }
}

TEST_F(IcsExportTest, LibicalFindsTheFileConforming)
{
    const CalendarFile file = ComposeOccasionCalendar(*MakeMaster(kFamily), kYear, kStamp);
    icalcomponent* calendar = icalparser_parse_string(file.bytes.c_str());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(icalcomponent_isa(calendar), ICAL_VCALENDAR_COMPONENT);
    EXPECT_EQ(icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT), file.eventCount);
    EXPECT_TRUE(icalrestriction_check(calendar));
    EXPECT_EQ(icalcomponent_count_errors(calendar), 0);
    icalcomponent_free(calendar);

    // Lines end in CR LF and are folded at 75 octets, never inside a character.
    std::istringstream lines(file.bytes);
    std::string line;
    // getline takes the line feed away, so the carriage return has to be the last character left.
    // It is removed before the length is measured.
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        EXPECT_LE(line.size(), 75u) << line;
        // The space that opens a continued line belongs to the folding and not to the text.
        const std::size_t start = line[0] == ' ' ? 1 : 0;
        if (start < line.size()) {
            // In UTF-8 the second and later bytes of a character have 10 as their top bits. 0xE5
            // begins a character, as 0xE5 & 0xC0 is 0xC0; 0xAE would mean a character cut in two,
            // as it gives 0x80.
            EXPECT_NE(static_cast<unsigned char>(line[start]) & 0xC0, 0x80) << line;
        }
    }
    EXPECT_NE(file.bytes.find("DTSTART;VALUE=DATE:20261220\r\n"), std::string::npos);
    EXPECT_NE(file.bytes.find("DTSTAMP:20261218T000000Z\r\n"), std::string::npos);
}

// CATEGORIES is a list of texts: a category's own comma, semicolon,
// backslash and line break are escaped (RFC 5545, 3.3.11), so that every
// reader finds the one category with the user's text.
TEST_F(IcsExportTest, CategoriesKeepTheUsersText)
{
    struct Case
    {
        const char* category;
        const char* line; // as written, unfolded
        const char* icalendar; // python3-icalendar's categories, joined by "|"
        const char* khal; // khal shows them escaped again, joined by ","
    };
    const Case cases[] = {
        // python3-icalendar 4.0.3 splits at an escaped comma too.
        {"食事,会;宴", "食事\\,会\\;宴", "食事|会;宴", "食事,会\\;宴"},
        {"円\\記号", "円\\\\記号", "円\\記号", "円\\\\記号"},
        // read_calendar.py shows a line break as "\\n".
        {"改行\nあり", "改行\\nあり", "改行\\nあり", "改行\\nあり"},
        // Longer than a line: folded between characters.
        {"家族旅行と温泉と食事会と記念撮影と墓参りと親戚の集まり",
            "家族旅行と温泉と食事会と記念撮影と墓参りと親戚の集まり",
            "家族旅行と温泉と食事会と記念撮影と墓参りと親戚の集まり",
            "家族旅行と温泉と食事会と記念撮影と墓参りと親戚の集まり"},
    };
    // Case i becomes the name 区分i on day i + 1 of March 2027, and the lookups below work out the
    // same name and day from the index. The single "0" before the day limits the table to nine
    // cases.
    std::vector<Registration> family;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        family.push_back({cases[i].category, "区分" + std::to_string(i),
            "2027/03/0" + std::to_string(i + 1), "単独"});
    const CalendarFile file = ComposeOccasionCalendar(*MakeMaster(family), kYear, kStamp);
    ASSERT_EQ(file.eventCount, int(std::size(cases)));

    // The bytes, unfolded.
    std::string unfolded = file.bytes;
    // A fold is CR LF and one space, three characters in all; erasing them joins the line as it
    // was before folding.
    for (std::size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;)
        unfolded.erase(at, 3);
    // The line breaks on both sides make the whole line count, so extra text after the category
    // would not match.
    for (const Case& c : cases)
        EXPECT_NE(
            unfolded.find(std::string("\r\nCATEGORIES:") + c.line + "\r\n"), std::string::npos)
            << c.category;
    // "CATEGORIES:" takes 11 octets and the 21 characters after it 3 each, 74 together. One more
    // character would make 77, over the limit of 75, so the line breaks there.
    EXPECT_NE(file.bytes.find(
                  "\r\nCATEGORIES:家族旅行と温泉と食事会と記念撮影と墓参りと\r\n 親戚の集まり\r\n"),
        std::string::npos);

    // libical: one category per event, the user's text.
    icalcomponent* calendar = icalparser_parse_string(file.bytes.c_str());
    ASSERT_NE(calendar, nullptr);
    std::map<std::string, std::vector<std::string>> libical;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event != nullptr;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        std::vector<std::string>& categories = libical[icalcomponent_get_summary(event)];
        // Goes through all CATEGORIES properties of the event, so that a second one would show as
        // an extra entry in the comparison below.
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY))
            categories.push_back(icalproperty_get_categories(p));
    }
    // The texts were copied into strings before this, as libical's pointers end with the
    // component.
    icalcomponent_free(calendar);

    // Besides giving the categories, this writes the .ics file that khal opens further down, so it
    // has to come first.
    const ReadBack back = Read(file);
    std::map<std::string, std::string> icalendar;
    for (const Event& e : back.events)
        icalendar[e.start] = e.categories;

    // khal, with a configuration and a calendar folder of the test's own.
    const std::string config = m_root + "khal.conf";
    ASSERT_TRUE(WriteFileAtomic(config,
        "[calendars]\n[[memoraku]]\npath = " + m_root
            + "calendar/\n[locale]\n"
              "timeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
              "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n")
                    .ok());
    std::filesystem::create_directory(m_root + "calendar");
    std::string shown;
    // HOME and the XDG folders all point into the test's folder, which keeps khal away from the
    // settings and calendars of whoever runs the test.
    ASSERT_EQ(
        RunProgram({"/usr/bin/env", "HOME=" + m_root, "XDG_DATA_HOME=" + m_root,
                       "XDG_CACHE_HOME=" + m_root, "XDG_CONFIG_HOME=" + m_root, "/usr/bin/khal",
                       "-c", config, "printics", "--format", "{categories}", m_root + "記念日.ics"},
            &shown),
        0);
    // One line per event, in date order: the cases' order.
    std::vector<std::string> khal;
    std::istringstream lines(shown);
    // khal also prints a line that counts the events; it is no category and would shift the ones
    // after it.
    for (std::string line; std::getline(lines, line);)
        if (line.find("events found in") == std::string::npos)
            khal.push_back(line);
    ASSERT_EQ(khal.size(), std::size(cases)) << shown;

    for (const Case& c : cases) {
        // c is a reference into the array, so its distance from the start is the index of the
        // case. With a copy in the loop the subtraction would be meaningless.
        const std::string summary = "区分" + std::to_string(&c - cases) + " " + c.category;
        EXPECT_EQ(libical[summary], std::vector<std::string> {c.category}) << c.category;
        EXPECT_EQ(icalendar["2027-03-0" + std::to_string(&c - cases + 1)], c.icalendar)
            << c.category;
        EXPECT_EQ(khal[std::size_t(&c - cases)], c.khal) << c.category;
    }
}

// The range ends on a holiday, 2027-02-11, which has to be in the result: the last day counts. It
// begins on New Year's Eve, so that it also crosses into a new year.
TEST_F(IcsExportTest, HolidaysOfTheRange)
{
    const CalendarFile file
        = ComposeHolidayCalendar({Date(2026, 12, 31), Date(2027, 2, 11)}, kStamp);
    const ReadBack back = Read(file);
    EXPECT_EQ(back.name, "祝日");
    std::vector<std::string> got;
    for (const Event& e : back.events) {
        got.push_back(e.start + " " + e.summary);
        EXPECT_EQ(e.categories, "祝日");
        EXPECT_EQ(e.allDay, "1");
    }
    EXPECT_EQ(got,
        (std::vector<std::string> {
            "2027-01-01 元日", "2027-01-11 成人の日", "2027-02-11 建国記念日"}));
    icalcomponent* calendar = icalparser_parse_string(file.bytes.c_str());
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(icalrestriction_check(calendar));
    icalcomponent_free(calendar);

    // Beyond the holiday table's years nothing is guessed.
    EXPECT_EQ(ComposeHolidayCalendar({Date(2036, 1, 1), Date(2036, 12, 31)}, kStamp).eventCount, 0);
}

// A calendar year, not 365 days: the two differ when the year ahead holds
// 29 February.
TEST(CalendarRangeTest, TodayToTheSameDayAYearAhead)
{
    // From 2027/3/1, 365 days would end on 2028/2/29, one day short of 2028/3/1. From 2028/2/29
    // the same day does not exist a year later, so the range ends on 2029/2/28 and does not run
    // into March.
    const struct
    {
        Ymd today;
        Ymd last;
    } cases[] = {
        {Date(2027, 3, 1), Date(2028, 3, 1)},
        {Date(2026, 12, 18), Date(2027, 12, 18)},
        {Date(2028, 2, 29), Date(2029, 2, 28)},
        {Date(2027, 12, 31), Date(2028, 12, 31)},
    };
    for (const auto& c : cases) {
        const CalendarRange range = DefaultCalendarRange(c.today);
        EXPECT_EQ(range.first, c.today);
        EXPECT_EQ(range.last, c.last) << FormatDate(c.today);
    }
}

} // namespace
} // namespace memoran
