// The calendar files' lines against libical's own serialisation, which
// composed them before: every byte must stay as calendar programs know it.
#include "export/ics_lines.h"

#include "export/ics_export.h"

#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/grid.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace memoran {
namespace {

std::string Taken(char* text)
{
    std::string bytes(text);
    std::free(text);
    return bytes;
}

struct PropertyFree
{
    void operator()(icalproperty* property) const { icalproperty_free(property); }
};
using Property = std::unique_ptr<icalproperty, PropertyFree>;

std::string LibicalLine(icalproperty* made)
{
    const Property property(made);
    return Taken(icalproperty_as_ical_string_r(property.get()));
}

// libical's line, except where it cut a last run of 75 octets between its
// CR and LF: there the line ends whole.
std::string Sound(std::string line)
{
    if (line.ends_with("\r\r\n \n"))
        line.replace(line.size() - 5, 5, "\r\n");
    return line;
}

std::string SoundLibicalLine(icalproperty* made)
{
    return Sound(LibicalLine(made));
}

// Every CR starts a CR LF and every LF ends one.
bool OnlyWholeLineEnds(const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    }
    return true;
}

std::string LibicalEscaped(const std::string& text)
{
    icalvalue* value = icalvalue_new_text(text.c_str());
    std::string escaped = Taken(icalvalue_as_ical_string_r(value));
    icalvalue_free(value);
    return escaped;
}

std::string Repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Names and texts as users type them, and the lengths where a fold falls
// on each byte of a character, at a break character or at the line end.
std::vector<std::string> TextCases()
{
    std::vector<std::string> cases = {
        "",
        "山田太郎 誕生日",
        "家族,旅行;計画",
        "円\\記号",
        "改行\nあり",
        "窓の改行\r\nあり",
        "\b後退と\f改頁と\tタブ",
        "経過年: 18年\n基準日: 2008/12/20 (誕生日)",
        "とても長い名前で一行に収まらない;説明,と\\記号、とても長い名前で一行に収まらない",
        "絵文字😀と😀を含む😀名前😀絵文字😀と😀を含む😀名前😀絵文字😀と😀を含む😀名前😀",
        "半角ｶﾀｶﾅと全角　空白の名前、半角ｶﾀｶﾅと全角　空白の名前、半角ｶﾀｶﾅと全角　空白の名前",
        Repeated("a", 300),
        Repeated("a b:c;d,", 30),
        Repeated("\\", 80),
        Repeated("\n", 50),
    };
    // Japanese names of every length up to 40 characters after 0 to 2 ASCII
    // bytes: a fold inside each byte of a character.
    for (int lead = 0; lead < 3; ++lead)
        for (int characters = 1; characters <= 40; ++characters)
            cases.push_back(Repeated("x", lead) + Repeated("山", characters));
    // Every length around the first and second fold, with a break character
    // at each place of the run's end.
    for (int length = 60; length <= 160; ++length) {
        cases.push_back(Repeated("a", length));
        std::string broken = Repeated("a", length);
        broken[std::size_t(length) * 2 / 3] = ' ';
        cases.push_back(broken);
    }
    for (int at = 55; at <= 80; ++at) {
        for (char c : {' ', ';', ':', ','}) {
            std::string text = Repeated("b", 100);
            text[std::size_t(at)] = c;
            cases.push_back(text);
        }
    }
    return cases;
}

TEST(IcsLinesTest, TextPropertiesAreLibicalsBytes)
{
    std::string scratch;
    for (const std::string& text : TextCases()) {
        std::string summary, description;
        AppendIcsTextProperty(&summary, "SUMMARY", text, &scratch);
        AppendIcsTextProperty(&description, "DESCRIPTION", text, &scratch);
        EXPECT_EQ(summary, SoundLibicalLine(icalproperty_new_summary(text.c_str()))) << text;
        EXPECT_EQ(description, SoundLibicalLine(icalproperty_new_description(text.c_str())))
            << text;
        EXPECT_TRUE(OnlyWholeLineEnds(summary)) << text;
        EXPECT_TRUE(OnlyWholeLineEnds(description)) << text;
        std::string escaped;
        AppendIcsEscaped(&escaped, text);
        EXPECT_EQ(escaped, LibicalEscaped(text)) << text;
    }
}

