// The built-in zone database against glibc reading the same tz source compiled by the system's
// zic (TZ=":/path/to/zone"), in one run: UTC to local (localtime_r), local to UTC (mktime) on
// random instants from 1970 to 2037, and the cached lookup of a zone by name.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "kelvapp-addin/TZDB.h"
#include "support/TzReference.h"

namespace {

using namespace kelvara;

// The timed loops wrap their index with % kSamples, so every vector in Samples must hold at least
// this many entries.
constexpr std::size_t kSamples = 4096;

// Four parallel vectors: index i stands for the same instant in each of them.
struct Samples {
    std::vector<TDateTime> universal;  // as our zones take them
    std::vector<std::time_t> unixTimes;
    std::vector<TDateTime> local;      // the local readings of the same instants
    std::vector<std::tm> localTm;
};

test::ZicFolder& Zic()
{
    static test::ZicFolder folder;
    return folder;
}

// The same random instants for every zone and both sides.
Samples MakeSamples(const std::string& zone)
{
    // glibc takes what follows the leading colon as the path of a compiled zone file.
    std::string tz = ":";
    tz += (Zic().zones() / zone).string();
    // TZ belongs to the whole process, and the glibc loops rely on the value left here, so each
    // benchmark calls MakeSamples for its own zone before timing. localtime_r need not reread TZ
    // by itself, hence the tzset.
    setenv("TZ", tz.c_str(), 1);
    tzset();
    // The fixed seed makes every call draw the same sequence.
    std::mt19937_64 random(20140101);
    const std::time_t from = 0, to = 2145916800;  // 1970-01-01 to 2038-01-01
    // The distribution includes both ends, so to - 1 makes 2037-12-31 23:59:59 UTC the last
    // possible instant.
    std::uniform_int_distribution<std::time_t> pick(from, to - 1);
    const TBundledTimeZone& ours = TBundledTimeZone::GetTimeZone(zone);
    Samples s;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const std::time_t t = pick(random);
        s.unixTimes.push_back(t);
        s.universal.push_back(UnixToDateTime(t));
        s.local.push_back(ours.ToLocalTime(s.universal.back()));
        std::tm tm{};
        localtime_r(&t, &tm);
        // With -1, mktime must work out itself whether daylight saving applies, instead of being
        // handed the answer localtime_r just stored.
        tm.tm_isdst = -1;
        s.localTm.push_back(tm);
    }
    return s;
}

void OursToLocal(benchmark::State& state, const std::string& zone)
{
    const Samples s = MakeSamples(zone);
    // Fetched before the loop, so the lookup by name stays out of the conversion's time.
    const TBundledTimeZone& tz = TBundledTimeZone::GetTimeZone(zone);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tz.ToLocalTime(s.universal[i]));
        i = (i + 1) % kSamples;
    }
}

void GlibcToLocal(benchmark::State& state, const std::string& zone)
{
    const Samples s = MakeSamples(zone);
    std::size_t i = 0;
    std::tm tm{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(localtime_r(&s.unixTimes[i], &tm));
        i = (i + 1) % kSamples;
    }
}

void OursToUniversal(benchmark::State& state, const std::string& zone)
{
    const Samples s = MakeSamples(zone);
    const TBundledTimeZone& tz = TBundledTimeZone::GetTimeZone(zone);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tz.ToUniversalTime(s.local[i]));
        i = (i + 1) % kSamples;
    }
}

void GlibcToUniversal(benchmark::State& state, const std::string& zone)
{
    const Samples s = MakeSamples(zone);
    std::size_t i = 0;
    for (auto _ : state) {
        // mktime normalizes its argument and overwrites tm_isdst, so it gets a copy; otherwise the
        // second pass over the samples would no longer start from -1. The copy is part of the
        // measured time.
        std::tm tm = s.localTm[i];
        benchmark::DoNotOptimize(mktime(&tm));
        i = (i + 1) % kSamples;
    }
}

void CachedLookup(benchmark::State& state, const std::string& name)
{
    // This untimed call takes the cost of a first lookup, leaving repeated ones to the loop.
    TBundledTimeZone::GetTimeZone(name);
    for (auto _ : state) benchmark::DoNotOptimize(&TBundledTimeZone::GetTimeZone(name));
}

}  // namespace

int main(int argc, char** argv)
{
    // The returned string is a temporary that lives until the end of the registering statement, so
    // c_str() stays valid during the call.
    auto named = [](std::string prefix, const std::string& name) { return prefix.append(name); };
    for (const std::string zone : {"America/New_York", "Europe/London", "Australia/Sydney"}) {
        benchmark::RegisterBenchmark(named("ToLocalTime/ours/", zone).c_str(), OursToLocal, zone);
        benchmark::RegisterBenchmark(named("ToLocalTime/glibc_localtime_r/", zone).c_str(), GlibcToLocal, zone);
        benchmark::RegisterBenchmark(named("ToUniversalTime/ours/", zone).c_str(), OursToUniversal, zone);
        benchmark::RegisterBenchmark(named("ToUniversalTime/glibc_mktime/", zone).c_str(), GlibcToUniversal, zone);
    }
    // One zone by its tz name, in lower case and by a tz alias, then a Windows zone name.
    for (const std::string name : {"America/New_York", "america/new_york", "US/Eastern", "AUS Eastern Standard Time"})
        benchmark::RegisterBenchmark(named("GetTimeZone/cached/", name).c_str(), CachedLookup, name);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
