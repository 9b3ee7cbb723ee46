/*
 * Words the question asked after a workbook is written, shows it, and on Yes hands the file to the
 * desktop shell. The result tells a refusal from a failed opening; no failure box is shown here.
 */
#include "ui/workbook_offer.h"

#include "ui/boxes.h"
#include "ui/shell.h"

namespace memoran {

std::vector<std::string> WorkbookOfferLines(std::string_view fileName)
{
    std::vector<std::string> lines {"エクセルへの転送は完了しました。"};
    if (!fileName.empty())
        lines.push_back(std::string(fileName) + " として保存しました。");
    for (const char* line : {"このファイルを起動しますか?", "表計算ソフトが必要です。",
             "すでに起動している場合は二重起動エラーになるので", "終了させてください。",
             "実行しますか?"})
        lines.emplace_back(line);
    return lines;
}

bool WorkbookOffer::Opened() const
{
    // 42 counts as opened, 31 and 32 do not.
    return accepted && shellResult > kShellSuccessAbove;
}

WorkbookOffer OfferToOpenWorkbook(const std::string& path, const std::vector<std::string>& lines,
    MessageLineBuffer& buffer, const std::function<void()>& beforeOpening)
{
    // Line 0 is unused and the buffer ends with "*": what does not fit is dropped.
    std::size_t next = 1;
    for (const std::string& line : lines) {
        // Keeps one slot for the "*": with a buffer of 5, lines go to 1 to 3 and the mark to 4.
        if (next + 1 >= buffer.size())
            break;
        buffer[next++] = line;
    }
    buffer[next] = "*";
    WorkbookOffer offer;
    if (ShowBox(BuildMessage(buffer), BoxIcon::Question, BoxButtons::YesNo) != kAnswerYes)
        return offer;
    offer.accepted = true;
    // Runs before the shell is asked, so its effects stay even if the opening then fails.
    if (beforeOpening)
        beforeOpening();
    offer.shellResult = OpenWithShell(path, ShellVerb::Open);
    return offer;
}

} // namespace memoran