// A folded line of 75 octets at most that starts no line inside a
// character, and that no line could hold one more character of.
// After the fold at the colon, libical cut this last run of 73 octets
// between its CR and LF.
TEST(IcsLinesTest, ALastRunOneOctetOverEndsWhole)
{
    const std::string text = Repeated("a", 73);
    std::string summary, scratch;
    AppendIcsTextProperty(&summary, "SUMMARY", text, &scratch);
    EXPECT_EQ(summary, "SUMMARY:\r\n " + text + "\r\n");
    EXPECT_EQ(
        LibicalLine(icalproperty_new_summary(text.c_str())), "SUMMARY:\r\n " + text + "\r\r\n \n");
}

TEST(IcsLinesTest, CategoriesAreOneEscapedValueFoldedAt75Octets)
{
    for (const std::string& category : TextCases()) {
        const std::string line = IcsCategoriesLine(category);
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t end = line.find("\r\n", at);
            lines.push_back(line.substr(at, end - at));
            at = end + 2;
        }
        std::string unfolded;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            EXPECT_LE(l.size(), 75u) << category;
            const std::string content = i == 0 ? l : l.substr(1);
            if (i > 0) {
                EXPECT_EQ(l[0], ' ') << category;
                ASSERT_FALSE(content.empty()) << category;
                EXPECT_NE(std::uint8_t(content[0]) & 0xC0, 0x80) << category;
            }
            if (i + 1 < lines.size()) {
                // The next line's first character did not fit.
                const std::string& next = lines[i + 1];
                std::size_t first = 2;
                while (first < next.size() && (std::uint8_t(next[first]) & 0xC0) == 0x80)
                    ++first;
                EXPECT_GT(l.size() + first - 1, 75u) << category;
            }
            unfolded += content;
        }
        EXPECT_EQ(unfolded, std::string("CATEGORIES:").append(LibicalEscaped(category)))
            << category;
    }
}

TEST(IcsLinesTest, DatesAndStampsAreLibicalsBytes)
{
    for (const Ymd date :
        {MakeDate(1, 1, 2), MakeDate(1, 12, 31), MakeDate(999, 3, 4), MakeDate(1999, 12, 31),
            MakeDate(2027, 2, 28), MakeDate(2028, 2, 29), MakeDate(3000, 12, 31)}) {
        icaltimetype value = icaltime_null_date();
        value.year = YearOf(date);
        value.month = MonthOf(date);
        value.day = DayOf(date);
        value.is_date = 1;
        std::string start, end;
        ASSERT_TRUE(AppendIcsDateProperty(&start, "DTSTART", date));
        ASSERT_TRUE(AppendIcsDateProperty(&end, "DTEND", date));
        EXPECT_EQ(start, LibicalLine(icalproperty_new_dtstart(value))) << FormatDate(date);
        EXPECT_EQ(end, LibicalLine(icalproperty_new_dtend(value))) << FormatDate(date);
    }
    for (const std::time_t stamp :
        {std::time_t(0), std::time_t(-86400), std::time_t(1797552000), std::time_t(1797638399)}) {
        EXPECT_EQ(IcsStampLine(stamp),
            LibicalLine(icalproperty_new_dtstamp(
                icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone()))))
            << stamp;
    }
}

