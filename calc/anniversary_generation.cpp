#include "calc/anniversary_generation.h"

#include "calc/occasion_names.h"
#include "calc/occasion_table.h"
#include "calc/table_columns.h"
#include "core/dates.h"
#include "core/grid.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace memoran {

namespace {

constexpr std::array<const char*, kDbColCount> kHeaders
    = {"", "日付", "氏名", "区分", "経過年", "アイコンNo"};
constexpr int kColWidth = 1800;
constexpr int kNumberColWidth = 900;
constexpr int kDataRowHeight = 400;
constexpr int kHeaderRowHeight = 350;

constexpr std::string_view kYearly = "毎年";
constexpr std::string_view kSingle = "単独";
constexpr std::string_view kAutomatic = "自動計算";
constexpr std::string_view kBirthday = "誕生日";
constexpr std::string_view kWedding = "結婚";
constexpr std::string_view kDeath = "逝去";

constexpr std::string_view kWeddingDayLabel = "結婚記念日";
constexpr std::string_view kDeathDayLabel = "命日";

constexpr int kYearlyRepeats = 31; // i = 0..30
constexpr int kBirthdayYears = 120;
constexpr int kWeddingYears = 100;
constexpr int kDeathYears = 100;

// Offsets from the school entrance year S.
struct SchoolStep
{
    int years;
    std::string_view label;
};
constexpr std::array<SchoolStep, 5> kSchoolSteps = {{
    {0, "小学校入学"},
    {6, "中学入学"},
    {9, "高校入学"},
    {12, "大学入学"},
    {16, "大学卒業"},
}};

// The labels keep their irregular plain and ideographic spaces.
struct Milestone
{
    int years;
    std::string_view label;
};
constexpr std::array<Milestone, 3> kShichiGoSan = {{
    {3, "七五三 3歳 女"},
    {5, "七五三 5歳　男"},
    {7, "七五三 7歳　女"},
}};
constexpr std::array<Milestone, 12> kLongevity = {{
    {60, "還暦(かんれき)"},
    {70, "古希 (こき)"},
    {77, "喜寿(きじゅ)"},
    {80, "傘寿(さんじゅ)"},
    {81, "半寿(はんじゅ)"},
    {88, "米寿 (べいじゅ)"},
    {90, "卒寿 (そつじゅ)"},
    {99, "白寿 (はくじゅ)"},
    {100, "百寿 (ももじゅ)"},
    {108, "茶寿 (ちゃじゅ)"},
    {111, "皇寿 (こうじゅ)"},
    {120, "大還暦(だいかんれき)"},
}};
constexpr std::string_view kComingOfAgeLabel = "成人誕生日";
constexpr std::string_view kReformLabel = "新成人の日 特例";

// Coming of age moved from 20 to 18 on 2022/04/01: everyone aged 18 to 20 on
// that day came of age together. Bounds are inclusive, compared as text.
constexpr std::string_view kOldRuleFirst = "1000/04/01";
constexpr std::string_view kOldRuleLast = "2002/04/01";
constexpr std::string_view kReformFirst = "2002/04/02";
constexpr std::string_view kReformLast = "2004/04/01";
constexpr std::string_view kNewRuleFirst = "2004/04/02";
constexpr std::string_view kNewRuleLast = "3000/04/01";
constexpr int kReformYear = 2022;
constexpr int kOldAge = 20;
constexpr int kNewAge = 18;

// School starts on 1 April of the year S of (base + 81 months - 1 day):
// children born 2 April to 31 December start a year later than those born
// 1 January to 1 April.
constexpr int kSchoolMonths = 81;

enum class Kind { None, Yearly, Single, Birthday, Wedding, Death };

Kind KindOf(std::string_view category, std::string_view frequency)
{
    if (frequency == kYearly)
        return Kind::Yearly;
    if (frequency == kSingle)
        return Kind::Single;
    if (frequency == kAutomatic) {
        if (category == kBirthday)
            return Kind::Birthday;
        if (category == kWedding)
            return Kind::Wedding;
        if (category == kDeath)
            return Kind::Death;
    }
    return Kind::None;
}

// The most entries a registration of this kind can give (a birthday may lack
// its coming-of-age entry).
int MaxEntries(Kind kind)
{
    switch (kind) {
    case Kind::Yearly:
        return kYearlyRepeats;
    case Kind::Single:
        return 1;
    case Kind::Birthday:
        return 1 + int(kSchoolSteps.size()) + int(kShichiGoSan.size()) + 1 + int(kLongevity.size())
            + kBirthdayYears;
    case Kind::Wedding:
        return 1 + int(kWeddingAnniversaryNames.size()) + kWeddingYears;
    case Kind::Death:
        return 1 + int(kMemorialServiceNames.size()) + kDeathYears;
    case Kind::None:
        break;
    }
    return 0;
}

// Views into the master, which stays as it is while it is generated from.
struct Registration
{
    Kind kind = Kind::None;
    std::string_view category;
    std::string_view name;
    std::string_view dateText;
    std::string_view icon;
    int masterRow = 0;
};

std::string IntText(long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The days an occasion is kept on: every day, or first..last (yyyymmdd).
struct DayWindow
{
    bool all = true;
    std::int32_t first = 0;
    std::int32_t last = 0;

    bool Keeps(Ymd date) const
    {
        const std::int32_t packed = PackedDate(date);
        return all || (packed >= first && packed <= last);
    }
};

class Writer
{
public:
    Writer(OccasionTable& table, std::vector<int>* masterRows, DayWindow window)
        : m_table(table)
        , m_masterRows(masterRows)
        , m_window(window)
    {
    }

    const DayWindow& Window() const { return m_window; }

    // Whether an occasion of the year can fall in the window: the others
    // need not be dated at all.
    bool MayKeepYear(int year) const { return MayKeepYears(year, year); }
    bool MayKeepYears(int first, int last) const
    {
        return m_window.all || (last >= m_window.first / 10000 && first <= m_window.last / 10000);
    }

    void Add(Ymd date, std::string_view label, int elapsed)
    {
        if (!m_window.Keeps(date))
            return;
        const int year = YearOf(date);
        // Past year 9999 the text has five digits and reads as no date.
        if (year >= 1 && year <= 9999)
            m_table.AddGenerated(PackedDate(date), m_name, LabelId(label), elapsed, m_icon);
        else
            AddText(FormatDate(date), label, elapsed);
        Added();
    }

    // A real date of years 1 to 9999 as yyyymmdd, the label's id from
    // LabelOf: for a run of occasions that repeat their label.
    void AddPacked(std::int32_t yyyymmdd, std::uint32_t label, int elapsed)
    {
        if (!m_window.all && (yyyymmdd < m_window.first || yyyymmdd > m_window.last))
            return;
        m_table.AddGenerated(yyyymmdd, m_name, label, elapsed, m_icon);
        Added();
    }

    std::uint32_t LabelOf(std::string_view label) { return LabelId(label); }

    // A date as the master has it (the base date itself, spaces and all).
    void Add(std::string_view dateText, std::string_view label, int elapsed)
    {
        if (!m_window.all) {
            const std::optional<Ymd> date = ParseDate(dateText);
            if (!date || !m_window.Keeps(*date))
                return;
        }
        AddText(dateText, label, elapsed);
        Added();
    }

    void StartRegistration(std::string_view name, std::int16_t icon, int masterRow)
    {
        m_name = m_table.texts.Intern(name);
        m_icon = icon;
        m_masterRow = masterRow;
    }

private:
    void AddText(std::string_view dateText, std::string_view label, int elapsed)
    {
        m_table.Add(dateText, m_name, LabelId(label), IntText(elapsed), m_icon,
            std::int32_t(m_table.rows.size()));
    }

    void Added()
    {
        if (m_masterRows != nullptr)
            m_masterRows->push_back(m_masterRow);
    }

    // The fixed labels keep their address: looked up by it before by text.
    std::uint32_t LabelId(std::string_view label)
    {
        auto [found, added] = m_labels.try_emplace(label.data(), 0);
        if (added || m_table.texts.Text(found->second) != label)
            found->second = m_table.texts.Intern(label);
        return found->second;
    }

    OccasionTable& m_table;
    std::vector<int>* m_masterRows;
    DayWindow m_window;
    std::unordered_map<const char*, std::uint32_t> m_labels;
    std::uint32_t m_name = 0;
    std::int16_t m_icon = 0;
    int m_masterRow = 0;
};

void AddYearly(Writer& out, Ymd base, int first, int last, std::string_view label)
{
    // Year i falls in year y + i: a window needs only its own years.
    if (const DayWindow& window = out.Window(); !window.all) {
        first = std::max(first, window.first / 10000 - YearOf(base));
        last = std::min(last, window.last / 10000 - YearOf(base));
    }
    const int y = YearOf(base);
    const int month = MonthOf(base);
    const int day = DayOf(base);
    // Interned with the first occasion kept, as every other label is.
    std::optional<std::uint32_t> labelId;
    for (int i = first; i <= last; ++i) {
        const int year = y + i;
        if (year < 1 || year > 9999) {
            out.Add(AddYears(base, i), label, i);
            continue;
        }
        // As AddYears: the same day, 29 February the 28th in a common year.
        const int dayThen
            = month == 2 && day == 29 && !std::chrono::year(year).is_leap() ? 28 : day;
        const std::int32_t date = year * 10000 + month * 100 + dayThen;
        if (!out.Window().all && (date < out.Window().first || date > out.Window().last))
            continue;
        if (!labelId)
            labelId = out.LabelOf(label);
        out.AddPacked(date, *labelId, i);
    }
}

// Dated Date(y + N, m, d): 29 February carries into 1 March in common years.
// The base date under the category itself, then the named anniversaries.
template<std::size_t N>
void AddOccasions(Writer& out, const Registration& reg, Ymd base, std::string_view dayLabel,
    const std::array<NamedYear, N>& names)
{
    out.Add(reg.dateText, dayLabel, 0);
    const int y = YearOf(base);
    for (const NamedYear& occasion : names) {
        if (!out.MayKeepYear(y + occasion.years))
            continue;
        const Ymd date = MakeDate(y + occasion.years, MonthOf(base), DayOf(base));
        out.Add(date, occasion.name, YearOf(date) - y);
    }
}

void AddComingOfAge(Writer& out, Ymd base)
{
    const int y = YearOf(base);
    if (!out.MayKeepYear(y + kOldAge) && !out.MayKeepYear(kReformYear)
        && !out.MayKeepYear(y + kNewAge))
        return;
    const std::string b = FormatDate(base);
    std::optional<Ymd> date;
    std::string_view label = kComingOfAgeLabel;
    if (b >= kOldRuleFirst && b <= kOldRuleLast) {
        date = MakeDate(y + kOldAge, MonthOf(base), DayOf(base));
    } else if (b >= kReformFirst && b <= kReformLast) {
        date = MakeDate(kReformYear, 4, 1);
        label = kReformLabel;
    } else if (b >= kNewRuleFirst && b <= kNewRuleLast) {
        date = MakeDate(y + kNewAge, MonthOf(base), DayOf(base));
    }
    if (date)
        out.Add(*date, label, YearOf(*date) - y);
}

void AddBirthday(Writer& out, const Registration& reg, Ymd base)
{
    const int y = YearOf(base);
    out.Add(reg.dateText, kBirthdayLabel, 0);

    // School starts 6 or 7 years after the birth, and ends 16 years later.
    if (out.MayKeepYears(y + 6, y + 7 + kSchoolSteps.back().years)) {
        const int s = YearOf(AddDays(AddMonths(base, kSchoolMonths), -1));
        for (const SchoolStep& step : kSchoolSteps) {
            if (out.MayKeepYear(s + step.years))
                out.Add(MakeDate(s + step.years, 4, 1), step.label, s + step.years - y);
        }
    }

    for (const Milestone& m : kShichiGoSan) {
        if (!out.MayKeepYear(y + m.years))
            continue;
        const Ymd date = MakeDate(y + m.years, 11, 15);
        out.Add(date, m.label, YearOf(date) - y);
    }
    AddComingOfAge(out, base);
    for (const Milestone& m : kLongevity) {
        if (!out.MayKeepYear(y + m.years))
            continue;
        const Ymd date = MakeDate(y + m.years, MonthOf(base), DayOf(base));
        out.Add(date, m.label, YearOf(date) - y);
    }
    AddYearly(out, base, 1, kBirthdayYears, kBirthdayLabel);
}

void Generate(Writer& out, const Registration& reg)
{
    const std::optional<Ymd> base = ParseDate(reg.dateText);
    if (!base)
        return;
    switch (reg.kind) {
    case Kind::Yearly:
        AddYearly(out, *base, 0, kYearlyRepeats - 1, reg.category);
        break;
    case Kind::Single:
        out.Add(*base, reg.category, 0);
        break;
    case Kind::Birthday:
        AddBirthday(out, reg, *base);
        break;
    case Kind::Wedding:
        AddOccasions(out, reg, *base, kWedding, kWeddingAnniversaryNames);
        AddYearly(out, *base, 1, kWeddingYears, kWeddingDayLabel);
        break;
    case Kind::Death:
        AddOccasions(out, reg, *base, kDeath, kMemorialServiceNames);
        AddYearly(out, *base, 1, kDeathYears, kDeathDayLabel);
        break;
    case Kind::None:
        break;
    }
}

void SetUpDisplay(Grid& table)
{
    for (int c = 0; c < kDbColCount; ++c) {
        table.SetText(0, c, kHeaders[std::size_t(c)]);
        table.SetColWidth(c, kColWidth);
    }
    table.SetColWidth(kDbColRow, kNumberColWidth);
    table.SetColAlign(kDbColRow, Align::Right);
    table.SetAllRowHeights(kDataRowHeight);
    table.SetRowHeight(0, kHeaderRowHeight);
    table.SetCellAlign(0, kDbColDate, 0, kDbColCount - 1, Align::Center);
    table.SetColFormat(kDbColDate, kDateFormat);
    table.SetFixedRows(1);
    table.SetVisible(true);
}

} // namespace

namespace {

// How many occasions a `made` call waits for: a few tens of kilobytes of
// records, written while the next ones are generated.
constexpr int kRowsPerMade = 4096;

void GenerateInWindow(const Grid& master, DayWindow window, OccasionTable* occasions,
    std::vector<int>* masterRows, const std::function<void(int rows)>& made = {})
{
    std::vector<Registration> snapshot;
    snapshot.reserve(std::size_t(std::max(0, master.Rows() - 1)));
    std::size_t room = 0;
    for (int r = 1; r < master.Rows(); ++r) {
        Registration reg;
        reg.kind = KindOf(master.Text(r, kMasterColCategory), master.Text(r, kMasterColFrequency));
        if (reg.kind == Kind::None)
            continue;
        reg.category = master.Text(r, kMasterColCategory);
        reg.name = master.Text(r, kMasterColName);
        reg.dateText = master.Text(r, kMasterColDate);
        reg.icon = master.Text(r, kMasterColIconNumber);
        reg.masterRow = r;
        room += std::size_t(MaxEntries(reg.kind));
        snapshot.push_back(std::move(reg));
    }

    occasions->Clear();
    // Sized once for the most the registrations can give: a large family
    // needs more than the customary 10,000 entries. A window keeps few.
    if (window.all)
        occasions->rows.reserve(room);
    if (masterRows != nullptr) {
        masterRows->clear();
        if (window.all)
            masterRows->reserve(room + 1);
        masterRows->push_back(0);
    }
    Writer out(*occasions, masterRows, window);
    int madeRows = 0;
    for (const Registration& reg : snapshot) {
        out.StartRegistration(reg.name, CellInt16(reg.icon), reg.masterRow);
        Generate(out, reg);
        if (made && occasions->Size() - madeRows >= kRowsPerMade) {
            madeRows = occasions->Size();
            made(madeRows);
        }
    }
    if (made)
        made(occasions->Size());
}

} // namespace

void GenerateOccasions(const Grid& master, OccasionTable* occasions, std::vector<int>* masterRows)
{
    GenerateInWindow(master, DayWindow {}, occasions, masterRows);
}

void GenerateOccasions(
    const Grid& master, OccasionTable* occasions, const std::function<void(int rows)>& made)
{
    GenerateInWindow(master, DayWindow {}, occasions, nullptr, made);
}

void GenerateOccasionsInDates(const Grid& master, std::int32_t first, std::int32_t last,
    OccasionTable* occasions, std::vector<int>* masterRows)
{
    GenerateInWindow(master, DayWindow {false, first, last}, occasions, masterRows);
}

void GenerateAnniversaries(const Grid& master, Grid* anniversaries)
{
    GenerateAnniversaries(master, anniversaries, nullptr);
}

void GenerateAnniversaries(const Grid& master, Grid* anniversaries, std::vector<int>* masterRows)
{
    OccasionTable occasions;
    GenerateOccasions(master, &occasions, masterRows);

    Grid& table = *anniversaries;
    table.BeginUpdate();
    table.Reset(occasions.Size() + 1, kDbColCount);
    std::string date, elapsed;
    for (int r = 1; r <= occasions.Size(); ++r) {
        const Occasion& o = occasions.rows[std::size_t(r - 1)];
        table.SetText(r, kDbColRow, IntText(r));
        table.SetText(r, kDbColDate, std::string(occasions.WrittenDateText(o, date)));
        table.SetText(r, kDbColName, std::string(occasions.Name(o)));
        table.SetText(r, kDbColLabel, std::string(occasions.Label(o)));
        table.SetText(r, kDbColElapsed, std::string(occasions.ElapsedText(o, elapsed)));
        table.SetText(r, kDbColIconNumber, IntText(o.icon));
    }
    SetUpDisplay(table);
    table.EndUpdate();
}

} // namespace memoran
