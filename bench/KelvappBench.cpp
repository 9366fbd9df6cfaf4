// The chart program as a person meets it, on an X display (a private Xvfb when none is set):
//   - cold start to the first paint of the chart view, three programs side by side: kelvapp as a
//     user has it with the help panel and the tips strip shown, kelvapp without them (its home's
//     tips switched off, and KELVARA_NO_HELP_PANEL set), and a bare Qt program that shows a chart
//     page of 12 KB in a QTextBrowser: median wall time and peak resident memory (VmHWM at the
//     first paint) of several alternating runs, and the ratios of what the panel and the strip
//     add and of kelvapp to the bare one;
//   - the idle window with 50 participants: CPU time per second of wall time, which the 500 ms
//     clock and the 2 s chart refresh cost (percent of one core).
// Each program prints "first paint" when KELVARA_FIRST_PAINT is set. kelvapp runs in a temporary
// home prepared as after earlier runs (language, user, a default document; tips as asked).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KelvappHome.h"
#include "chart/ZoneNames.h"
#include "platform/KnownFolders.h"

extern char** environ;

namespace kelvara {
namespace {

using Clock = std::chrono::steady_clock;

// An X display for the runs: the caller's, else a private Xvfb for the benchmark's life.
class Display {
public:
    Display()
    {
        if (std::getenv("DISPLAY"))
            return;
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t files;
        ::posix_spawn_file_actions_init(&files);
        ::posix_spawn_file_actions_adddup2(&files, fds[1], 3);
        ::posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                        const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1280x1024x24"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),
                        const_cast<char*>("-noreset"), nullptr};  // no refused connections at a reset
        if (::posix_spawnp(&xvfb_, "Xvfb", &files, nullptr, argv, environ) != 0)
            xvfb_ = -1;
        ::posix_spawn_file_actions_destroy(&files);
        ::close(fds[1]);
        char number[16] = {};
        pollfd p{fds[0], POLLIN, 0};
        if (xvfb_ > 0 && ::poll(&p, 1, 10000) > 0 && ::read(fds[0], number, sizeof number - 1) > 0) {
            std::string display(":");
            display.append(number, std::strcspn(number, "\n"));
            ::setenv("DISPLAY", display.c_str(), 1);
        }
        ::close(fds[0]);
    }
    ~Display()
    {
        if (xvfb_ > 0) {
            ::kill(xvfb_, SIGTERM);
            ::waitpid(xvfb_, nullptr, 0);
        }
    }

private:
    pid_t xvfb_ = -1;
};

Display& TheDisplay()
{
    static Display display;
    return display;
}

// One run of a program up to its first paint.
struct Run {
    pid_t pid = -1;
    double seconds = 0;  // from the start to the line "first paint"
    long hwmKb = 0;      // VmHWM at that moment
};

long StatusKb(pid_t pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return 0;
}

// Starts argv with KELVARA_FIRST_PAINT set and waits for its first paint; the program keeps
// running (stop it with Stop).
Run StartToFirstPaint(std::vector<std::string> argv)
{
    ::setenv("KELVARA_FIRST_PAINT", "1", 1);
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_adddup2(&files, fds[1], 1);
    ::posix_spawn_file_actions_addclose(&files, fds[0]);
    Run run;
    const Clock::time_point start = Clock::now();
    if (::posix_spawn(&run.pid, args[0], &files, nullptr, args.data(), environ) != 0)
        run.pid = -1;
    ::posix_spawn_file_actions_destroy(&files);
    ::close(fds[1]);
    std::string out;
    char buffer[256];
    pollfd p{fds[0], POLLIN, 0};
    while (run.pid > 0 && out.find("first paint\n") == std::string::npos && ::poll(&p, 1, 30000) > 0) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, std::size_t(n));
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (out.find("first paint\n") == std::string::npos)
        run.seconds = -1;
    run.hwmKb = run.pid > 0 ? StatusKb(run.pid, "VmHWM") : 0;
    ::close(fds[0]);
    ::unsetenv("KELVARA_FIRST_PAINT");
    return run;
}

void Stop(const Run& run)
{
    if (run.pid > 0) {
        ::kill(run.pid, SIGKILL);
        ::waitpid(run.pid, nullptr, 0);
    }
}

double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

template <typename T>
T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? T{} : values[values.size() / 2];
}