// libical wrote the first day of year 1 as a date-time without its VALUE
// parameter and every day after 3000 as "00000000T000000": these are
// written as the dates they are; the year 10000 has no form.
TEST(IcsLinesTest, DatesLibicalGotWrongAreTheirDates)
{
    const struct
    {
        Ymd date;
        const char* line;
    } cases[] = {
        {MakeDate(1, 1, 1), "DTSTART;VALUE=DATE:00010101\r\n"},
        {MakeDate(3001, 1, 1), "DTSTART;VALUE=DATE:30010101\r\n"},
        {MakeDate(9999, 12, 31), "DTSTART;VALUE=DATE:99991231\r\n"},
    };
    for (const auto& c : cases) {
        std::string line;
        EXPECT_TRUE(AppendIcsDateProperty(&line, "DTSTART", c.date));
        EXPECT_EQ(line, c.line);
    }
    std::string none;
    EXPECT_FALSE(AppendIcsDateProperty(&none, "DTEND", MakeDate(10000, 1, 1)));
    EXPECT_EQ(none, "");
}

struct Registration
{
    const char* category;
    std::string name;
    const char* date;
    const char* frequency;
};

// Every kind of occasion, 29 February, texts that escape and fold.
std::unique_ptr<Grid> EveryKindOfMaster()
{
    const std::vector<Registration> family = {
        {"誕生日", "山田太郎", "2008/12/20", "自動計算"},
        {"誕生日", "閏日生まれ", "2000/02/29", "自動計算"},
        {"誕生日", "古い人", "1930/1/5", "自動計算"},
        {"結婚", "山田夫妻", "2000/1/5", "自動計算"},
        {"逝去", "山田一郎", "2020/06/01", "自動計算"},
        {"ガス点検", "東京ガス", "2019/03/10", "毎年"},
        {"家族,旅行;計画", "沖縄", "2027/08/01", "単独"},
        {"円\\記号", "改行\nあり", "2027/02/28", "単独"},
        {"誕生日", Repeated("寿限無", 20), "1990/07/07", "自動計算"},
        {"家族旅行と温泉と食事会と記念撮影と墓参りと親戚の集まり",
            Repeated("x", 1) + Repeated("山", 23), "2010/10/10", "毎年"},
    };
    auto master = std::make_unique<Grid>();
    master->Reset(int(family.size()) + 1, kMasterColCount);
    for (int r = 1; r <= int(family.size()); ++r) {
        const Registration& reg = family[std::size_t(r - 1)];
        master->SetText(r, kMasterColCategory, reg.category);
        master->SetText(r, kMasterColName, reg.name);
        master->SetText(r, kMasterColDate, reg.date);
        master->SetText(r, kMasterColFrequency, reg.frequency);
        master->SetText(r, kMasterColIconNumber, "1");
    }
    return master;
}

// The file read by libical and each of its lines written again by libical
// gives the same bytes; CATEGORIES, which libical writes as a list, is the
// one value of the category it reads.
void ExpectLibicalsBytes(const std::string& bytes, int events)
{
    icalcomponent* calendar = icalparser_parse_string(bytes.c_str());
    ASSERT_NE(calendar, nullptr);
    std::string again = "BEGIN:VCALENDAR\r\n";
    for (icalproperty* p = icalcomponent_get_first_property(calendar, ICAL_ANY_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(calendar, ICAL_ANY_PROPERTY))
        again += Sound(Taken(icalproperty_as_ical_string_r(p)));
    int count = 0;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event != nullptr;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        again += "BEGIN:VEVENT\r\n";
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
            if (icalproperty_isa(p) == ICAL_CATEGORIES_PROPERTY)
                again += IcsCategoriesLine(icalproperty_get_categories(p));
            else
                again += Sound(Taken(icalproperty_as_ical_string_r(p)));
        }
        again += "END:VEVENT\r\n";
        ++count;
    }
    again += "END:VCALENDAR\r\n";
    icalcomponent_free(calendar);
    EXPECT_EQ(count, events);
    EXPECT_TRUE(OnlyWholeLineEnds(bytes));
    EXPECT_TRUE(again == bytes);
    for (std::size_t at = 0; at < std::min(again.size(), bytes.size()); ++at) {
        if (again[at] != bytes[at]) {
            ADD_FAILURE() << "first difference at " << at << ":\n"
                          << bytes.substr(at > 200 ? at - 200 : 0, 400);
            break;
        }
    }
}

