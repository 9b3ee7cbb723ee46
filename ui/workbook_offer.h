#pragma once

#include "core/messages.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

// The lines put before the question of OfferToOpenWorkbook. The file line
// ("<name> として保存しました。") is left out when `fileName` is empty.
std::vector<std::string> WorkbookOfferLines(std::string_view fileName);

struct WorkbookOffer
{
    bool accepted = false; // Yes to the question
    int shellResult = 0; // OpenWithShell's result; 0 when not asked
    bool Opened() const;
};

// Asks with `lines` (a question box, Yes and No) whether to open the
// workbook at `path`; on Yes runs `beforeOpening` (if any) and asks the
// desktop shell to open the file with its associated application.
WorkbookOffer OfferToOpenWorkbook(const std::string& path, const std::vector<std::string>& lines,
    MessageLineBuffer& buffer, const std::function<void()>& beforeOpening = {});

} // namespace memoran
