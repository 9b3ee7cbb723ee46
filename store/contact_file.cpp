/*
 * Turns the bytes of a vCard file into contact cards with a name and their dates. ReadContactFile
 * checks the size and reads the file, ParseContactText cuts the bytes into cards at their BEGIN
 * and END lines, and ReadCard lets the vCard library parse one card and picks out the attributes
 * that matter. The library's functions sit in one shared table, loaded on first use and passed
 * down as `vc`. Strings from the library belong to the parsed card, so they are copied before it
 * is released. Apart from this, MasterNameRules tells which names the master file can store.
 */
#include "store/contact_file.h"

#include "store/contact_file_testing.h"

#include "core/atomic_writer.h"
#include "core/shared_library.h"
#include "store/cp932.h"
#include "store/field_text.h"
#include "store/master_file.h"

#include <glib-object.h>
#include <libebook-contacts/libebook-contacts.h>

#include <cstring>

namespace memoran {

namespace {

// Evolution's contacts library needs some forty others (its data server,
// NSS, libsoup...): it is loaded at the first contacts file rather than at
// every start. Its soname is the build's, beside the package's dependency
// on it.
constexpr char kVCardSoname[] = MEMORAKU_VCARD_SONAME;

// The library functions called through `vc`; a new call needs its name in this list. GLib's list
// and string functions are called directly.
#define MEMORAN_VCARD_FUNCTIONS(X)                                                                 \
    X(e_vcard_attribute_get_group)                                                                 \
    X(e_vcard_attribute_get_name)                                                                  \
    X(e_vcard_attribute_get_param)                                                                 \
    X(e_vcard_attribute_get_values)                                                                \
    X(e_vcard_get_attributes)                                                                      \
    X(e_vcard_new_from_string)                                                                     \
    X(g_object_unref)

MEMORAN_LIBRARY_FUNCTIONS(VCardFunctions, MEMORAN_VCARD_FUNCTIONS)

LazyFunctions<VCardFunctions>& VCardLibrary()
{
    // Built at the first call and then shared, so the parser and the testing hook below work on
    // the same object.
    static LazyFunctions<VCardFunctions> library(kVCardSoname);
    return library;
}

// The first value of an X-ANDROID-CUSTOM line that holds a dated event; ReadCard skips lines of
// another kind.
constexpr char kAndroidEvent[] = "vnd.android.cursor.item/contact_event";
// Android's event types (ContactsContract's Event.TYPE_*).
constexpr char kAndroidAnniversary[] = "1";
constexpr char kAndroidBirthday[] = "3";

// The sizes are compared first, so a mere prefix does not match, and `a` needs no terminating NUL.
bool SameAscii(std::string_view a, const char* b)
{
    return a.size() == std::strlen(b) && g_ascii_strncasecmp(a.data(), b, a.size()) == 0;
}

// Null matches nothing: an attribute without a group has a null group name.
bool SameAscii(const char* a, const char* b)
{
    return a != nullptr && g_ascii_strcasecmp(a, b) == 0;
}

// Takes off the "\r" of a CRLF file too. Only the marker comparison uses the trimmed line; the
// card goes to the parser with its bytes uncut.
std::string_view TrimLine(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

// A value decoded from quoted-printable or base64 is the card's bytes as
// they were: Shift_JIS from a Japanese phone, or anything at all; it is read
// as code page 932 unless it is UTF-8. Line breaks and tabs as spaces, since
// a name is one line.
std::string ReadableText(const char* raw)
{
    if (raw == nullptr)
        return {};
    std::string text = g_utf8_validate(raw, -1, nullptr) ? std::string(raw) : DecodeCp932(raw);
    // These three are single bytes that never occur inside a longer UTF-8 character, so replacing
    // them byte by byte keeps the text valid.
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    }
    return text;
}

// Counts from 0 and gives null when the attribute has fewer values. The pointer is borrowed from
// the card and ends with it.
const char* Value(const VCardFunctions& vc, EVCardAttribute* attribute, int index)
{
    GList* values = vc.e_vcard_attribute_get_values(attribute);
    GList* value = g_list_nth(values, guint(index));
    return value == nullptr ? nullptr : static_cast<const char*>(value->data);
}

// Strips U+0020 only, so an ideographic space stays; ReadableText has already made tabs and line
// breaks into spaces.
std::string Trimmed(std::string text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Apple's phones keep a birthday without its year under a stand-in year
// and say so in a parameter naming it.
bool YearOmitted(const VCardFunctions& vc, EVCardAttribute* attribute, const char* value)
{
    // With the parameter "1604", the value "1604-05-03" starts with that year and counts as a date
    // without one; "1984-05-03" does not.
    GList* params = vc.e_vcard_attribute_get_param(attribute, "X-APPLE-OMIT-YEAR");
    if (params == nullptr || value == nullptr)
        return false;
    const char* year = static_cast<const char*>(params->data);
    return year != nullptr && std::strncmp(value, year, std::strlen(year)) == 0;
}

// An X-ABDATE does not say what its date means: a separate X-ABLABEL line with the same group
// does, as "item1" in "item1.X-ABDATE" and "item1.X-ABLABEL". The whole list is searched, since
// the label may stand before or after the date, and the first label of the group decides.
bool LabelledAnniversary(const VCardFunctions& vc, GList* attributes, const char* group)
{
    if (group == nullptr)
        return false;
    for (GList* a = attributes; a != nullptr; a = a->next) {
        auto* attribute = static_cast<EVCardAttribute*>(a->data);
        if (!SameAscii(vc.e_vcard_attribute_get_name(attribute), "X-ABLABEL")
            || !SameAscii(vc.e_vcard_attribute_get_group(attribute), group))
            continue;
        const std::string label = ReadableText(Value(vc, attribute, 0));
        gchar* folded = g_ascii_strdown(label.c_str(), -1);
        const bool anniversary = std::strstr(folded, "anniversary") != nullptr
            || label.find("記念日") != std::string::npos;
        g_free(folded);
        return anniversary;
    }
    return false;
}

// Keeps the date as the card wrote it, without checking it. A card that gives its birthday twice,
// as BDAY and as an Android event, gets two entries.
void AddDate(const VCardFunctions& vc, ContactCard* card, ContactDateKind kind,
    EVCardAttribute* attribute, const char* value)
{
    if (value == nullptr)
        return;
    card->dates.push_back({kind, ReadableText(value), YearOmitted(vc, attribute, value)});
}

ContactCard ReadCard(const VCardFunctions& vc, std::string text)
{
    // The parser makes bytes that are not UTF-8 into U+FFFD: a card that a
    // Japanese phone wrote in Shift_JIS is read as code page 932 first.
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr))
        text = DecodeCp932(text);
    ContactCard card;
    EVCard* vcard = vc.e_vcard_new_from_string(text.c_str());
    GList* attributes = vc.e_vcard_get_attributes(vcard);
    // Held back until the walk ends, because FN takes precedence and may come after N.
    std::string family;
    std::string given;
    for (GList* a = attributes; a != nullptr; a = a->next) {
        auto* attribute = static_cast<EVCardAttribute*>(a->data);
        const char* name = vc.e_vcard_attribute_get_name(attribute);
        if (SameAscii(name, "FN")) {
            // The first FN with visible text wins; a blank one leaves the name open for a later FN
            // or for N.
            if (card.name.empty())
                card.name = Trimmed(ReadableText(Value(vc, attribute, 0)));
        } else if (SameAscii(name, "N")) {
            // N lists the family name first and the given name second.
            family = Trimmed(ReadableText(Value(vc, attribute, 0)));
            given = Trimmed(ReadableText(Value(vc, attribute, 1)));
        } else if (SameAscii(name, "BDAY")) {
            AddDate(vc, &card, ContactDateKind::Birthday, attribute, Value(vc, attribute, 0));
        } else if (SameAscii(name, "ANNIVERSARY") || SameAscii(name, "X-ANNIVERSARY")
            || SameAscii(name, "X-EVOLUTION-ANNIVERSARY")) {
            AddDate(vc, &card, ContactDateKind::Wedding, attribute, Value(vc, attribute, 0));
        } else if (SameAscii(name, "X-ABDATE")) {
            if (LabelledAnniversary(vc, attributes, vc.e_vcard_attribute_get_group(attribute)))
                AddDate(vc, &card, ContactDateKind::Wedding, attribute, Value(vc, attribute, 0));
        } else if (SameAscii(name, "X-ANDROID-CUSTOM")) {
            // The values are kind, date and type in that order:
            // "vnd.android.cursor.item/contact_event;2001-05-03;1" is an anniversary on
            // 2001-05-03.
            const char* kind = Value(vc, attribute, 0);
            const char* type = Value(vc, attribute, 2);
            if (kind == nullptr || type == nullptr || std::strcmp(kind, kAndroidEvent) != 0)
                continue;
            if (std::strcmp(type, kAndroidAnniversary) == 0)
                AddDate(vc, &card, ContactDateKind::Wedding, attribute, Value(vc, attribute, 1));
            else if (std::strcmp(type, kAndroidBirthday) == 0)
                AddDate(vc, &card, ContactDateKind::Birthday, attribute, Value(vc, attribute, 1));
        }
    }
    // Family "山田" and given "太郎" make "山田 太郎"; with one of them missing the other stands alone,
    // without a stray space.
    if (card.name.empty())
        card.name = family.empty() ? given : given.empty() ? family : family + " " + given;
    // Frees the attributes and their values as well, so nothing borrowed from them may be used
    // after this.
    vc.g_object_unref(vcard);
    return card;
}

} // namespace

