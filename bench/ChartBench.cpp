// The chart page rebuilt every 2 s: the build for 50 participants, and what the view costs when
// the rebuilt page is unchanged (the usual case) against a page that did change.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>

#include <cstdlib>

#include <string>

#include "chart/ChartPage.h"
#include "chart/ZoneNames.h"
#include "chart/ZoneRules.h"
#include "chart/gui/ChartView.h"
#include "shell/ShellOpen.h"
#include "QtBenchmarkMain.h"

namespace kelvara {
namespace {

TChartInputs FiftyParticipants()
{
    TChartInputs in;
    for (int i = 0; i < 50; ++i) {
        const std::string zone(ZoneNames[std::size_t(i * 7) % ZoneNames.size()]);
        in.rows.push_back({"Fellow " + std::to_string(i), "Location " + std::to_string(i), zone, "DST OFF",
                           i % 3 == 0 ? "ON" : "OFF", "09:00 AM", "05:30 PM"});
    }
    in.referenceRow = 7;
    in.programName = "Kelvara";
    in.productPage = "https://www.quorvane.com/kelvara";
    in.timeZonesPage = "https://www.quorvane.com/timezones.html";
    return in;
}

void BM_BuildChartPage50(benchmark::State& state)
{
    const TChartInputs in = FiftyParticipants();
    TZoneRules zones;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const TChartBuild build = BuildChartPage(in, zones);
        bytes = build.page.size();
        benchmark::DoNotOptimize(build.page.data());
    }
    state.counters["page_bytes"] = double(bytes);
}
BENCHMARK(BM_BuildChartPage50)->Unit(benchmark::kMicrosecond);

class NoShellOpen final : public TShellOpen {
public:
    void ShellOpen(const std::string&) override {}
};

void BM_ShowUnchangedPage50(benchmark::State& state)
{
    NoShellOpen shellOpen;
    TChartView view(shellOpen);
    TZoneRules zones;
    const std::string page = BuildChartPage(FiftyParticipants(), zones).page;
    view.showChartPage(page);
    for (auto _ : state)
        benchmark::DoNotOptimize(view.showChartPage(page));
}
BENCHMARK(BM_ShowUnchangedPage50)->Unit(benchmark::kMicrosecond);

void BM_ShowChangedPage50(benchmark::State& state)
{
    NoShellOpen shellOpen;
    TChartView view(shellOpen);
    view.resize(1000, 600);
    TZoneRules zones;
    TChartInputs in = FiftyParticipants();
    int n = 0;
    for (auto _ : state) {
        in.fontSize = 6 + (++n % 2);
        benchmark::DoNotOptimize(view.showChartPage(BuildChartPage(in, zones).page));
        view.document()->documentLayout()->documentSize();  // as the first paint would
    }
}
BENCHMARK(BM_ShowChangedPage50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvara

int main(int argc, char** argv)
{
    // The view's writes are measured off screen (bench.sh runs every benchmark, display or none).
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return kelvara::bench::RunWithApplication<QApplication>(argc, argv);
}
