/*
 * Measures how fast the text fields of anniversary records are turned into fixed-width CP932 bytes
 * and back, beside a plain memcpy of the same bytes. MakeRecords builds the sample once per
 * benchmark call, outside the timed loop, and EncodeInto lays it out as consecutive 64-byte
 * blocks. Decoding walks those blocks at the same offsets, so the two must agree on the field
 * order and widths. All three benchmarks report bytes per second over the padded size, which makes
 * their rates directly comparable.
 */
#include "store/cp932.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace memoran;

// The text fields of one anniversary database record and their widths.
constexpr std::size_t kDateWidth = 12;
constexpr std::size_t kNameWidth = 20;
constexpr std::size_t kLabelWidth = 20;
constexpr std::size_t kYearsWidth = 12;
// 12 + 20 + 20 + 12 = 64 bytes, with the fields starting at 0, 12, 32 and 52.
constexpr std::size_t kTextBytes = kDateWidth + kNameWidth + kLabelWidth + kYearsWidth;

// A large family: 1,000 registrations of 142 occasions each, written one
// registration after the other as the generation does.
constexpr int kRegistrations = 1000;
// Must equal the 22 milestones plus 120 birthdays that MakeRecords writes.
constexpr int kOccasions = 142;

struct Record
{
    std::string date;
    std::string name;
    std::string label;
    std::string years;
};

// Each birth registration gives its 22 milestones, then 120 yearly
// birthdays, as the generation writes them.
std::vector<Record> MakeRecords(bool distinctNames)
{
    const char* family[]
        = {"山田", "佐藤", "鈴木", "髙橋", "田中", "渡辺", "伊藤", "中村", "小林", "加藤"};
    // The last two names bring in half-width katakana, one byte each in CP932, and a circled digit
    // from its vendor extensions, so the sample is not all ordinary two-byte text.
    const char* given[]
        = {"太郎", "花子", "一郎", "美咲", "健太", "由美", "翔", "さくら", "ｹﾝｼﾞ", "①子"};
    const char* milestones[] = {"誕生日", "小学校入学", "中学入学", "高校入学", "大学入学",
        "大学卒業", "七五三 3歳 女", "七五三 5歳　男", "七五三 7歳　女", "成人誕生日",
        "還暦(かんれき)", "古希 (こき)", "喜寿(きじゅ)", "傘寿(さんじゅ)", "半寿(はんじゅ)",
        "米寿 (べいじゅ)", "卒寿 (そつじゅ)", "白寿 (はくじゅ)", "百寿 (ももじゅ)",
        "茶寿 (ちゃじゅ)", "皇寿 (こうじゅ)", "大還暦(だいかんれき)"};
    constexpr int kMilestones = std::size(milestones);
    std::vector<Record> records;
    records.reserve(kRegistrations * kOccasions);
    for (int r = 0; r < kRegistrations; ++r) {
        // The two lists give 100 pairs, after which they repeat; the suffix keeps later
        // registrations apart. r = 237 takes family[7], given[3] and "2", giving 中村美咲2.
        std::string name = std::string(family[r % 10]) + given[(r / 10) % 10];
        if (r >= 100)
            name += std::to_string(r / 100);
        const int year = 1930 + r % 90;
        for (int k = 0; k < kOccasions; ++k) {
            // Milestones k = 0 to 21 fall 0 to 105 years after the birth, five years apart. From k
            // = 22 the count starts again at 1 and reaches 120 at k = 141. The latest year is 2019
            // + 120 = 2139, so four digits suffice.
            const int elapsed = k < kMilestones ? k * 5 : k - kMilestones + 1;
            char date[11];
            std::snprintf(
                date, sizeof date, "%04d/%02d/%02d", year + elapsed, 1 + r % 12, 1 + r % 28);
            Record rec {
                date, name, k < kMilestones ? milestones[k] : "誕生日", std::to_string(elapsed)};
            // Without this, one name serves all 142 records of a registration; with it, the name
            // changes from record to record.
            if (distinctNames)
                rec.name += std::to_string(k);
            records.push_back(std::move(rec));
        }
    }
    return records;
}

// `p` must have room for kTextBytes per record; nothing here checks it.
void EncodeInto(const std::vector<Record>& records, char* p)
{
    for (const Record& rec : records) {
        EncodeField(rec.date, p, kDateWidth);
        EncodeField(rec.name, p + kDateWidth, kNameWidth);
        EncodeField(rec.label, p + kDateWidth + kNameWidth, kLabelWidth);
        EncodeField(rec.years, p + kDateWidth + kNameWidth + kLabelWidth, kYearsWidth);
        p += kTextBytes;
    }
}

std::string EncodeAll(const std::vector<Record>& records)
{
    std::string bytes(records.size() * kTextBytes, ' ');
    EncodeInto(records, bytes.data());
    return bytes;
}

void BM_EncodeRecords(benchmark::State& state)
{
    const std::vector<Record> records = MakeRecords(state.range(0) != 0);
    std::string bytes(records.size() * kTextBytes, ' ');
    for (auto _ : state) {
        EncodeInto(records, bytes.data());
        benchmark::DoNotOptimize(bytes.data());
        // Makes the compiler treat the written buffer as observed, so the encoding cannot be
        // dropped as dead stores.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["records"] = static_cast<double>(records.size());
}

void BM_DecodeRecords(benchmark::State& state)
{
    const std::string bytes = EncodeAll(MakeRecords(state.range(0) != 0));
    const std::size_t count = bytes.size() / kTextBytes;
    for (auto _ : state) {
        const char* p = bytes.data();
        for (std::size_t i = 0; i < count; ++i, p += kTextBytes) {
            // Each field is handed over as a pointer and width into the block, so padding is part
            // of what the decoder has to deal with.
            std::string date = DecodeField({p, kDateWidth});
            std::string name = DecodeField({p + kDateWidth, kNameWidth});
            std::string label = DecodeField({p + kDateWidth + kNameWidth, kLabelWidth});
            std::string years
                = DecodeField({p + kDateWidth + kNameWidth + kLabelWidth, kYearsWidth});
            benchmark::DoNotOptimize(date.data());
            benchmark::DoNotOptimize(name.data());
            benchmark::DoNotOptimize(label.data());
            benchmark::DoNotOptimize(years.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["records"] = static_cast<double>(count);
}

// The floor: one copy of the same text bytes.
void BM_CopyFloor(benchmark::State& state)
{
    // Repeated names are enough here: the fields have fixed widths, so the byte count is the same
    // for either argument.
    const std::string bytes = EncodeAll(MakeRecords(false));
    std::string copy(bytes.size(), ' ');
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Argument 1: every name distinct, so every name misses the cache.
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
