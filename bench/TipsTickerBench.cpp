// The tips strip scrolls on a 30 ms timer for as long as the main window is open, so its cost is
// paid every second of every session: the CPU time that one second of the running strip takes
// (shown and painted on the offscreen platform), against the same second of an idle event loop and
// of an empty 30 ms timer, and the cost of one tick.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>

#include "shell/gui/TipOfTheDay.h"
#include "QtBenchmarkMain.h"

namespace kelvara {
namespace {

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A main-window-wide strip scrolling the shipped tips.
struct RunningStrip {
    RunningStrip()
    {
        window.resize(992, 29);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        strip = new TfTipOfTheDay(KELVARA_DATA_DIR "/install/", &window);
        layout->addWidget(strip);
        window.show();
        strip->turnOn(currentTip, showTips);
    }
    QWidget window;
    TfTipOfTheDay* strip;
    int currentTip = 0;
    bool showTips = true;
};

// One second of the event loop per iteration; "cpu_percent" is the share of one core it took.
void RunSeconds(benchmark::State& state)
{
    double cpu = 0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += ProcessCpuSeconds() - before;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / double(state.iterations());
}

void BM_IdleEventLoopSecond(benchmark::State& state)
{
    QWidget window;
    window.resize(992, 29);
    window.show();
    RunSeconds(state);
}
BENCHMARK(BM_IdleEventLoopSecond)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of any 30 ms ticker: a timer of that interval with nothing to do.
void BM_EmptyTimerSecond(benchmark::State& state)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start(30);
    RunSeconds(state);
}
BENCHMARK(BM_EmptyTimerSecond)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunningStripSecond(benchmark::State& state)
{
    RunningStrip running;
    RunSeconds(state);
}
BENCHMARK(BM_RunningStripSecond)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tick: move the tip and paint it.
void BM_StripTick(benchmark::State& state)
{
    RunningStrip running;
    running.strip->ScrollTimer->start(3600 * 1000);  // ticked by hand, but running: a stopped strip paints nothing
    QCoreApplication::processEvents();                // shown and exposed, so a tick paints
    for (auto _ : state) running.strip->ScrollTimerTimer();
}
BENCHMARK(BM_StripTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvara

int main(int argc, char** argv)
{
    return kelvara::bench::RunWithApplication<QApplication>(argc, argv);
}
