#pragma once

namespace memoran {

// The font families the screens, the calendar's cells and the workbooks
// name, as UTF-8. ui/fonts maps each to an installed family.
inline constexpr char kMeiryoUi[] = "Meiryo UI";
inline constexpr char kMsPGothic[] = "ＭＳ Ｐゴシック";
inline constexpr char kHgMaruGothic[] = "HG丸ｺﾞｼｯｸM-PRO";
inline constexpr char kTimesRoman[] = "Times Roman";

} // namespace memoran
