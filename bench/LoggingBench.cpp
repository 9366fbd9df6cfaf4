// What logging costs: a message filtered out by its level (no formatting, no lock), and entries
// written to a file per second, through a logger and through the facade, on one and four threads,
// side by side with spdlog's basic file sink (buffered, and flushed every entry) in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "Common/Logging.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/Logger.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvara;

// Every file of the run lies in a fresh temporary folder, removed at the end.
class BenchFolder {
public:
    BenchFolder()
    {
        char pattern[] = "/tmp/kelvara-logbench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        ::setenv("LOCALAPPDATA", (root_ / "data").c_str(), 1);
        ::setenv("TEMP", root_.c_str(), 1);
        DataFileLocatorInitialization();
        InitializeLoggingCUnit();
        InitializeLoggingUnit();
    }
    ~BenchFolder()
    {
        FinalizeLoggingUnit();
        FinalizeLoggingCUnit();
        fs::remove_all(root_);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

void BM_FilteredLog(benchmark::State& state)
{
    Folder();
    for (auto _ : state) {
        Log("a debug message that the info level filters out", lvDebug);
    }
}
BENCHMARK(BM_FilteredLog)->ThreadRange(1, 4);

void BM_FilteredLogFmt(benchmark::State& state)
{
    Folder();
    int i = 0;
    for (auto _ : state) {
        LogFmt("filtered %d of %d", {++i, 1000}, lvDebug);
    }
}
BENCHMARK(BM_FilteredLogFmt)->ThreadRange(1, 4);

void BM_FilteredLoggerDebug(benchmark::State& state)
{
    TLogger* logger = (Folder(), TLogger::GetLogger());
    for (auto _ : state) {
        logger->logDebug("filtered");
    }
}
BENCHMARK(BM_FilteredLoggerDebug);

// Files large enough not to cycle during the run: cycling is measured by neither side. Made once
// and shared by the threads of a multi-threaded run.
TLogger* BenchLogger()
{
    static TLogger* logger = TLogger::GetLogger((Folder().root() / "kelvara.log").string(), 1 << 30);
    return logger;
}

void BM_WrittenEntries_Kelvara(benchmark::State& state)
{
    TLogger* logger = BenchLogger();
    int i = 0;
    for (auto _ : state) {
        logger->logInfo("entry number %d with some text after it", {++i});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WrittenEntries_Kelvara)->Threads(1)->Threads(4)->UseRealTime();

// The facade on the default logger, as most code logs.
void BM_WrittenEntries_LogFmt(benchmark::State& state)
{
    Folder();
    int i = 0;
    for (auto _ : state) {
        LogFmt("entry number %d with some text after it", {++i});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WrittenEntries_LogFmt)->Threads(1)->Threads(4)->UseRealTime();

void BM_WrittenEntries_Spdlog(benchmark::State& state)
{
    static auto logger = spdlog::basic_logger_mt("bench", (Folder().root() / "spdlog.log").string(), true);
    int i = 0;
    for (auto _ : state) {
        logger->info("entry number {} with some text after it", ++i);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WrittenEntries_Spdlog)->Threads(1)->Threads(4)->UseRealTime();

// spdlog writing each entry through to the file, as ours does (a crash loses nothing).
void BM_WrittenEntries_SpdlogFlushEach(benchmark::State& state)
{
    static auto logger = [] {
        auto made = spdlog::basic_logger_mt("bench-flush", (Folder().root() / "spdlog-flush.log").string(), true);
        made->flush_on(spdlog::level::info);
        return made;
    }();
    int i = 0;
    for (auto _ : state) {
        logger->info("entry number {} with some text after it", ++i);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WrittenEntries_SpdlogFlushEach)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
