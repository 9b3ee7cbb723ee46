#pragma once

#include "calc/registration_rules.h"
#include "core/grid.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// What a contact's date becomes: a birthday or a wedding, both of the
// categories whose occasions are computed.
enum class ContactDateKind { Birthday, Wedding };

// One date of a contact card as the card writes it ("1980-03-15",
// "19800315", "--0315"); `yearOmitted` when the card says its year is
// only a stand-in (phones that store birthdays without a year).
struct ContactDate
{
    ContactDateKind kind = ContactDateKind::Birthday;
    std::string value;
    bool yearOmitted = false;
};

// A contact as store/ reads it from a .vcf file: its name (FN, else N
// family name first) and its dates.
struct ContactCard
{
    std::string name;
    std::vector<ContactDate> dates;
};

enum class ContactDateProblem { None, NoYear, YearOutOfRange, Unreadable };

struct ContactDateReading
{
    ContactDateProblem problem = ContactDateProblem::None;
    std::string date; // "yyyy/mm/dd" when there is no problem
};

// The date forms vCard 2.1, 3.0 and 4.0 write (extended or basic, a time
// after "T" ignored); years from 1900 to 2200, as the date panel takes them.
ContactDateReading ReadContactDate(std::string_view value, bool yearOmitted = false);

// What the master's name field can take. store/ knows the code page and the
// field's width; the rules here only ask.
struct NameRules
{
    UnstorableFinder unstorable; // the characters code page 932 cannot hold
    std::function<bool(std::string_view)> fitsField; // within the name field's bytes
};

// One line of the import preview: a registration a contact's date would become.
struct ImportLine
{
    std::string category; // "誕生日" or "結婚"
    std::string name; // the user may change it in the preview
    std::string date; // "yyyy/mm/dd", or the card's text when it does not read
    std::string reason; // why the line is not checked; empty when it may go in
    bool importable = false; // the date reads and the name can be stored
    bool checked = false;
    bool dateReads = false;
};

// Preview lines at most: a file of many thousand contacts still shows at once.
inline constexpr std::size_t kImportLineLimit = 10000;

// One line per date of every card, in file order, each checked by the rules
// of the registration screen: the date (no year, outside 1900..2200, not a
// date), the name (empty, a character the code page cannot hold, longer
// than the field) and the table (the same category, name and date already
// registered: "登録済み"; the same line earlier in the file).
std::vector<ImportLine> BuildImportLines(
    const std::vector<ContactCard>& cards, const Grid& master, const NameRules& rules);

// The line `index` checked again after its name was edited: the reason and
// the check box follow (a line made importable is checked, one made
// unimportable unchecked).
void RecheckImportLine(
    std::vector<ImportLine>* lines, std::size_t index, const Grid& master, const NameRules& rules);

// The registrations a confirmed preview adds: its checked, importable lines.
std::vector<const ImportLine*> CheckedImportLines(const std::vector<ImportLine>& lines);

// The reasons a line shows; fixed texts of the screen.
inline constexpr char kImportRegistered[] = "登録済み";
inline constexpr char kImportRepeated[] = "上の行と同じ";
inline constexpr char kImportNoYear[] = "年がないため登録できません";
inline constexpr char kImportYearOutOfRange[] = "1900～2200年の日付ではありません";
inline constexpr char kImportUnreadableDate[] = "日付として読めません";
inline constexpr char kImportNoName[] = "氏名がありません";
inline constexpr char kImportNameTooLong[] = "氏名が長すぎます（全角10文字まで）";
inline constexpr char kImportUnstorable[] = "保存できない文字: ";

} // namespace memoran
