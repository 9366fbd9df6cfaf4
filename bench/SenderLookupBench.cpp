// The sender lookup from the click to the time form's model filled: a message with 20 Received
// hops (no Date field) read by the mail host, its headers read through the automation library, the
// date parsed, and the zones at the sender's offset found among all the zones of the database.
// "First" is a process's first click (zone objects built, the library loaded): each iteration runs
// in a child process of its own. "Cached" is every later click. Targets: under 20 ms first, under
// 5 ms cached. Each reports its worst click besides the median of the repetitions.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <benchmark/benchmark.h>

#include "Redemption/RedemptionLoader.h"
#include "kelvapp-addin/SenderTimeZone.h"
#include "kelvapp-addin/TimeSender.h"
#include "mailhost/EmlMessage.h"
#include "mailhost/MailItem.h"

namespace {

using namespace kelvara;
using Clock = std::chrono::steady_clock;

std::string Message()
{
    std::string text = "Return-Path: <john@example.com>\r\n";
    for (int hop = 20; hop > 0; --hop) {
        text += "Received: from relay" + std::to_string(hop) + ".example.net (relay" + std::to_string(hop) +
                ".example.net [192.0.2." + std::to_string(hop) + "])\r\n\tby relay" + std::to_string(hop + 1) +
                ".example.net with ESMTPS id " + std::to_string(1000 + hop) + "\r\n\tfor <ann@example.org>; Tue, 3 Nov 2015 10:" +
                std::to_string(10 + hop) + ":30 +0530 (IST)\r\n";
    }
    return text + "From: John Smith <john@example.com>\r\nSubject: hops\r\n\r\nBody\r\n";
}

olk::ComPtr<mailhost::MailItem> Item()
{
    static const mailhost::EmlMessage message = mailhost::ParseEml("hops.eml", Message());
    return olk::MakeComObject<mailhost::MailItem>(message, olk::olMail, false, [](const std::string&) {});
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One click: answers the seconds it took (and in cpu the processor time) and the zones found.
double Click(std::size_t& zones, double* cpu = nullptr)
{
    const auto item = Item();
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    std::optional<TTimeSender> model;
    GetSenderTimeZoneClick(item.get(), [&](const std::string& offset, const std::string& name, TDateTime reference) {
        model.emplace(offset, name, reference, false);
    });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (cpu) *cpu = CpuSeconds() - cpuStart;
    zones = model ? model->Zones().size() : 0;
    return seconds;
}

void Prepare()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Whatever the lookup logs goes to a folder of its own.
    char folder[] = "/tmp/kelvara-bench-XXXXXX";
    if (mkdtemp(folder)) {
        for (const char* name : {"LOCALAPPDATA", "APPDATA", "TEMP", "HOME", "MyDocuments"}) setenv(name, folder, 1);
    }
    InitializeRedemptionLoaderUnit();
    theRedemptionLoader()->SetDllLocation64Bit(KELVARA_REDEMPTION_LIBRARY);
}

// Must run before BM_ClickCached: the children inherit an empty zone cache only while this process
// has built no zone.
void BM_ClickFirst(benchmark::State& state)
{
    Prepare();
    double worst = 0, cpu = 0;
    std::size_t zones = 0;
    for (auto _ : state) {
        int channel[2];
        if (pipe(channel) != 0) state.SkipWithError("pipe");
        const pid_t child = fork();
        if (child == 0) {
            std::size_t found = 0;
            double result[3] = {0, 0, 0};
            result[0] = Click(found, &result[2]);
            result[1] = static_cast<double>(found);
            (void)!write(channel[1], result, sizeof result);
            _exit(0);
        }
        double result[3] = {0, 0, 0};
        (void)!read(channel[0], result, sizeof result);
        close(channel[0]);
        close(channel[1]);
        waitpid(child, nullptr, 0);
        state.SetIterationTime(result[0]);
        worst = std::max(worst, result[0]);
        zones = static_cast<std::size_t>(result[1]);
        cpu = result[2];
    }
    // The processor time of the (last) click, which a loaded machine does not stretch as it does
    // the wall-clock time.
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["worst_ms"] = worst * 1000;
    state.counters["zones"] = static_cast<double>(zones);
}
BENCHMARK(BM_ClickFirst)->UseManualTime()->Iterations(1)->Repetitions(25)->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true)->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    });

void BM_ClickCached(benchmark::State& state)
{
    Prepare();
    std::size_t zones = 0;
    Click(zones);  // the first click, not measured
    double worst = 0;
    for (auto _ : state) {
        const double seconds = Click(zones);
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["zones"] = static_cast<double>(zones);
}
BENCHMARK(BM_ClickCached)->UseManualTime()->Repetitions(10)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace

BENCHMARK_MAIN();
