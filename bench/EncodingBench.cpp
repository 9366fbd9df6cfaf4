// Decoding text that is not what its encoding says, side by side with the least a caller of glibc's
// iconv has to do with the same bytes (one U+FFFD per undecodable byte, output sized up front):
// every byte invalid, and Latin-1 prose read as UTF-8, at 1 MB and 4 MB. The 4 MB figures should
// stay near four times the 1 MB ones, and TEncoding near the bare iconv loop.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/Encoding.h"

namespace kelvara {
namespace {

std::string Input(int kind, std::size_t size)
{
    // Latin-1 prose: about one byte in twelve is an accented letter, which UTF-8 cannot decode.
    const std::string_view unit = kind == 0 ? std::string_view("\xFF") : "Gr\xFC\xDF" "e aus M\xFCnchen, ";
    std::string text;
    text.reserve(size + unit.size());
    while (text.size() < size)
        text += unit;
    text.resize(size);
    return text;
}

void SetUp(benchmark::State& state, std::string& input)
{
    input = Input(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)) << 20);
    state.SetLabel(state.range(0) == 0 ? "invalid UTF-8" : "Latin-1 as UTF-8");
}

void BM_TEncoding(benchmark::State& state)
{
    std::string input;
    SetUp(state, input);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::TEncoding::UTF8().GetString(input));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_Iconv(benchmark::State& state)
{
    std::string input;
    SetUp(state, input);
    for (auto _ : state) {
        iconv_t cd = iconv_open("UTF-8", "UTF-8");
        std::string out(input.size() * 3, '\0');
        char* in = input.data();
        size_t inLeft = input.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (inLeft > 0 && iconv(cd, &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1) && errno != E2BIG) {
            dst = std::copy_n("\xEF\xBF\xBD", 3, dst);
            dstLeft -= 3;
            ++in;
            --inLeft;
        }
        out.resize(out.size() - dstLeft);
        iconv_close(cd);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {0, 1})
        for (int megabytes : {1, 4})
            b->Args({kind, megabytes});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TEncoding)->Apply(Sizes);
BENCHMARK(BM_Iconv)->Apply(Sizes);

}  // namespace
}  // namespace kelvara

BENCHMARK_MAIN();
