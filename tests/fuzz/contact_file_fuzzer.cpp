// Any bytes as a .vcf file: the cards read give UTF-8 names and dates, and
// the preview built from them keeps the registration screen's rules: every
// line that may go in has a real date from 1900 to 2200 and a name the
// master's field holds exactly.
#include "fuzz/fuzz_support.h"

#include "core/dates.h"
#include "store/contact_file.h"
#include "store/field_text.h"
#include "store/master_file.h"

using namespace memoran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ContactFile file;
    FUZZ_CHECK(ParseContactText(fuzz::AsText(data, size), &file).ok());
    for (const ContactCard& card : file.cards) {
        FUZZ_CHECK(fuzz::IsUtf8(card.name));
        for (const ContactDate& date : card.dates)
            FUZZ_CHECK(fuzz::IsUtf8(date.value));
    }
    Grid master;
    SetUpMasterTable(&master);
    const std::vector<ImportLine> lines = BuildImportLines(file.cards, master, MasterNameRules());
    FUZZ_CHECK(lines.size() <= kImportLineLimit);
    for (const ImportLine* line : CheckedImportLines(lines)) {
        const std::optional<Ymd> date = ParseDate(line->date);
        FUZZ_CHECK(date && int(date->year()) >= 1900 && int(date->year()) <= 2200);
        FUZZ_CHECK(!line->name.empty() && UnstorableCharacters(line->name).empty());
        FUZZ_CHECK(FitToFieldWidth(line->name, kMasterTextFieldBytes) == line->name);
        FUZZ_CHECK(line->category == "誕生日" || line->category == "結婚");
    }
    return 0;
}
