#pragma once

#include "calc/contact_import.h"
#include "core/file_error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// The contacts of a .vcf file (vCard 2.1, 3.0 or 4.0, one card or many)
// with the dates that become registrations.
struct ContactFile
{
    std::vector<ContactCard> cards; // every card that was read, dates or not
    int unreadableCards = 0; // a card without its end, or too large to be a contact
    bool tooLarge = false; // the file is beyond kContactFileByteLimit: nothing was read
};

// A family's contacts with their photos stay far below these; a file or a
// card beyond them is not a phone's export and is not handed to the parser.
inline constexpr std::uint64_t kContactFileByteLimit = 64u * 1024 * 1024;
inline constexpr std::size_t kContactCardByteLimit = 4u * 1024 * 1024;

// Reads the file; `tooLarge` without reading it when it is beyond the
// limit. A failure only when the file cannot be read at all or the vCard
// parser's library cannot be loaded.
IoResult ReadContactFile(const std::string& path, ContactFile* file);

// The cards of a file's bytes. Each card from "BEGIN:VCARD" to "END:VCARD"
// goes to Evolution's vCard parser (quoted-printable, charsets, folded
// lines); a card that is not UTF-8 is read as code page 932, as Japanese
// phones write it. The name is FN, else N with the family name first; the
// dates are BDAY (a birthday), ANNIVERSARY, X-ANNIVERSARY,
// X-EVOLUTION-ANNIVERSARY, an X-ABDATE labelled as an anniversary and
// Android's anniversary and birthday events. A failure only when the
// parser's library cannot be loaded.
IoResult ParseContactText(std::string_view bytes, ContactFile* file);

// What the master's name field holds: code page 932, kMasterTextFieldBytes.
NameRules MasterNameRules();

} // namespace memoran
