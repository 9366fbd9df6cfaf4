// Load and save of a chart document with 500 rows, in XML and in the legacy component stream, and a
// bare pugixml parse and walk of the same XML text: loading the XML document should stay within 3x
// of that.
#include <benchmark/benchmark.h>

#include <string>

#include "KvrCommon/LegacyStreamWriter.h"
#include "KvrCommon/Settings.h"
#include "PugixmlFloor.h"

namespace kelvara {
namespace {

constexpr int Rows = 500;

std::string LegacyDocument()
{
    test::LegacyStreamWriter w;
    w.raw("TPF0").shortString("TSettings").shortString("").shortString("TSettings");
    w.integer(5).date(45123.5).byte(TComponentReader::vaList);
    for (int i = 0; i < Rows; ++i) {
        w.shortString("TTZRow").shortString("").shortString("TTZRow");
        w.text("Participant " + std::to_string(i)).text("Somewhere, Country " + std::to_string(i % 50));
        w.text("(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi").date(0.375).date(0.7291666666666666);
        w.text("European Union").byte(0).byte(0);
    }
    w.byte(0).boolean(true).boolean(false).integer(3).integer(10).byte(0).byte(0);
    return w.bytes();
}

std::string XmlDocument500()
{
    RegisterSettingsClasses();
    auto doc = New<TSettings>();
    doc->LoadDocument(LegacyDocument());
    return doc->SaveDocument();
}

void Load(benchmark::State& state, const std::string& bytes)
{
    RegisterSettingsClasses();
    auto doc = New<TSettings>();
    for (auto _ : state) {
        doc->LoadDocument(bytes);
        benchmark::DoNotOptimize(doc->RowCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_LoadXml500(benchmark::State& state) { Load(state, XmlDocument500()); }
void BM_LoadLegacy500(benchmark::State& state) { Load(state, LegacyDocument()); }

void BM_SaveXml500(benchmark::State& state)
{
    RegisterSettingsClasses();
    auto doc = New<TSettings>();
    doc->LoadDocument(LegacyDocument());
    for (auto _ : state) benchmark::DoNotOptimize(doc->SaveDocument());
}

// The floor: pugixml parsing the same text and visiting every element's name and text.
void BM_PugixmlParseAndWalk500(benchmark::State& state)
{
    const std::string bytes = XmlDocument500();
    for (auto _ : state) benchmark::DoNotOptimize(bench::ParseAndWalk(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_LoadXml500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseAndWalk500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLegacy500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveXml500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvara

BENCHMARK_MAIN();
