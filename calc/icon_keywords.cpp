/*
 * Picks an icon number for a text by searching it for the keywords of a fixed table, group by
 * group. The first group with a hit wins: "結婚記念の食事" gives 2 for 結婚, not 6 for 食事.
 */
#include "calc/icon_keywords.h"

#include <array>

namespace memoran {

namespace {

// Group n is icon n; its keywords are separated by "/".
constexpr std::array<std::string_view, 20> kIconKeywordTable = {
    "誕生日",
    "結婚",
    "逝去/回忌",
    "病院/診察/手術/通院",
    "命日",
    "食事/宴会/デート/忘年",
    "観光/参拝/初詣/宮参",
    "旅行/温泉",
    "猫/ネコ/ペット",
    "犬/いぬ",
    "ゴルフ/コンペ",
    "サッカー/ラグビー/アメフト",
    "野球/ベースボール",
    "勉強/合宿",
    "映画",
    "リスト/アンケート",
    "約束/調印/承認",
    "会議/打合",
    "読書/図書館",
    "銀行/支払/決済/借入",
};

} // namespace

int LookUpKeywordIcon(std::string_view text)
{
    for (std::size_t group = 0; group < kIconKeywordTable.size(); ++group) {
        std::string_view keywords = kIconKeywordTable[group];
        while (!keywords.empty()) {
            const std::size_t slash = keywords.find('/');
            const std::string_view keyword = keywords.substr(0, slash);
            // An empty keyword would be found in any text, so it is passed over.
            if (!keyword.empty() && text.find(keyword) != std::string_view::npos)
                return int(group) + 1;
            // The last keyword has no slash after it; emptying the rest ends the loop.
            keywords = slash == std::string_view::npos ? std::string_view {}
                                                       : keywords.substr(slash + 1);
        }
    }
    return 0;
}

} // namespace memoran
