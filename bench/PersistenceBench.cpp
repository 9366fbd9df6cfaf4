// Save and load of a document with 1,000 objects, as an XML document (ordinary, and compact with and
// without the validation tree) and in the binary form, and a bare pugixml parse and walk of the same
// XML texts: our XML loads should stay within 3x of it. Clone and Equals of the same document, with
// debug logging off as in use.
#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/persistence/ObjectList.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "PugixmlFloor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace kelvara {
namespace {

enum TRule : std::uint8_t { rNone, rEurope, rUSA };

class TBenchRow : public TSerializableObject {
    KELVARA_CLASS(TBenchRow, TSerializableObject)

public:
    std::string UserName, Location, TimeZone;
    std::int32_t StartHour = 0, EndHour = 0;
    double Since = 0;
    bool Visible = false;
    TRule Rule = rNone;

protected:
    TBenchRow() = default;
};

KELVARA_DEFINE_CLASS(TBenchRow, [](auto& c) {
    c.Property("UserName", &TBenchRow::UserName)
        .Property("Location", &TBenchRow::Location)
        .Property("TimeZone", &TBenchRow::TimeZone)
        .Property("StartHour", &TBenchRow::StartHour)
        .Property("EndHour", &TBenchRow::EndHour)
        .Property("Since", &TBenchRow::Since)
        .Property("Visible", &TBenchRow::Visible)
        .Enum("Rule", &TBenchRow::Rule, {"rNone", "rEurope", "rUSA"});
})

class TBenchDoc : public TSerializableObject {
    KELVARA_CLASS(TBenchDoc, TSerializableObject)

public:
    std::unique_ptr<TObjectList> Rows;

protected:
    TBenchDoc() = default;
};

KELVARA_DEFINE_CLASS(TBenchDoc, [](auto& c) { c.Property("Rows", &TBenchDoc::Rows); })

std::unique_ptr<TBenchDoc> MakeDocument()
{
    RegisterClasses<TBenchRow, TBenchDoc>();
    auto doc = New<TBenchDoc>();
    for (int i = 0; i < 999; ++i) {  // with the document itself: 1,000 objects
        auto row = New<TBenchRow>();
        row->UserName = "Participant " + std::to_string(i);
        row->Location = "Somewhere, Country " + std::to_string(i % 50);
        row->TimeZone = "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi";
        row->StartHour = 8;
        row->EndHour = 17;
        row->Since = 45123.25 + i / 7.0;
        row->Visible = i % 2;
        row->Rule = static_cast<TRule>(i % 3);
        doc->Rows->Add(std::move(row));
    }
    return doc;
}

const TSerializationFlags kCompact{sfCompact};
const TSerializationFlags kCompactTree{sfCompact, sfCompactValidation};

std::string Saved(TSerializableObject& doc, TSerializationMode mode, TSerializationFlags flags)
{
    MemoryStream s;
    doc.SaveToStream(s, mode, flags);
    return s.TakeBytes();
}

void Save(benchmark::State& state, TSerializationMode mode, TSerializationFlags flags = {})
{
    auto doc = MakeDocument();
    for (auto _ : state) {
        MemoryStream s;
        doc->SaveToStream(s, mode, flags);
        benchmark::DoNotOptimize(s.Bytes().data());
        state.SetBytesProcessed(state.bytes_processed() + static_cast<std::int64_t>(s.Size()));
    }
}

void Load(benchmark::State& state, TSerializationMode mode, TSerializationFlags flags = {})
{
    const std::string bytes = Saved(*MakeDocument(), mode, flags);
    for (auto _ : state) {
        MemoryStream s(bytes);
        auto doc = TSerializableObject::LoadFromStream(s);
        benchmark::DoNotOptimize(doc.get());
        state.PauseTiming();  // freeing the document is not part of loading it
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_SaveXml(benchmark::State& state) { Save(state, smXML); }
void BM_LoadXml(benchmark::State& state) { Load(state, smXML); }
void BM_SaveCompactXml(benchmark::State& state) { Save(state, smXML, kCompact); }
void BM_LoadCompactXml(benchmark::State& state) { Load(state, smXML, kCompact); }
void BM_SaveCompactXmlWithTree(benchmark::State& state) { Save(state, smXML, kCompactTree); }
void BM_LoadCompactXmlWithTree(benchmark::State& state) { Load(state, smXML, kCompactTree); }
void BM_SaveBinary(benchmark::State& state) { Save(state, smBinary); }
void BM_LoadBinary(benchmark::State& state) { Load(state, smBinary); }

// The floor: pugixml parsing the same document (comments included) and visiting every element's
// name and text, without building any object. Strict XML has no element names that begin with a
// digit, so those get a "_" in front first (outside the timing).
void ParseAndWalk(benchmark::State& state, TSerializationFlags flags)
{
    std::string bytes;
    const std::string ours = Saved(*MakeDocument(), smXML, flags);
    for (std::size_t i = 0; i < ours.size(); ++i) {
        bytes += ours[i];
        const std::size_t next = ours[i] == '<' && i + 1 < ours.size() && ours[i + 1] == '/' ? i + 2 : i + 1;
        if (ours[i] == '<' && next < ours.size() && ours[next] >= '0' && ours[next] <= '9') {
            if (next == i + 2) bytes += ours[++i];
            bytes += '_';
        }
    }
    if (bench::ParseAndWalk(bytes) == 0) state.SkipWithError("the document does not parse");
    for (auto _ : state) benchmark::DoNotOptimize(bench::ParseAndWalk(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_PugixmlParseAndWalk(benchmark::State& state) { ParseAndWalk(state, {}); }
void BM_PugixmlParseAndWalkCompact(benchmark::State& state) { ParseAndWalk(state, kCompact); }
void BM_PugixmlParseAndWalkCompactWithTree(benchmark::State& state) { ParseAndWalk(state, kCompactTree); }

void BM_Clone(benchmark::State& state)
{
    auto doc = MakeDocument();
    for (auto _ : state) {
        auto copy = doc->Clone();
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_Equals(benchmark::State& state)
{
    auto doc = MakeDocument();
    auto copy = doc->Clone();
    if (!doc->Equals(copy.get())) state.SkipWithError("the clone is not equal");
    for (auto _ : state) benchmark::DoNotOptimize(doc->Equals(copy.get()));
    state.SetItemsProcessed(state.iterations() * 1000);
}

// A document is outside input: one whose list items are stored in reverse order ("n-1" first) must
// not make loading quadratic in the number of items.
void BM_LoadXmlItemsOutOfOrder(benchmark::State& state)
{
    RegisterClasses<TBenchRow, TBenchDoc>();
    const int count = static_cast<int>(state.range(0));
    std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                        "<!--signature=\"TSerializableObject-signature\" version=\"3\" flags=\"\"-->\r\n"
                        "<!--" + PersistenceCommentUrl() + "-->\r\n"
                        "<object><ClassName>TBenchDoc</ClassName><PropCount>1</PropCount><Properties><0>"
                        "<PropName>Rows</PropName><PropIndex>0</PropIndex><ValueType>9</ValueType>"
                        "<IsNil>False</IsNil><Count>" + std::to_string(count) + "</Count><PropValue>";
    for (int i = count - 1; i >= 0; --i) {
        const std::string name = std::to_string(i);
        bytes += "<" + name + "><Obj som=\"0\"/></" + name + ">";
    }
    bytes += "</PropValue></0></Properties></object>";
    for (auto _ : state) {
        MemoryStream s(bytes);
        auto doc = TSerializableObject::LoadFromStream(s);
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// A binary document with many properties that the class does not declare: each becomes a dynamic
// property, and finding it by name must not make loading quadratic.
void BM_LoadBinaryManyUnknownProperties(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    MemoryStream s;
    auto text = [&s](std::string_view t) {
        s.WriteValue<std::int32_t>(static_cast<std::int32_t>(t.size()));
        s.Write(t);
    };
    s.WriteValue<std::int32_t>(3);
    s.WriteValue<std::int64_t>(0);
    text("TSerializableObject-signature");
    text("TUnknownThing");
    s.WriteValue<std::int32_t>(count);
    for (int i = 0; i < count; ++i) {
        text("Property" + std::to_string(i));
        s.WriteValue<std::int32_t>(i);
        s.WriteValue<std::uint16_t>(svtString);
        text("value");
    }
    const std::string bytes = s.Bytes();
    for (auto _ : state) {
        MemoryStream in(bytes);
        auto doc = TSerializableObject::LoadFromStream(in);
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_SaveXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCompactXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCompactXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseAndWalkCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCompactXmlWithTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCompactXmlWithTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseAndWalkCompactWithTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Equals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryManyUnknownProperties)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXmlItemsOutOfOrder)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvara

BENCHMARK_MAIN();
