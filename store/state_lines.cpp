/*
 * Turns lists of fields into text lines and back, and reads and writes whole state files made of
 * such lines. StateLine escapes each field, so a raw tab or LF in its output is a separator and
 * nothing else. ReadStateLines depends on that: it cuts the raw bytes first and unescapes each
 * piece afterwards. WriteStateFile puts the header in front and takes the body as it is, so the
 * caller must build it with StateLine and read it back with the same header.
 */
#include "store/state_lines.h"

#include "core/atomic_writer.h"
#include "core/state_folder.h"

#include <cerrno>
#include <sys/stat.h>

namespace memoran {

std::string EscapeStateField(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string UnescapeStateField(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept as it stands.
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const char next = text[++i];
        // Any other escaped character stands for itself, which is also how a doubled backslash
        // becomes a single one.
        plain += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return plain;
}

std::string StateLine(const std::vector<std::string_view>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += '\t';
        line += EscapeStateField(fields[i]);
    }
    line += '\n';
    return line;
}

IoResult ReadStateLines(
    const std::string& path, std::string_view header, std::vector<std::vector<std::string>>* lines)
{
    // Cleared before anything can fail, so lines from an earlier call do not survive an error.
    lines->clear();
    struct stat info
    {
    };
    // Only ENOENT counts as an empty state; other stat errors go on to the checks below.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return IoResult::Success();
    std::uint64_t size = 0;
    if (IoResult sized = RegularFileSize(path, &size); !sized.ok())
        return sized;
    const IoResult damaged = IoResult::Failure(75, path + ": 状態ファイルが壊れています。");
    // The size is checked before the read, so an oversized file is not loaded into memory.
    if (size > kStateFileBytesAtMost)
        return damaged;
    std::string bytes;
    if (IoResult read = ReadWholeFile(path, &bytes); !read.ok())
        return read;
    std::size_t at = bytes.find('\n');
    // The whole first line must match, so a file without LF, or with CR before it, is damaged too.
    if (at == std::string::npos || std::string_view(bytes).substr(0, at) != header)
        return damaged;
    // Starts just after the header's LF; a file with nothing more gives success and no lines.
    for (++at; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size(); // a last line cut short still counts as far as it goes
        std::vector<std::string> fields;
        std::size_t from = at;
        for (;;) {
            const std::size_t tab = bytes.find('\t', from);
            // The search for a tab is not limited to this line, so a hit at or past `end` belongs
            // to a later one and the current field is the last.
            if (tab == std::string::npos || tab >= end) {
                fields.push_back(
                    UnescapeStateField(std::string_view(bytes).substr(from, end - from)));
                break;
            }
            fields.push_back(UnescapeStateField(std::string_view(bytes).substr(from, tab - from)));
            from = tab + 1;
        }
        lines->push_back(std::move(fields));
        at = end + 1;
    }
    return IoResult::Success();
}

IoResult WriteStateFile(const std::string& stateFolder, const char* fileName,
    std::string_view header, std::string_view body)
{
    if (IoResult made = EnsureStateFolder(stateFolder); !made.ok())
        return made;
    std::string bytes(header);
    bytes += '\n';
    bytes += body;
    // Names, dates and accounts of the family: for no other user to read.
    return WriteFileAtomic(
        stateFolder + fileName, bytes, LinkAtPath::Follow, FileAccess::OwnerOnly);
}

} // namespace memoran
