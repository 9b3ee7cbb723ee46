#pragma once

#include <array>
#include <string_view>

namespace memoran {

// A named occasion so many years after its base date.
struct NamedYear
{
    int years;
    std::string_view name;
};

// The label of every birthday, the day of birth included.
inline constexpr std::string_view kBirthdayLabel = "誕生日";

// The wedding anniversaries that have a name, from the first year on.
inline constexpr std::array<NamedYear, 29> kWeddingAnniversaryNames = {{
    {1, "紙婚式"},
    {2, "綿婚式"},
    {3, "革婚式"},
    {4, "花婚式"},
    {5, "木婚式"},
    {6, "鉄婚式"},
    {7, "銅婚式"},
    {8, "ゴム婚式"},
    {9, "陶器婚式"},
    {10, "錫婚式"},
    {11, "鋼鉄婚式"},
    {12, "絹婚式"},
    {13, "レース婚式"},
    {14, "象牙婚式"},
    {15, "水晶婚式"},
    {20, "磁器婚式"},
    {25, "銀婚式"},
    {30, "真珠婚式"},
    {35, "珊瑚婚式"},
    {40, "ルビー婚式"},
    {45, "サファイア婚式"},
    {50, "金婚式"},
    {55, "エメラルド婚"},
    {60, "ダイヤモンド婚"},
    {65, "プラチナ婚"},
    {70, "ブルースターサファイア婚"},
    {75, "ダイヤと金"},
    {80, "樫"},
    {85, "ワイン"},
}};

// The memorial services the calendar generates. 二十五回忌 is held only where
// 二十三回忌 and 二十七回忌 are not, so it is listed but never generated.
inline constexpr std::array<NamedYear, 13> kMemorialServiceNames = {{
    {1, "一周忌"},
    {2, "三回忌"},
    {6, "七回忌"},
    {12, "十三回忌"},
    {16, "十七回忌"},
    {22, "二十三回忌"},
    {26, "二十七回忌"},
    {32, "三十三回忌"},
    {36, "三十七回忌"},
    {42, "四十三回忌"},
    {46, "四十七回忌"},
    {49, "五十回忌"},
    {99, "百回忌"},
}};
inline constexpr NamedYear kTwentyFifthMemorial = {24, "二十五回忌"};

} // namespace memoran