constexpr std::time_t kStamp = 1797552000;

TEST(IcsLinesTest, CalendarsAreLibicalsBytes)
{
    const std::unique_ptr<Grid> master = EveryKindOfMaster();
    for (const CalendarRange& range :
        {CalendarRange {MakeDate(2026, 12, 18), MakeDate(2027, 12, 18)},
            CalendarRange {MakeDate(1900, 1, 1), MakeDate(2200, 12, 31)}}) {
        const CalendarFile occasions = ComposeOccasionCalendar(*master, range, kStamp);
        ASSERT_GT(occasions.eventCount, 10);
        ExpectLibicalsBytes(occasions.bytes, occasions.eventCount);
        const CalendarFile holidays = ComposeHolidayCalendar(range, kStamp);
        ASSERT_GT(holidays.eventCount, 10);
        ExpectLibicalsBytes(holidays.bytes, holidays.eventCount);
    }
    const CalendarFile leap
        = ComposeOccasionCalendar(*master, {MakeDate(2028, 2, 29), MakeDate(2028, 2, 29)}, kStamp);
    EXPECT_EQ(leap.eventCount, 1);
    EXPECT_NE(leap.bytes.find("DTSTART;VALUE=DATE:20280229\r\nDTEND;VALUE=DATE:20280301\r\n"),
        std::string::npos);
}

// An event on the last day of 9999 has no next day to end on: without
// DTEND an all-day event lasts its one day.
TEST(IcsLinesTest, TheLastDayWrittenEndsWithoutDtend)
{
    Grid master;
    master.Reset(2, kMasterColCount);
    master.SetText(1, kMasterColCategory, "記念");
    master.SetText(1, kMasterColName, "最後の日");
    master.SetText(1, kMasterColDate, "9999/12/31");
    master.SetText(1, kMasterColFrequency, "単独");
    master.SetText(1, kMasterColIconNumber, "1");
    const CalendarFile file
        = ComposeOccasionCalendar(master, {MakeDate(9999, 1, 1), MakeDate(9999, 12, 31)}, kStamp);
    ASSERT_EQ(file.eventCount, 1);
    EXPECT_NE(file.bytes.find("\r\nDTSTART;VALUE=DATE:99991231\r\nSUMMARY:最後の日 記念\r\n"),
        std::string::npos)
        << file.bytes;
}

// The CalDAV objects are the calendar's events, each in the calendar's frame.
TEST(IcsLinesTest, ObjectsAreTheCalendarsEvents)
{
    const std::unique_ptr<Grid> master = EveryKindOfMaster();
    const CalendarRange range {MakeDate(2026, 12, 18), MakeDate(2030, 12, 18)};
    const std::vector<std::string> keys(std::size_t(master->Rows()));
    const CalendarFile file = ComposeOccasionCalendar(*master, keys, range, kStamp);
    const std::vector<CalendarObject> objects
        = ComposeOccasionObjects(*master, keys, range, kStamp);
    ASSERT_EQ(int(objects.size()), file.eventCount);
    const std::size_t head = file.bytes.find("BEGIN:VEVENT");
    const std::string frameHead = file.bytes.substr(0, head);
    std::string events;
    for (const CalendarObject& object : objects) {
        ASSERT_EQ(object.bytes.rfind(frameHead, 0), 0u);
        ASSERT_EQ(object.bytes.substr(object.bytes.size() - 15), "END:VCALENDAR\r\n");
        EXPECT_NE(object.bytes.find(std::string("UID:").append(object.uid).append("\r\n")),
            std::string::npos);
        ExpectLibicalsBytes(object.bytes, 1);
        events += object.bytes.substr(head, object.bytes.size() - head - 15);
    }
    EXPECT_TRUE(frameHead + events + "END:VCALENDAR\r\n" == file.bytes);
}

} // namespace
} // namespace memoran