// A temporary home (HOME and the XDG folders point into it while it is entered; removed at the
// end) for kelvapp, with rows participants in the default document and the tips switch.
class TempHome {
public:
    TempHome(int rows, bool showTips)
    {
        char pattern[] = "/tmp/kelvapp-bench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        enter();
        std::filesystem::permissions(root_ + "/run", std::filesystem::perms::owner_all);
        for (const char* name : {platform::kLocalAppDataVar, platform::kAppDataVar, platform::kMyDocumentsVar,
                                 platform::kTempVar, platform::kTmpVar})
            ::unsetenv(name);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        write(rows, showTips);
    }
    ~TempHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Points the environment's folders into this home.
    void enter() const
    {
        const std::string home = root_ + "/home";
        const std::pair<const char*, std::string> folders[] = {
            {"HOME", home}, {"XDG_DATA_HOME", home + "/.local/share"}, {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_CACHE_HOME", home + "/.cache"}, {"XDG_STATE_HOME", home + "/.local/state"},
            {"XDG_DOCUMENTS_DIR", home + "/Documents"}, {"XDG_RUNTIME_DIR", root_ + "/run"}};
        for (const auto& [name, folder] : folders) {
            std::filesystem::create_directories(folder);
            ::setenv(name, folder.c_str(), 1);
        }
    }

private:
    static void write(int rows, bool showTips)
    {
        test::KelvappHome home;
        home.showTips = showTips;
        for (int i = 0; i < rows; ++i) {
            home.rows.push_back({"Fellow " + std::to_string(i), "Location " + std::to_string(i),
                                 std::string(ZoneNames[std::size_t(i * 7) % ZoneNames.size()]), "DST OFF"});
        }
        home.write();
    }

    std::string root_;
};

// The runs of one program: median time to the first paint and median peak memory.
struct Runs {
    std::vector<double> seconds;
    std::vector<long> hwmKb;

    bool add(const Run& run)
    {
        Stop(run);
        seconds.push_back(run.seconds);
        hwmKb.push_back(run.hwmKb);
        return run.seconds >= 0;
    }
    double ms() const { return Median(seconds) * 1000; }
    double mb() const { return double(Median(hwmKb)) / 1024; }
};

void BM_ColdStartToFirstPaint(benchmark::State& state)
{
    TheDisplay();
    const int runs = int(state.range(0));
    Runs bare, plain, full;
    for (auto _ : state) {
        const TempHome plainHome(3, false);
        const TempHome fullHome(3, true);
        for (int i = 0; i < runs; ++i) {
            const char* silent = nullptr;
            if (!bare.add(StartToFirstPaint({BARE_PROGRAM, KELVARA_PAGE})))
                silent = "the bare program did not report its first paint";
            plainHome.enter();
            ::setenv("KELVARA_NO_HELP_PANEL", "1", 1);
            if (!plain.add(StartToFirstPaint({KELVAPP_PROGRAM})))
                silent = "kelvapp without the panel and the strip did not report its first paint";
            ::unsetenv("KELVARA_NO_HELP_PANEL");
            fullHome.enter();
            if (!full.add(StartToFirstPaint({KELVAPP_PROGRAM})))
                silent = "kelvapp with the panel and the strip did not report its first paint";
            if (silent) {
                state.SkipWithError(silent);
                return;
            }
        }
        state.SetIterationTime(Median(full.seconds));
    }
    state.counters["kelvapp_ms"] = full.ms();
    state.counters["no_panel_strip_ms"] = plain.ms();
    state.counters["bare_ms"] = bare.ms();
    state.counters["panel_strip_time_ratio"] = full.ms() / plain.ms();
    state.counters["time_ratio"] = full.ms() / bare.ms();
    state.counters["kelvapp_hwm_MB"] = full.mb();
    state.counters["no_panel_strip_hwm_MB"] = plain.mb();
    state.counters["bare_hwm_MB"] = bare.mb();
    state.counters["panel_strip_hwm_ratio"] = full.mb() / plain.mb();
    state.counters["hwm_ratio"] = full.mb() / bare.mb();
}
BENCHMARK(BM_ColdStartToFirstPaint)->Arg(7)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleWindow50Rows(benchmark::State& state)
{
    TheDisplay();
    const TempHome home(50, false);
    const Run kelvapp = StartToFirstPaint({KELVAPP_PROGRAM});
    if (kelvapp.seconds < 0) {
        Stop(kelvapp);
        state.SkipWithError("kelvapp did not report its first paint");
        return;
    }
    // Past the start-up's own rebuilds (500 ms, then 100 ms after the document is loaded).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::chrono::seconds window(state.range(0));
    double cpuPercent = 0;
    for (auto _ : state) {
        const double before = CpuSeconds(kelvapp.pid);
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(window);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpuPercent = (CpuSeconds(kelvapp.pid) - before) / wall * 100;
        state.SetIterationTime(wall);
    }
    Stop(kelvapp);
    state.counters["cpu_percent_of_core"] = cpuPercent;
}
BENCHMARK(BM_IdleWindow50Rows)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kelvara

BENCHMARK_MAIN();
