#include "store/contact_file.h"

#include "core/atomic_writer.h"
#include "store/cp932.h"
#include "store/field_text.h"
#include "store/master_file.h"

#include <glib-object.h>
#include <libebook-contacts/libebook-contacts.h>

#include <cstring>

namespace memoran {

namespace {

constexpr char kAndroidEvent[] = "vnd.android.cursor.item/contact_event";
// Android's event types (ContactsContract's Event.TYPE_*).
constexpr char kAndroidAnniversary[] = "1";
constexpr char kAndroidBirthday[] = "3";

bool SameAscii(std::string_view a, const char* b)
{
    return a.size() == std::strlen(b) && g_ascii_strncasecmp(a.data(), b, a.size()) == 0;
}

bool SameAscii(const char* a, const char* b)
{
    return a != nullptr && g_ascii_strcasecmp(a, b) == 0;
}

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
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    }
    return text;
}

const char* Value(EVCardAttribute* attribute, int index)
{
    GList* values = e_vcard_attribute_get_values(attribute);
    GList* value = g_list_nth(values, guint(index));
    return value == nullptr ? nullptr : static_cast<const char*>(value->data);
}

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
bool YearOmitted(EVCardAttribute* attribute, const char* value)
{
    GList* params = e_vcard_attribute_get_param(attribute, "X-APPLE-OMIT-YEAR");
    if (params == nullptr || value == nullptr)
        return false;
    const char* year = static_cast<const char*>(params->data);
    return year != nullptr && std::strncmp(value, year, std::strlen(year)) == 0;
}

bool LabelledAnniversary(GList* attributes, const char* group)
{
    if (group == nullptr)
        return false;
    for (GList* a = attributes; a != nullptr; a = a->next) {
        auto* attribute = static_cast<EVCardAttribute*>(a->data);
        if (!SameAscii(e_vcard_attribute_get_name(attribute), "X-ABLABEL")
            || !SameAscii(e_vcard_attribute_get_group(attribute), group))
            continue;
        const std::string label = ReadableText(Value(attribute, 0));
        gchar* folded = g_ascii_strdown(label.c_str(), -1);
        const bool anniversary = std::strstr(folded, "anniversary") != nullptr
            || label.find("記念日") != std::string::npos;
        g_free(folded);
        return anniversary;
    }
    return false;
}

void AddDate(ContactCard* card, ContactDateKind kind, EVCardAttribute* attribute, const char* value)
{
    if (value == nullptr)
        return;
    card->dates.push_back({kind, ReadableText(value), YearOmitted(attribute, value)});
}

ContactCard ReadCard(std::string text)
{
    // The parser makes bytes that are not UTF-8 into U+FFFD: a card that a
    // Japanese phone wrote in Shift_JIS is read as code page 932 first.
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr))
        text = DecodeCp932(text);
    ContactCard card;
    EVCard* vcard = e_vcard_new_from_string(text.c_str());
    GList* attributes = e_vcard_get_attributes(vcard);
    std::string family;
    std::string given;
    for (GList* a = attributes; a != nullptr; a = a->next) {
        auto* attribute = static_cast<EVCardAttribute*>(a->data);
        const char* name = e_vcard_attribute_get_name(attribute);
        if (SameAscii(name, "FN")) {
            if (card.name.empty())
                card.name = Trimmed(ReadableText(Value(attribute, 0)));
        } else if (SameAscii(name, "N")) {
            family = Trimmed(ReadableText(Value(attribute, 0)));
            given = Trimmed(ReadableText(Value(attribute, 1)));
        } else if (SameAscii(name, "BDAY")) {
            AddDate(&card, ContactDateKind::Birthday, attribute, Value(attribute, 0));
        } else if (SameAscii(name, "ANNIVERSARY") || SameAscii(name, "X-ANNIVERSARY")
            || SameAscii(name, "X-EVOLUTION-ANNIVERSARY")) {
            AddDate(&card, ContactDateKind::Wedding, attribute, Value(attribute, 0));
        } else if (SameAscii(name, "X-ABDATE")) {
            if (LabelledAnniversary(attributes, e_vcard_attribute_get_group(attribute)))
                AddDate(&card, ContactDateKind::Wedding, attribute, Value(attribute, 0));
        } else if (SameAscii(name, "X-ANDROID-CUSTOM")) {
            const char* kind = Value(attribute, 0);
            const char* type = Value(attribute, 2);
            if (kind == nullptr || type == nullptr || std::strcmp(kind, kAndroidEvent) != 0)
                continue;
            if (std::strcmp(type, kAndroidAnniversary) == 0)
                AddDate(&card, ContactDateKind::Wedding, attribute, Value(attribute, 1));
            else if (std::strcmp(type, kAndroidBirthday) == 0)
                AddDate(&card, ContactDateKind::Birthday, attribute, Value(attribute, 1));
        }
    }
    if (card.name.empty())
        card.name = family.empty() ? given : given.empty() ? family : family + " " + given;
    g_object_unref(vcard);
    return card;
}

} // namespace

ContactFile ParseContactText(std::string_view bytes)
{
    ContactFile file;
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
            const std::size_t end = std::min(next, bytes.size());
            if (end - cardStart > kContactCardByteLimit)
                ++file.unreadableCards;
            else
                file.cards.push_back(
                    ReadCard(std::string(bytes.substr(cardStart, end - cardStart))));
            cardStart = std::string_view::npos;
        }
        lineStart = next;
    }
    if (cardStart != std::string_view::npos)
        ++file.unreadableCards;
    return file;
}

IoResult ReadContactFile(const std::string& path, ContactFile* file)
{
    *file = ContactFile();
    std::uint64_t size = 0;
    if (IoResult sized = RegularFileSize(path, &size); !sized.ok())
        return sized;
    if (size > kContactFileByteLimit) {
        file->tooLarge = true;
        return IoResult::Success();
    }
    std::string bytes;
    if (IoResult read = ReadWholeFile(path, &bytes); !read.ok())
        return read;
    *file = ParseContactText(bytes);
    return IoResult::Success();
}

NameRules MasterNameRules()
{
    return {UnstorableCharacters,
        [](std::string_view name) { return FitToFieldWidth(name, kMasterTextFieldBytes) == name; }};
}

} // namespace memoran
