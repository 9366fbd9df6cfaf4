// The time to refuse a 100 KB hostile "Date:" header, against GMime's header date parser on the same
// four shapes in the same run: all "x", "a a a ...", random printable characters, and "17 Dec"
// repeated (a date's start that never completes).
#include <benchmark/benchmark.h>

#include <gmime/gmime.h>

#include <random>
#include <string>

#include "CommonOLK/EMailDate.h"
#include "platform/Exception.h"

namespace kelvara {
namespace {

constexpr std::size_t HeaderSize = 100 * 1024;

// The unit must not be empty, or the loop would never reach HeaderSize.
std::string Repeated(const std::string& unit)
{
    std::string text;
    while (text.size() < HeaderSize) {
        text += unit;
    }
    // Cuts the last copy to the exact size: 14,629 copies of "17 Dec " make 102,403 bytes, so the
    // text ends in "17 D".
    text.resize(HeaderSize);
    return text;
}

std::string HostileHeader(int shape)
{
    switch (shape) {
    case 0:
        return std::string(HeaderSize, 'x');
    case 1:
        return Repeated("a ");
    case 2: {
        // The fixed seed gives both parsers the same random text.
        std::mt19937 random(17);
        std::uniform_int_distribution<int> printable(0x20, 0x7E);
        std::string text(HeaderSize, ' ');
        for (char& c : text) {
            c = static_cast<char>(printable(random));
        }
        return text;
    }
    default:
        return Repeated("17 Dec ");
    }
}

const char* ShapeName(int shape)
{
    // Must stay in the order of HostileHeader's cases; the index is unchecked, and DenseRange(0,
    // 3) keeps it within the four names.
    static const char* const names[] = {"x", "a_a_a", "random", "17_Dec"};
    return names[shape];
}

void BM_RefuseDate_Kelvara(benchmark::State& state)
{
    const std::string text = HostileHeader(static_cast<int>(state.range(0)));
    state.SetLabel(ShapeName(static_cast<int>(state.range(0))));
    std::string offset;
    for (auto _ : state) {
        try {
            // Refusal is reported by exception, so each timed iteration includes the throw and the
            // catch. An accepted text marks the run as failed, since its time would not be that of
            // a refusal.
            LongDateStrToDateTime(text, ldttOutlook, offset);
            state.SkipWithError("accepted");
        } catch (const EConvertError& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RefuseDate_Kelvara)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_RefuseDate_GMime(benchmark::State& state)
{
    // g_mime_init returns void, so the comma expression supplies the value; the static runs it
    // once, before the first parse and outside the timing.
    static const bool initialised = (g_mime_init(), true);
    (void)initialised;
    const std::string text = HostileHeader(static_cast<int>(state.range(0)));
    state.SetLabel(ShapeName(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        GDateTime* date = g_mime_utils_header_decode_date(text.c_str());
        benchmark::DoNotOptimize(date);
        // A null date is a refusal; unlike the other benchmark, a parsed date is just released and
        // still counted.
        if (date) {
            g_date_time_unref(date);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RefuseDate_GMime)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvara

BENCHMARK_MAIN();