// Goes through the bytes line by line and remembers only where the open card began. Text outside a
// card is skipped, and a card that cannot be used is counted without stopping the rest.
IoResult ParseContactText(std::string_view bytes, ContactFile* parsed)
{
    *parsed = ContactFile();
    IoResult loaded;
    const VCardFunctions* vc = VCardLibrary().Get(&loaded);
    if (!vc)
        return loaded;
    ContactFile& file = *parsed;
    // npos means that no card is open.
    std::size_t cardStart = std::string_view::npos;
    std::size_t lineStart = 0;
    while (lineStart < bytes.size()) {
        std::size_t lineEnd = bytes.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = bytes.size();
        const std::string_view line = TrimLine(bytes.substr(lineStart, lineEnd - lineStart));
        const std::size_t next = lineEnd + 1;
        if (SameAscii(line, "BEGIN:VCARD")) {
            // A card that never ended is cut off by the next one.
            if (cardStart != std::string_view::npos)
                ++file.unreadableCards;
            cardStart = lineStart;
        } else if (SameAscii(line, "END:VCARD") && cardStart != std::string_view::npos) {
            // A last line without a line break puts `next` one past the end: with 30 bytes,
            // `lineEnd` is 30 and `next` 31, so the card must end at 30.
            const std::size_t end = std::min(next, bytes.size());
            if (end - cardStart > kContactCardByteLimit)
                ++file.unreadableCards;
            else
                file.cards.push_back(
                    ReadCard(*vc, std::string(bytes.substr(cardStart, end - cardStart))));
            // Closes the card, so that a second END:VCARD without a BEGIN is ignored.
            cardStart = std::string_view::npos;
        }
        lineStart = next;
    }
    if (cardStart != std::string_view::npos)
        ++file.unreadableCards;
    return IoResult::Success();
}

IoResult ReadContactFile(const std::string& path, ContactFile* file)
{
    *file = ContactFile();
    std::uint64_t size = 0;
    if (IoResult sized = RegularFileSize(path, &size); !sized.ok())
        return sized;
    // Decided from the size alone, before any memory is taken for the content. It returns success,
    // so the caller has to look at `tooLarge` as well.
    if (size > kContactFileByteLimit) {
        file->tooLarge = true;
        return IoResult::Success();
    }
    std::string bytes;
    if (IoResult read = ReadWholeFile(path, &bytes); !read.ok())
        return read;
    return ParseContactText(bytes, file);
}

void UseVCardLibraryForTesting(std::string soname)
{
    VCardLibrary().UseLibrary(soname.empty() ? std::string(kVCardSoname) : std::move(soname));
}

NameRules MasterNameRules()
{
    // The first rule names the characters that cannot be stored. The second holds when cutting the
    // name to the field changes nothing, which means that it fits whole.
    return {UnstorableCharacters,
        [](std::string_view name) { return FitToFieldWidth(name, kMasterTextFieldBytes) == name; }};
}

} // namespace memoran
