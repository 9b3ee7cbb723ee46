/*
 * Fills the tables of CalculationTables from the literals kept here: year signs with their
 * readings, comment texts, and a list of bar-separated rows telling which years count as an
 * occasion. BuildCalculationTables copies the signs and texts slot by slot, then writes the list
 * in three blocks. Birthday rows come from kBirthdayLogic, while wedding and memorial rows come
 * from the name tables shared through calc/occasion_names.h. The static_assert ties the number of
 * rows to the size of logicList, so adding an occasion means resizing that array as well.
 */
#include "calc/calculation_tables.h"

#include "calc/occasion_names.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>

namespace memoran {

namespace {

// The number is text because it goes into the row as it stands; nothing calculates with it.
struct LogicRow
{
    const char* number;
    const char* name;
    const char* remark;
};

// Starts at 庚 rather than 甲 so that the last digit of a year is the index. For 1984 the digit 4
// gives 甲, and (1984 + 8) % 12 + 1 = 1 gives 子, together 甲子.
const std::array<const char*, 10> kStems
    = {"庚", "辛", "壬", "癸", "甲", "乙", "丙", "丁", "戊", "己"};
const std::array<const char*, 10> kStemReadings = {"かのえ", "かのと", "みずのえ", "みずのと",
    "きのえ", "きのと", "ひのえ", "ひのと", "つちのえ", "つちのと"};
const std::array<const char*, 12> kBranches
    = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
const std::array<const char*, 12> kBranchReadings
    = {"ね", "うし", "とら", "う", "たつ", "み", "うま", "ひつじ", "さる", "とり", "いぬ", "い"};

// Lines of a text are joined by a single CR.
const std::array<const char*, 53> kComments = {
    "法要:逝去されてから1年目は一周忌です。",
    "法要:逝去されてから2年目は三回忌です。",
    "法要:逝去されてから6年目は七回忌です。 ",
    "法要:逝去されてから12年目は十三回忌です。",
    "法要:逝去されてから16年目は十七回忌です。",
    "法要:逝去されてから22年目は二十三回忌です。\r"
    "二十五回忌をする場合は行わない宗派があります。",
    "法要:逝去されてから26年目は二十七回忌です。\r"
    "二十五回忌をする場合は行わない宗派があります。",
    "法要:逝去されてから32年目は三十三回忌です。 \r"
    "多くの宗派では弔い上げとされ、最後の法要とする場合があります。",
    "法要:逝去されてから42年目は四十三回忌です。",
    "法要:逝去されてから46年目は四十七回忌です。",
    "法要:逝去されてから49年目は五十回忌です。",
    "法要:逝去されてから99年目は百回回忌です。",
    "結婚:1年目は紙婚式　1年目に際し想いを真っ白な紙に記して見ましょう。",
    "結婚:2年目は綿婚式　質素倹約を心がけ、贅沢を戒める気持ちを\r"
    "持ちましょう。\r"
    "藁婚式ともいいます。",
    "結婚:3年目は革婚式　そろそろ倦怠期も考えられます。\r"
    "革のように粘り強くお互いに接しましょう。\r"
    "草、菓、糖菓婚式ともいいます。",
    "結婚:4年目は花婚式　花が咲き実がなるような温かい家庭を築きましょう。",
    "結婚:5年目は木婚式　５年目で生活も安定し、１本の木のように根を\r"
    "伸ばしたしっかりとした状態を確認しましよう。",
    "結婚:6年目は鉄婚式　家族も増え責任も重くなっている時期、鉄のように\r"
    "強い結びつきが大切です。 ",
    "結婚:7年目は銅婚式　家族財産の安定を派手ではない銅に例えて\r"
    "互いに感謝し、維持を願いましょう。",
    "結婚:8年目はゴム婚式　喜びや苦労を二人の柔軟な関係で過ごせる\r"
    "時期で、しなやかなゴムのようです。",
    "結婚:9年目は陶器婚式　繊細で壊れやすい陶器を大事に扱うように\r"
    "夫婦の関係も大切に育み、これまでの互いの努力に感謝しましょう。",
    "結婚:10年目は錫婚式　金属なのに柔らかく、磨けばすぐに光ります。\r"
    "相手のため、自分のために輝きましょう。",
    "結婚:11年目は鋼鉄婚式　鋼鉄のように強靭な心と柔軟な心で、今後の\r"
    "結婚生活を楽しんでいきましょう。",
    "結婚:12年目は絹婚式　12年目にもなるといろいろなことがありますが絹の\r"
    "ように細やかな愛情でお互いの事だけを考えた記念日を過ごしましよう。\r"
    "麻婚式ともいいます。",
    "結婚:13年目はレース婚式　レースの織りのように繊細で美しく織られた\r"
    "二人の愛の形を表現。\r"
    "愛の糸をこれからも織りなしていくことを願いさらなる信頼を深めましょう。",
    "結婚:14年目は象牙婚式　象牙の縞目は木の年輪のように、年齢・時間を\r"
    "増すごとに価値が高まるという意味があり、この願いを込めて\r"
    "記念日を過ごしましよう。",
    "結婚:15年目は水晶婚式　水晶の様に曇りがない無垢な気持ちで\r"
    "お互いを認め合い、深い信頼関係を築きましょう。",
    "結婚:20年目は磁器婚式　磁器のように硬い絆で結ばれる反面、落とせば\r"
    "割れてしまいます。\r"
    "お互いを優しく丁寧に愛し合いましょう。",
    "結婚:25年目は銀婚式　お互いに内面の魅力は輝いています。\r"
    "認め合い、その価値を更に高めてゆく節目の記念日です。",
    "結婚:30年目は真珠婚式　真珠は　健康や長寿を表すとことから\r"
    "そろそろ健康面にも留意して末永い幸せを迎えましょう。",
    "結婚:35年目は珊瑚婚式　珊瑚は富や幸運に結びつくパワーを\r"
    "持つと言います。\r"
    "成長に長い年月が必要な珊瑚の生命力を分けてもらいます。",
    "結婚:40年目はルビー婚式　深い紅は２人の信頼と誠意の証しです。\r"
    "40年でもあせない２人の愛を示します。",
    "結婚:45年目はサファイア婚式　誠実の象徴とされるサファイヤに例え\r"
    "「誠実で徳が高く人々に慕われた二人の夫婦生活を賞賛する」\r"
    "という意味が込められています。",
    "結婚:50年目は金婚式　夫婦の契りを交わして半世紀。\r"
    "この素晴らしい記念日はまさに黄金のように輝かしいものです。",
    "結婚:55年目はエメラルド婚　結婚55周年目のエメラルド婚式は、幸せを\r"
    "守るパワーストーンであるエメラルドに例えられ\r"
    "「深く静かで尊い夫婦の生活を願う」\r"
    "という意味が込められています。",
    "結婚:60年目はダイヤモンド婚　ダイヤモンドの高貴な輝きとその類まれなる\r"
    "硬さは、２人が大切に育まれた子ども達や孫たちへとしっかりと受け継がれ\r"
    "一族の繁栄へと実を結んでいることでしょう。",
    "結婚:65年目はスターサファイア婚　スターサファイアは「信頼」「希望」「運命」\r"
    "を意味する3本の光線を持ちます。\r"
    "これにちなんで夫婦の歴史を振り返りましょう。",
    "結婚:70年目はプラチナ婚　プラチナのようにいつまでも永遠に輝く奇跡的で\r"
    "美しい幸福を願うという意味がありますので感謝とともにお祝いをしましよう。",
    "結婚:75年目はダイヤと金　夫婦揃ってこの日を迎えられるのはダイヤモンドに\r"
    "加え金を含んだ価値があるという意味で年齢を考えるとこの記念日は\r"
    "すばらしい価値があると思われます。",
    "結婚:80年目は樫　生活の様々な物の材料に使われた樫木のように周囲の\r"
    "人達が日々の生活を支えてくれているという感謝の気持ちを表しています。\r"
    "別名オーク婚式",
    "結婚:85年目はワイン　長い年月をかけて深みと味わいを増していく\r"
    "ワインのように、長きに渡って共に歩んできた夫婦の絆や愛を再確認する\r"
    "という意味が込められています。",
    "長寿祝い:還暦(かんれき) 60年 60年で十干十二支が一巡　赤子に戻って出直す。\r"
    "象徴の色：赤、朱",
    "長寿祝い:古希(こき) 70年 詩の一節「人生七十古来稀なり」に由来\r"
    "象徴の色：紫",
    "長寿祝い:喜寿(きじゅ) 77年 喜の字を分解すると十七＋七から由来\r"
    "象徴の色：紫",
    "長寿祝い:傘寿(さんじゅ) 80 年傘の略字を分解すると八十となることに由来\r"
    "象徴の色：金茶",
    "長寿祝い:半寿(はんじゅ) 81年 半の字を分解すると\r"
    "「八十一」になることに由来",
    "長寿祝い:米寿(べいじゅ) 88年 米の字を分解すると\r"
    "八十八となることに由来\r"
    "象徴の色：金茶",
    "長寿祝い:卒寿(そつじゅ) 90年 卒の字の略字 卆 が九十と読めることに由来\r"
    "象徴の色：白",
    "長寿祝い:白寿(はくじゅ) 99年 百の字から一を引くと「白」になることに由来\r"
    "象徴の色：白",
    "長寿祝い:百寿(ももじゅ) 100年 100歳であることから百寿(ひゃくじゅ)。\r"
    "紀寿(きじゅ)とも。 紀は一世紀を表す。\r"
    "象徴の色：白",
    "長寿祝い:茶寿(ちゃじゅ) 108年 茶の字を分解すると八十八、十、十となり\r"
    "すべて合わせると108になることに由来",
    "長寿祝い:皇寿(こうじゅ) 111年 皇の字を分解すると百から一を引いた\r"
    "白(100-1=99歳)、一、十、一 となり、すべて合わせると111になることに由来",
    "長寿祝い:大還暦(だいかんれき) 120年\r"
    "2回目の還暦",
};

// Rows appear in the list in exactly this order, which is not sorted by age: the school entries
// come before 七五三.
const LogicRow kBirthdayLogic[] = {
    {"6", "小学入学", "遅生まれは＋１"},
    {"12", "中学入学", "遅生まれは＋１"},
    {"15", "高校入学", "遅生まれは＋１"},
    {"18", "大学入学", "遅生まれは＋１"},
    {"3", "七五三 女", ""},
    {"5", "七五三 男", ""},
    {"7", "七五三 女", ""},
    {"20", "成人式", "2022年は18,19,20歳"},
    {"60", "還暦", ""},
    {"70", "古希", ""},
    {"77", "喜寿", ""},
    {"80", "傘寿", ""},
    {"81", "半寿", ""},
    {"88", "米寿", ""},
    {"90", "卒寿", ""},
    {"99", "白寿", ""},
    {"100", "百寿", ""},
    {"108", "茶寿", ""},
    {"111", "皇寿", ""},
    {"120", "大還暦", ""},
};
// Remarks on the memorial rows; the other rows have none.
struct Remark
{
    // Years elapsed since the death, one less than the number in the service's name: 22 belongs to
    // 二十三回忌.
    int years;
    const char* text;
};
const Remark kMemorialRemarks[] = {
    {22, "二十五回忌をする場合は行わない"},
    {24, "二十三、二十七回忌をする場合は行わない"},
    {26, "二十五回忌をする場合は行わない"},
};

// Three bars make four empty fields, the same number as in the header and data rows.
constexpr const char* kLogicSeparator = "|||";

// Three header rows, two separators and the rows of the three blocks.
static_assert(5 + std::size(kBirthdayLogic) + kWeddingAnniversaryNames.size()
        + kMemorialServiceNames.size() + 1
    == std::tuple_size_v<decltype(CalculationTables::logicList)> - 1);

// Puts a bar before each field even when it is empty, so the field count stays at four: 還暦 becomes
// "誕生日|60|還暦|". Nothing is escaped, so a bar inside a field would shift the ones after it.
std::string JoinLogicRow(
    std::string_view event, std::string_view number, std::string_view name, std::string_view remark)
{
    std::string row(event);
    for (std::string_view field : {number, name, remark}) {
        row += '|';
        row += field;
    }
    return row;
}

// Looks the remark up by years alone, whatever the event. A wedding entry of 22, 24 or 26 years
// would therefore pick up a memorial remark too.
std::string JoinLogicRow(std::string_view event, const NamedYear& occasion)
{
    std::string_view remark;
    for (const Remark& r : kMemorialRemarks) {
        if (r.years == occasion.years)
            remark = r.text;
    }
    // The views may point into the temporary from to_string because it lives until the return
    // statement is done, and the result is a string of its own.
    return JoinLogicRow(event, std::to_string(occasion.years), occasion.name, remark);
}

} // namespace

// Writes over whatever the tables held before, clearing the unused slots too, so a struct that was
// already filled can be passed again.
void BuildCalculationTables(CalculationTables* tables)
{
    CalculationTables& t = *tables;
    for (std::size_t i = 0; i < kStems.size(); ++i) {
        t.stemTable[i] = kStems[i];
        t.stemTable[i + 10] = kStemReadings[i];
    }
    // The signs take slots 1 to 12 and the readings 14 to 25, which leaves 0 and 13 without a
    // value.
    t.branchTable[0].clear();
    t.branchTable[13].clear();
    for (std::size_t i = 0; i < kBranches.size(); ++i) {
        t.branchTable[i + 1] = kBranches[i];
        t.branchTable[i + 14] = kBranchReadings[i];
    }

    t.commentTable[0].clear();
    // The literals of one text are joined by the compiler. A comma lost between two texts would
    // merge them and leave a null pointer at the end of kComments, which a std::string cannot be
    // assigned from.
    for (std::size_t i = 0; i < kComments.size(); ++i)
        t.commentTable[i + 1] = kComments[i];
    // As slot 0 is empty, the count is also the highest valid index, matching the range 1 to count
    // that ChooseCommentNumber draws from.
    t.commentCount = int(kComments.size());

    // n is the index of the last row written. Incrementing before each write keeps slot 0 empty
    // and makes n the row count at the end.
    int n = 0;
    t.logicList[n].clear();
    t.logicList[++n] = "イベント|年齢|内容・長寿祝い|備考";
    for (const LogicRow& row : kBirthdayLogic)
        t.logicList[++n] = JoinLogicRow("誕生日", row.number, row.name, row.remark);
    t.logicList[++n] = kLogicSeparator;
    t.logicList[++n] = "イベント|経過年|記念日名|備考";
    for (const NamedYear& occasion : kWeddingAnniversaryNames)
        t.logicList[++n] = JoinLogicRow("結婚記念日", occasion);
    t.logicList[++n] = kLogicSeparator;
    t.logicList[++n] = "イベント|経過年|法要名|備考";
    // The list shows 二十五回忌 too, in its place between the generated ones.
    bool twentyFifthListed = false;
    // Relies on kMemorialServiceNames being in ascending order of years: the extra row goes in
    // before the first later service, and the flag keeps it from being repeated. If no later
    // service followed, the row would be left out and the count would fall one short of what the
    // static_assert reckons with.
    for (const NamedYear& occasion : kMemorialServiceNames) {
        if (!twentyFifthListed && occasion.years > kTwentyFifthMemorial.years) {
            t.logicList[++n] = JoinLogicRow("法要", kTwentyFifthMemorial);
            twentyFifthListed = true;
        }
        t.logicList[++n] = JoinLogicRow("法要", occasion);
    }
    t.logicCount = n;
}

} // namespace memoran
