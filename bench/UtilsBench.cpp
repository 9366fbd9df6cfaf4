// E-mail dates parsed per second in both layouts, the time to refuse a hostile 100 KB header block
// (also with bytes in it that are not UTF-8), and numbered-text lookups per second.
#include <benchmark/benchmark.h>

#include <string>

#include <filesystem>
#include <fstream>

#include "CommonOLK/EMailDate.h"
#include "CommonUtils/logging/Logger.h"
#include "platform/Exception.h"
#include "shell/StringLoader.h"

namespace kelvara {
namespace {

void BM_DateHeader(benchmark::State& state)
{
    std::string offset;
    for (auto _ : state)
        benchmark::DoNotOptimize(LongDateStrToDateTime("Tue, 3 Nov 2015 10:20:30 +1100", ldttOutlook, offset));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateHeader);

void BM_ReceivedDate(benchmark::State& state)
{
    std::string offset;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LongDateStrToDateTime("Tue, 3 Nov 2015 10:20:30 +1100 (AEDT)", ldttEMailReceivedHeader, offset));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceivedDate);

void BM_ReceivedBlock(benchmark::State& state)
{
    const std::string block =
        "Received: from mail.example.org (mail.example.org [192.0.2.1])\r\n"
        "\tby mx.example.com (Relay) with ESMTPS id 4F2A21234\r\n"
        "\tfor <user@example.com>; Tue,  3 Nov 2015 09:20:30 +0530 (IST)\r\n"
        "Received: from node.example by x.y.test; 21 Nov 1997 10:01:22 -0600\r\n"
        "Content-Type: text/plain; charset=\"UTF-8\"\r\nSubject: hello\r\n";
    std::string offset;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetDateTimeFromReceived(block, offset));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceivedBlock);

// 100 KB blocks shaped to make a backtracking engine work hard; each must be refused. The second
// argument replaces every 16th byte: 1 by a letter, 2 by a byte that is not UTF-8. Invalid bytes
// should cost no more than twice what the same amount of valid text does.
std::string HostileBlock(const benchmark::State& state)
{
    const auto kind = state.range(0);
    std::string text;
    const char* unit = kind == 0 ? " " : kind == 1 ? "Received: from by ; 1 Nov " : ";  3 Nov 2015 10:20";
    text = kind == 2 ? "Received: from a by b " : "Received: from ";
    while (text.size() < 100 * 1024)
        text += unit;
    if (state.range(1) != 0)
        for (std::size_t i = 20; i < text.size(); i += 16)
            text[i] = state.range(1) == 2 ? '\xE9' : 'x';
    return text;
}

void BM_RejectHostileReceived(benchmark::State& state)
{
    const std::string text = HostileBlock(state);
    std::string offset;
    for (auto _ : state) {
        try {
            GetDateTimeFromReceived(text, offset);
            state.SkipWithError("accepted");
        } catch (const EConvertError&) {
        }
    }
}
BENCHMARK(BM_RejectHostileReceived)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

void BM_RejectHostileDate(benchmark::State& state)
{
    const std::string text = HostileBlock(state);
    std::string offset;
    for (auto _ : state) {
        try {
            LongDateStrToDateTime(text, ldttOutlook, offset);
            state.SkipWithError("accepted");
        } catch (const EConvertError&) {
        }
    }
}
BENCHMARK(BM_RejectHostileDate)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// A language file of 2000 numbered texts, as large as real ones get; lookups of present and of
// missing texts (the English default).
class StringLookup : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        folder_ = std::filesystem::temp_directory_path() / "kelvara-bench-strings";
        std::filesystem::create_directories(folder_);
        TLogger::setDefaultDirectory(folder_.string());  // keep the log out of the user's folders
        std::ofstream out(folder_ / "de.ini", std::ios::binary);
        out << "\xEF\xBB\xBF[global]\r\n";
        for (int i = 2000; i < 4000; ++i)
            out << i << "=\xC3\x9C" "bersetzung Nummer " << i << " mit %s\\r\\n\r\n";
        out.close();
        // Cached encoding: the benchmark measures lookups, not detection.
        std::ofstream(folder_ / "encodings.cfg") << "[CodePages]\r\nde.ini=65001\r\n";
        SetStringLoader(std::make_unique<TStringLoader>((folder_ / "de.ini").string()));
    }
    void TearDown(const benchmark::State&) override
    {
        SetStringLoader(nullptr);
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path folder_;
};

BENCHMARK_F(StringLookup, LoadStrPresent)(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadStr(2000 + (i++ % 2000), "English default"));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_F(StringLookup, LoadStrMissing)(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadStr(5000 + (i++ % 2000), "English default"));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_F(StringLookup, LoadStrFmtPresent)(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadStrFmt(2000 + (i++ % 2000), "English %s", {"text"}));
    state.SetItemsProcessed(state.iterations());
}

}  // namespace
}  // namespace kelvara

BENCHMARK_MAIN();
