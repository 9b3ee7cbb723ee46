/*
 * Builds the text of message boxes in a line buffer owned by the caller. An error box takes its
 * wording by error code, places it in a fixed set of lines and passes them on to be stored from
 * index 1, closed with the end mark and joined. The buffer is not cleared between messages, so the
 * mark alone keeps older lines out.
 */
#include "core/messages.h"

#include <algorithm>

namespace memoran {

namespace {

constexpr std::string_view kEndLine = "*";
constexpr std::string_view kLineBreak = "\r  \r";

struct KnownError
{
    int code;
    std::string_view content;
    std::string_view remedy;
};

constexpr KnownError kKnownErrors[] = {
    {53, "指定のファイルが見つかりません。", ""},
    {68, "指定のドライブは存在しないようです。", ""},
    {70, "ファイルが使われています。", "ファイルを終了させて　再度プログラムを実行してください。"},
    {75, "パス名が無効です。", "ファイルを開いている場合は閉じてから実行して下さい。"},
    {76, "指定のディレクトリは見当たりません。", ""},
    {429, "マイクロソフトエクセルで表示する仕様になっています。",
        "互換エクセルでは機能しない場合があります。"},
};

} // namespace

std::string BuildMessage(const MessageLineBuffer& lines)
{
    std::string text;
    for (std::size_t i = 1; i <= 20; ++i) {
        // A stored line that is exactly "*" also stops here, hiding the lines after it.
        if (lines[i] == kEndLine)
            break;
        text += lines[i];
        text += kLineBreak;
    }
    return text;
}

std::string SetMessageLines(
    MessageLineBuffer& buffer, std::initializer_list<std::string_view> lines)
{
    // Twenty lines fill the buffer; BuildMessage then needs no end line.
    std::size_t i = 1;
    for (std::string_view line : lines) {
        if (i > 20)
            break;
        buffer[i++] = std::string(line);
    }
    if (i <= 20)
        buffer[i] = std::string(kEndLine);
    return BuildMessage(buffer);
}

ErrorText ErrorTextFor(int code, std::string_view description)
{
    auto known = std::find_if(std::begin(kKnownErrors), std::end(kKnownErrors),
        [code](const KnownError& e) { return e.code == code; });
    // An unknown code falls back on the caller's description; for a listed one such as 53 the
    // description is ignored.
    if (known == std::end(kKnownErrors))
        return {std::string(description), {}};
    return {std::string(known->content), std::string(known->remedy)};
}

std::string BuildErrorBoxMessage(
    MessageLineBuffer& lines, std::string_view location, int code, std::string_view description)
{
    ErrorText text = ErrorTextFor(code, description);
    std::string locationLine = "エラーの場所： ";
    locationLine += location;
    // The concatenated strings are temporaries that the list only views; they live until this full
    // expression ends, after the copy into the buffer.
    return SetMessageLines(lines,
        {
            "===== Subroutine　Error ====",
            locationLine,
            "　エラー番号： " + std::to_string(code),
            "　エラー内容： " + text.content,
            "　エラー処置： " + text.remedy,
            "操作で復旧出来ない場合は プログラムの再起動をお願いします。",
            "",
        });
}

} // namespace memoran
