// The XML document, binary and flat XML forms: one round-trip body run through every form and
// version, the stored forms of older files, stream recognition, and damaged input.
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/persistence/PersistenceText.h"
#include "PersistenceFixtures.h"
#include "PersistenceRoundTrip.h"
#include "platform/Exception.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

namespace kelvara::test {
namespace {

std::string ReadData(const std::string& name)
{
    std::ifstream in(std::string(KELVARA_TEST_DATA_DIR) + "/persistence/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- one body, every form

struct Form {
    const char* name;
    TSerializationMode mode;
    TSerializationFlags flags;
    int version;  // 0: the object's own
    bool flat;
};

class RoundTrip : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override { RegisterFixtureClasses(); }

    std::string Save(TFixture& f) const
    {
        const Form& form = GetParam();
        if (form.flat) {
            XmlDocument doc;
            XmlNode root = doc.DocumentNode().AppendChild("settings");
            f.SaveToXML(root);
            return doc.Save();
        }
        MemoryStream s;
        f.SaveToStream(s, form.mode, form.flags, form.version);
        return s.TakeBytes();
    }

    std::unique_ptr<TFixture> Load(const std::string& bytes) const
    {
        if (GetParam().flat) {
            XmlDocument doc;
            doc.Load(bytes);
            auto f = New<TFixture>();
            f->LoadFromXML(doc.Root());
            return f;
        }
        MemoryStream s(bytes);
        auto obj = TSerializableObject::LoadFromStream(s);  // the class the stream names
        EXPECT_EQ(s.Position(), s.Size());
        auto* f = dynamic_cast<TFixture*>(obj.get());
        EXPECT_NE(f, nullptr);
        obj.release();
        return std::unique_ptr<TFixture>(f);
    }
};

TEST_P(RoundTrip, EveryValueTypeObjectsListsFlagsAndDynamicProperties)
{
    auto f = New<TFixture>();
    FillFixture(*f);
    const bool dynamicObjects = !GetParam().flat;  // flat XML writes simple dynamic values only
    // Compact XML without the validation tree keeps no value types: dynamic texts only.
    const bool typesKept = !GetParam().flags.Contains(sfCompact) || GetParam().flags.Contains(sfCompactValidation);
    f->AddProperty("DynStr", svtString, "dynamic ✓");
    if (typesKept) {
        f->AddProperty("DynInt", svtInteger, -5);
        f->AddProperty("DynWord", svtWord, 65000);
        f->AddProperty("DynBool", svtBoolean, true);
        f->AddProperty("DynFloat", svtFloat, 1e-300);
        f->AddProperty("DynBig", svtInt64, std::int64_t{1} << 60);
    }
    if (dynamicObjects && typesKept) {
        auto gone = TSerializableObject::CreateAnonymous("TGone");
        gone->AddProperty("Inside", svtString, "kept");
        f->AddProperty("DynObj", svtSerializableObject, {}, std::move(gone));
    }

    // Version-1 XML cannot carry property flags (it would hold the obscured value in the clear):
    // refused, and written without them.
    const bool v1Xml = GetParam().mode == smXML && GetParam().version == 1;
    if (v1Xml) {
        EXPECT_THROW(Save(*f), ENotSupported);
        f->FindProp("Str")->SetFlags({});
        f->FindProp("Secret")->SetFlags({});
    }
    const std::string saved = Save(*f);
    auto back = Load(saved);
    ASSERT_NE(back, nullptr);
    ExpectSameFixture(*f, *back);
    // Flat XML loads no dynamic entries back: compared with the declared ones alone (a clone's).
    const auto declaredOnly = f->Clone();
    const TSerializableObject& expected = GetParam().flat ? *declaredOnly : *f;
    EXPECT_TRUE(expected.Equals(back.get()));
    EXPECT_TRUE(back->Equals(&expected));
    if (!GetParam().flat && typesKept) {
        EXPECT_EQ(back->GetPropertyValue("DynStr"), PropertyValue("dynamic ✓"));
        EXPECT_EQ(back->GetPropertyValue("DynInt"), PropertyValue(-5));
        EXPECT_EQ(back->GetPropertyValue("DynWord"), PropertyValue(65000));
        EXPECT_EQ(back->GetPropertyValue("DynBool"), PropertyValue(true));
        EXPECT_EQ(back->GetPropertyValue("DynFloat"), PropertyValue(1e-300));
        EXPECT_EQ(back->GetPropertyValue("DynBig"), PropertyValue(std::int64_t{1} << 60));
        auto* gone = dynamic_cast<TSerializableObject*>(back->FindProp("DynObj")->ObjectValue);
        ASSERT_NE(gone, nullptr);
        EXPECT_EQ(gone->ActualClassName(), "TGone");
        EXPECT_EQ(gone->GetPropertyValue("Inside"), PropertyValue("kept"));
    }
    if (!GetParam().flat) {
        if (v1Xml) {
            back->FindProp("Str")->SetFlags({});
            back->FindProp("Secret")->SetFlags({});
        }
        EXPECT_EQ(Save(*back), saved) << "a loaded document saves back unchanged";
    }
    // Texts under flags never stand in the clear (Secret is psfObscured; flat XML has no flags).
    if (!GetParam().flat && !v1Xml) {
        EXPECT_EQ(saved.find("p@ss"), std::string::npos);
    }
}

const Form kForms[] = {
    {"xml_v3", smXML, {}, 0, false},
    {"xml_v3_obscured", smXML, {sfObscured}, 0, false},
    {"xml_v2", smXML, {}, 2, false},
    {"xml_v2_obscured", smXML, {sfObscured}, 2, false},
    {"xml_v1", smXML, {}, 1, false},
    {"xml_v1_obscured", smXML, {sfObscured}, 1, false},
    {"binary_v3", smBinary, {}, 0, false},
    {"binary_v3_obscured", smBinary, {sfObscured}, 0, false},
    {"binary_v2", smBinary, {}, 2, false},
    {"binary_v1", smBinary, {}, 1, false},
    {"binary_v1_obscured", smBinary, {sfObscured}, 1, false},
    {"flat_xml", smXML, {}, 0, true},
    {"compact_v3", smXML, {sfCompact}, 0, false},
    {"compact_v3_validated", smXML, {sfCompact, sfCompactValidation}, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Forms, RoundTrip, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- doubles

TEST(FloatText, EveryDoubleRoundTripsExactly)
{
    std::vector<double> values = {0.1,       1.0 / 3,   5e-324, std::numeric_limits<double>::max(),
                                  2.2250738585072014e-308, -0.0, 1e15, 123456789012345678.0, 1e-5, 9.99999e-6,
                                  45123.99999998843, 100, -2.5};
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i) {
        const double d = std::bit_cast<double>(random());
        if (std::isfinite(d)) values.push_back(d);
    }
    for (double d : values) {
        const std::string text = FloatToPersistText(d);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(PersistTextToFloat(text)), std::bit_cast<std::uint64_t>(d)) << text;
        EXPECT_EQ(text.find_first_of("e,"), std::string::npos) << text;
    }
    EXPECT_EQ(FloatToPersistText(2.5), "2.5");
    EXPECT_EQ(FloatToPersistText(1e20), "1E20");
    EXPECT_EQ(FloatToPersistText(1.5e-7), "1.5E-7");
    EXPECT_EQ(FloatToPersistText(0.0001), "0.0001");
    EXPECT_EQ(FloatToPersistText(100), "100");
    EXPECT_EQ(PersistTextToFloat(std::string("2\0" "5", 3)), 2.5);
    EXPECT_EQ(PersistTextToFloat("1e-3"), 0.001);
    EXPECT_TRUE(std::isnan(PersistTextToFloat(FloatToPersistText(std::nan("")))));
    EXPECT_TRUE(std::isnan(PersistTextToFloat(" nAn")));
    EXPECT_EQ(PersistTextToFloat("+Inf"), INFINITY);
    EXPECT_EQ(PersistTextToFloat(FloatToPersistText(-INFINITY)), -INFINITY);
    for (const char* bad : {"", "1.2.3", "abc", "--1", "0x10", "1e400"}) EXPECT_THROW(PersistTextToFloat(bad), EConvertError) << bad;
}

// Too large fails and too small gives zero, also where the process's locale (Qt sets it from the
// environment) writes numbers with a decimal comma; such a locale is tried where one is installed.
TEST(FloatText, OutOfRangeIsJudgedWithoutTheLocale)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::vector<std::string> locales = {"C"};
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            locales.emplace_back(name);
            break;
        }
    for (const auto& name : locales) {
        std::setlocale(LC_NUMERIC, name.c_str());
        EXPECT_THROW(PersistTextToFloat("1.5e400"), EConvertError) << name;
        EXPECT_EQ(PersistTextToFloat("2.5e-400"), 0) << name;
        EXPECT_THROW(PersistTextToFloat("1,5e400"), EConvertError) << name;  // a decimal comma as well
        EXPECT_EQ(PersistTextToFloat(" -2,5e-400"), 0) << name;
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

// ---- stored forms

class StoredForms : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { RegisterFixtureClasses(); }
};

TEST_P(StoredForms, OlderXmlDocumentsLoad)
{
    auto f = New<TFixture>();
    f->UInt = 77;  // not in the document: keeps its value
    MemoryStream s(ReadData("fixture_v" + std::to_string(GetParam()) + ".xml"));
    ASSERT_TRUE(f->LoadObjectFromStream(s));
    EXPECT_EQ(f->LoadedVersion(), GetParam());
    EXPECT_EQ(f->Str, "old <text>");
    EXPECT_EQ(f->Float, 2.5);
    EXPECT_EQ(f->When, 45123.75);
    EXPECT_EQ(f->Int, 12);
    EXPECT_EQ(f->FindProp("Int")->ValueType, svtInteger) << "converted back to the declared type";
    EXPECT_EQ(f->Level, llWarn);
    EXPECT_TRUE(f->Flag);
    EXPECT_EQ(f->Days, (1u << dMon) | (1u << dFri));
    EXPECT_EQ(f->Big, -9007199254740993);
    EXPECT_EQ(f->Word, 65535);
    EXPECT_EQ(f->UInt, 77u);
    EXPECT_EQ(f->GetPropertyValue("Gone"), PropertyValue(std::int64_t{-9}));
    ASSERT_EQ(f->Lines->Count(), 2);
    EXPECT_EQ(f->Lines->Strings(1), "b ✓");
    EXPECT_EQ(f->Lines->Objects(0), nullptr);
    EXPECT_EQ(dynamic_cast<TFixtureChild*>(f->Lines->Objects(1))->Number, 5);
    ASSERT_EQ(f->Items->Count(), 2);
    EXPECT_EQ(f->Items->Items(0), nullptr);
    EXPECT_EQ(f->Child->Number, 5);

    // Written again in the current form, with "." as the decimal separator.
    MemoryStream out;
    f->SaveToStream(out, smXML);
    EXPECT_NE(out.Bytes().find("<PropValue>2.5</PropValue>"), std::string::npos);
    EXPECT_EQ(out.Bytes().find('\0'), std::string::npos);
}

TEST_P(StoredForms, BinaryIsByteExact)
{
    auto child = New<TFixtureChild>();
    child->Text = "Grüße";
    child->Number = -7;
    MemoryStream out;
    child->SaveToStream(out, smBinary, {}, GetParam());
    EXPECT_EQ(out.Bytes(), ReadData("child_v" + std::to_string(GetParam()) + ".bin"));

    MemoryStream in(out.Bytes());
    auto back = TSerializableObject::LoadFromStream(in);
    auto* c = dynamic_cast<TFixtureChild*>(back.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text, "Grüße");
    EXPECT_EQ(c->Number, -7);
}

INSTANTIATE_TEST_SUITE_P(Versions, StoredForms, ::testing::Values(1, 2, 3));

TEST(StoredFormsBinary, ValuesByPositionListsAndUnknownProperties)
{
    RegisterFixtureClasses();
    auto f = New<TFixture>();
    f->Lines->Add("replaced");
    MemoryStream s(ReadData("fixture_v3.bin"));
    ASSERT_TRUE(f->LoadObjectFromStream(s));
    EXPECT_EQ(f->Level, llDebug);
    EXPECT_EQ(f->Float, 0.1);
    EXPECT_FALSE(f->Flag) << "a Boolean byte of 2 is false";
    EXPECT_EQ(f->Word, 513);
    ASSERT_EQ(f->Lines->Count(), 2) << "binary string lists are emptied first";
    EXPECT_EQ(f->Lines->Strings(0), "x");
    EXPECT_EQ(dynamic_cast<TFixtureChild*>(f->Lines->Objects(1))->Text, "inner");
    EXPECT_EQ(f->Items->Items(0), nullptr);
    EXPECT_EQ(f->Child->Number, 5);
    EXPECT_EQ(f->GetPropertyValue("Gone"), PropertyValue("kept"));
}

// ---- recognising a stream's kind, and the errors of streams that are none

TEST(StreamRecognition, KindsAndErrors)
{
    RegisterFixtureClasses();
    MemoryStream empty;
    EXPECT_EQ(TSerializableObject::LoadFromStream(empty), nullptr);
    MemoryStream atEnd(std::string("abc"));
    atEnd.SetPosition(3);
    EXPECT_EQ(TSerializableObject::LoadFromStream(atEnd), nullptr);

    auto load = [](std::string bytes) {
        return Message([&] {
            MemoryStream s(std::move(bytes));
            TSerializableObject::LoadFromStream(s);
        });
    };
    EXPECT_TRUE(load("ab").starts_with("Data Stream corrupted. Could not read requested data of size 4 ("));
    EXPECT_EQ(load(";ini=1"), "Not implemented: ");
    EXPECT_EQ(load("{\"json\": 1}"), "Not implemented: { = 123");
    EXPECT_EQ(load(std::string("\x04\0\0\0xxxx", 8)), "Not implemented: #4 = 4");
    EXPECT_EQ(load(std::string("\0\0\0\0xxxx", 8)), "Not implemented: #0 = 0");
    EXPECT_EQ(load("\xE9t\xE9!"), "Not implemented: é = 233");

    // An unknown kind is logged with the stream dumped as text: control bytes shown, not written.
    const std::filesystem::path log = TLogger::GetLogger()->LogFile();
    const auto logged = std::filesystem::file_size(log);
    EXPECT_EQ(load(std::string("{\x01\x1B\0a", 5)), "Not implemented: { = 123");
    const std::string entries = ReadFile(log).substr(logged);
    EXPECT_NE(entries.find(") Unknown stream type found.\r\n"), std::string::npos) << entries;
    EXPECT_NE(entries.find(") Data stream is: {[x0001][x001B][x0000]a\r\n"), std::string::npos) << entries;

    auto child = New<TFixtureChild>();
    MemoryStream xml;
    child->SaveToStream(xml, smXML);
    EXPECT_EQ(xml.Bytes().find("\xEF\xBB\xBF"), std::string::npos);
    MemoryStream bom("\xEF\xBB\xBF" + xml.Bytes());
    EXPECT_NE(dynamic_cast<TFixtureChild*>(TSerializableObject::LoadFromStream(bom).get()), nullptr);
}

TEST(StreamRecognition, UnsupportedVersionsAndWrongDocuments)
{
    RegisterFixtureClasses();
    auto child = New<TFixtureChild>();
    MemoryStream xml;
    child->SaveToStream(xml, smXML);
    auto withSignature = [&](const std::string& from, const std::string& to) {
        std::string doc = xml.Bytes();
        doc.replace(doc.find(from), from.size(), to);
        return Message([&] {
            MemoryStream s(doc);
            TSerializableObject::LoadFromStream(s);
        });
    };
    EXPECT_EQ(withSignature("version=\"3\"", "version=\"0\""), "Not implemented: 0");
    EXPECT_TRUE(withSignature("version=\"3\"", "version=\"4\"").starts_with("Version out of range"));
    EXPECT_TRUE(withSignature("TSerializableObject-signature", "other").starts_with("Not a signature comment"));
    EXPECT_TRUE(withSignature("www.quorvane.com", "example.org").starts_with("No maker's web address"));
    EXPECT_TRUE(withSignature("<ValueType>2</ValueType>", "<ValueType>10</ValueType>").starts_with("ValueType out of range"));
    EXPECT_EQ(withSignature("<PropValue>0</PropValue>", "<PropValue>x</PropValue>"), "'x' is not a valid integer value");

    // A descendant class insists on its own element and class names.
    auto f = New<TFixture>();
    std::string doc = xml.Bytes();
    MemoryStream s(doc);
    EXPECT_TRUE(Message([&] { f->LoadObjectFromStream(s); }).starts_with("Found class \"TFixtureChild\" instead of TFixture"));

    // Binary: the version and the signature.
    MemoryStream bin;
    child->SaveToStream(bin, smBinary);
    std::string bytes = bin.Bytes();
    bytes[12] = 'X';  // inside the signature
    MemoryStream wrong(bytes);
    EXPECT_TRUE(Message([&] { TSerializableObject::LoadFromStream(wrong); }).starts_with("Wrong signature"));
}

TEST(StreamRecognition, UnknownClassesLoadAsAnonymousObjects)
{
    RegisterFixtureClasses();
    auto gone = TSerializableObject::CreateAnonymous("TUnregistered");
    gone->AddProperty("A", svtString, "x");
    for (auto mode : {smXML, smBinary}) {
        MemoryStream s;
        gone->SaveToStream(s, mode);
        s.SetPosition(0);
        auto back = TSerializableObject::LoadFromStream(s);
        EXPECT_EQ(back->ClassName(), "TSerializableObject");
        EXPECT_EQ(back->ActualClassName(), "TUnregistered");
        EXPECT_EQ(back->GetPropertyValue("A"), PropertyValue("x"));
        s.SetPosition(0);
        auto versioned = TSerializableObject::LoadFromStream(s, TVersionedSerializableObject::StaticClass());
        EXPECT_EQ(versioned->ClassName(), "TVersionedSerializableObject");
    }
    // A list class where an object belongs is refused, not misread.
    MemoryStream s;
    New<TFixtureChild>()->SaveToStream(s, smBinary);
    std::string bytes = s.Bytes();
    const std::string from = std::string("\x0D\0\0\0TFixtureChild", 17);
    bytes.replace(bytes.find(from), from.size(), std::string("\x0B\0\0\0TStringList", 15));
    MemoryStream list(bytes);
    EXPECT_EQ(Message([&] { TSerializableObject::LoadFromStream(list); }),
              "Found class \"TStringList\" where a persistent object is expected");
}

// An object of a class this program does not know inside a document read by a known class (as
// the file registry reads its file, where other programs keep their items): a plain anonymous
// object with exactly the properties stored for it, also where they are named like properties of
// the loading class, and written back byte for byte. In every form.
TEST(StreamRecognition, AnUnknownObjectInsideADocumentKeepsExactlyItsProperties)
{
    RegisterFixtureClasses();
    const struct {
        const char* name;
        TSerializationMode mode;
        TSerializationFlags flags;
        int version;
    } forms[] = {{"XML", smXML, {}, 0},
                 {"XML version 2", smXML, {}, 2},
                 {"XML version 1", smXML, {}, 1},
                 {"obscured XML", smXML, {sfObscured}, 0},
                 {"binary", smBinary, {}, 0},
                 {"binary version 1", smBinary, {}, 1},
                 {"compact XML", smXML, {sfCompact}, 0},
                 {"compact XML with validation tree", smXML, {sfCompact, sfCompactValidation}, 0}};
    for (const auto& form : forms) {
        for (const bool sameNames : {false, true}) {
            SCOPED_TRACE(std::string(form.name) + (sameNames ? ", with properties named like the holder's" : ""));
            // Compact XML without the validation tree keeps texts only.
            const bool typed = !form.flags.Contains(sfCompact) || form.flags.Contains(sfCompactValidation);
            auto item = TSerializableObject::CreateAnonymous("TLintroveFormData");
            item->AddProperty("Window", svtString, "120,80,640,480");
            if (typed) item->AddProperty("Theme", svtInteger, 2);
            if (sameNames) {
                item->AddProperty("Rows", svtString, "its own");
                item->AddProperty("Level", svtString, "no level of ours");
            }
            const int count = item->AllPropertyCount();
            auto holder = New<TFlatFixture>();
            holder->Rows->Add(std::move(item));
            MemoryStream s;
            holder->SaveToStream(s, form.mode, form.flags, form.version);
            const std::string stored = s.Bytes();

            for (const bool intoObject : {true, false}) {
                MemoryStream in(stored);
                std::unique_ptr<TSerializableObject> back;
                if (intoObject) {
                    back = New<TFlatFixture>();
                    ASSERT_TRUE(back->LoadObjectFromStream(in));
                } else {
                    back = TSerializableObject::LoadFromStream(in, TFlatFixture::StaticClass());
                }
                auto* rows = static_cast<TFlatFixture&>(*back).Rows.get();
                ASSERT_EQ(rows->Count(), 1);
                auto* loaded = dynamic_cast<TSerializableObject*>(rows->Items(0));
                ASSERT_NE(loaded, nullptr);
                EXPECT_EQ(loaded->ActualClassName(), "TLintroveFormData");
                EXPECT_EQ(loaded->ClassName(), "TVersionedSerializableObject");
                EXPECT_EQ(loaded->AllPropertyCount(), count);
                if (sameNames) {
                    EXPECT_EQ(loaded->GetPropertyValue("Rows"), PropertyValue("its own"));
                }
                MemoryStream again;
                back->SaveToStream(again, form.mode, form.flags, form.version);
                EXPECT_EQ(again.Bytes(), stored);
            }
        }
    }
}

// A document that fills an object whose dynamic property of the same name has another type: the
// value is read as it was stored and replaces the entry's.
TEST(StreamRecognition, ADynamicPropertyOfAnotherTypeTakesTheStoredOne)
{
    RegisterFixtureClasses();
    const struct {
        TSerializableValueType storedType;
        PropertyValue stored;
        TSerializableValueType targetType;
        PropertyValue target;
    } rows[] = {
        {svtString, PropertyValue("hello"), svtInteger, PropertyValue(std::int32_t{5})},
        {svtInteger, PropertyValue(std::int32_t{42}), svtString, PropertyValue("x")},
        {svtFloat, PropertyValue(2.5), svtBoolean, PropertyValue(true)},
        {svtInt64, PropertyValue(std::int64_t{1} << 40), svtWord, PropertyValue(std::int32_t{7})},
        {svtBoolean, PropertyValue(true), svtInt64, PropertyValue(std::int64_t{-3})},
    };
    for (auto mode : {smXML, smBinary}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(ValueTypeName(row.storedType)) + " over " +
                         std::string(ValueTypeName(row.targetType)) + (mode == smXML ? " in XML" : " in binary"));
            auto source = TSerializableObject::CreateAnonymous("TDynamic");
            source->AddProperty("Extra", row.storedType, row.stored);
            source->AddProperty("After", svtString, "next");
            MemoryStream s;
            source->SaveToStream(s, mode);
            s.SetPosition(0);
            auto target = TSerializableObject::CreateAnonymous("TDynamic");
            target->AddProperty("Extra", row.targetType, row.target);
            ASSERT_TRUE(target->LoadObjectFromStream(s));
            EXPECT_EQ(target->FindProp("Extra")->ValueType, row.storedType);
            EXPECT_EQ(target->GetPropertyValue("Extra"), row.stored);
            EXPECT_EQ(target->GetPropertyValue("After"), PropertyValue("next"));
        }
    }
}

// ---- damaged input

TEST(DamagedInput, CountsLengthsAndDepthAreChecked)
{
    RegisterFixtureClasses();
    auto f = New<TFixture>();
    FillFixture(*f);
    MemoryStream s;
    f->SaveToStream(s, smBinary);
    const std::string good = s.Bytes();
    // Every truncation fails cleanly.
    for (std::size_t n = 1; n < good.size(); n += 7) {
        MemoryStream cut(good.substr(0, n));
        EXPECT_THROW(TSerializableObject::LoadFromStream(cut), Exception) << n;
    }
    // A huge string length or count is refused before anything is allocated.
    std::string bytes = good;
    bytes.replace(12 + 4 + 29 + 4 + 8, 4, std::string("\xFF\xFF\xFF\x7F", 4));  // the property count
    MemoryStream huge(bytes);
    EXPECT_TRUE(Message([&] { TSerializableObject::LoadFromStream(huge); }).starts_with("Data Stream corrupted."));

    // Objects nested beyond the bound.
    std::unique_ptr<TSerializableObject> deep = TSerializableObject::CreateAnonymous("TDeep");
    for (int i = 0; i < MaxPersistenceDepth + 5; ++i) {
        auto outer = TSerializableObject::CreateAnonymous("TDeep");
        outer->AddProperty("Inner", svtSerializableObject, {}, std::move(deep));
        deep = std::move(outer);
    }
    const std::string tooDeep = "The document is nested too deeply (more than 200 objects).";
    for (auto mode : {smXML, smBinary}) {
        MemoryStream d;
        deep->SaveToStream(d, mode);
        d.SetPosition(0);
        EXPECT_EQ(Message([&] { TSerializableObject::LoadFromStream(d); }), tooDeep);
    }
    // Flat XML nests through list entries; the error is still the one sentence, not one per level.
    std::string flat = "<settings>";
    for (int i = 0; i < MaxPersistenceDepth + 5; ++i) flat += "<Rows><item classname=\"TFlatFixture\">";
    for (int i = 0; i < MaxPersistenceDepth + 5; ++i) flat += "</item></Rows>";
    flat += "</settings>";
    XmlDocument doc;
    doc.Load(flat);
    EXPECT_EQ(Message([&] { New<TFlatFixture>()->LoadFromXML(doc.Root()); }), tooDeep);
}

// A stream in UTF-16, with or without a byte-order mark, is named as such.
// An object that its class creates and owns is part of it: a document that stores it as nil ("IsNil",
// "som" 0) or holds no value after "IsNil" False is refused naming the property, in every form.
// Read as nil, it left an object without a part its users rely on (a crash at every start). An
// object whose class leaves its objects to others reads nil back as nil.
TEST(DamagedInput, OwnedObjectsStoredAsNilOrMissingAreRefusedByName)
{
    using namespace std::string_literals;
    RegisterFixtureClasses();
    // The fixture saved with the one property nil, as the writer writes nil.
    const auto savedWithNil = [](const std::string& property, TSerializationMode mode, TSerializationFlags flags) {
        auto f = New<TFixture>();
        FillFixture(*f);
        if (property == "Child") f->Child.reset();
        if (property == "Lines") f->Lines.reset();
        if (property == "Items") f->Items.reset();
        MemoryStream s;
        f->SaveToStream(s, mode, flags);
        return s.TakeBytes();
    };
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Binary: the record's IsNil byte follows its name, index and value type.
    const auto binaryNil = [&](const std::string& property, const std::string& tail, bool cut) {
        std::string bytes = savedWithNil(property, smBinary, {});
        const std::size_t name = bytes.find(std::string(1, char(property.size())) + "\0\0\0"s + property);
        EXPECT_NE(name, std::string::npos);
        const std::size_t isNil = name + 4 + property.size() + 4 + 2;
        EXPECT_EQ(bytes[isNil], '');
        return bytes.substr(0, isNil) + tail + (cut ? "" : bytes.substr(isNil + 1));
    };
    const std::string nilXml = "<IsNil>True</IsNil>";
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"XML, object stored as nil", savedWithNil("Child", smXML, {}), "Property Child of TFixture is stored as nil"},
        {"XML, object as som 0", replaced(savedWithNil("Child", smXML, {}), nilXml, "<IsNil>False</IsNil><PropValue som=\"0\"/>"),
         "Property Child of TFixture is stored as nil"},
        {"XML, object missing", replaced(savedWithNil("Child", smXML, {}), nilXml, "<IsNil>False</IsNil>"),
         "Property Child of TFixture holds no stored object"},
        {"XML, string list stored as nil", savedWithNil("Lines", smXML, {}), "Property Lines of TFixture is stored as nil"},
        {"XML, string list missing", replaced(savedWithNil("Lines", smXML, {}), nilXml, "<IsNil>False</IsNil>"),
         "Property Lines of TFixture holds no stored object"},
        {"XML, object list stored as nil", savedWithNil("Items", smXML, {}), "Property Items of TFixture is stored as nil"},
        {"XML, object list missing", replaced(savedWithNil("Items", smXML, {}), nilXml, "<IsNil>False</IsNil>"),
         "Property Items of TFixture holds no stored object"},
        {"obscured XML, object stored as nil", savedWithNil("Child", smXML, {sfObscured}),
         "Property Child of TFixture is stored as nil"},
        {"compact XML, object stored as nil", savedWithNil("Child", smXML, {sfCompact, sfCompactValidation}),
         "Property Child of TFixture is stored as nil"},
        {"binary, object stored as nil", binaryNil("Child", "\x01", false), "Property Child of TFixture is stored as nil"},
        {"binary, object as som 0", binaryNil("Child", "\0\0"s, false), "Property Child of TFixture is stored as nil"},
        {"binary, object missing", binaryNil("Child", "\0"s, true), "Property Child of TFixture holds no stored object"},
        {"binary, object list stored as nil", binaryNil("Items", "\x01", false),
         "Property Items of TFixture is stored as nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = Message([&] {
            MemoryStream s(c.bytes);
            TSerializableObject::LoadFromStream(s);
        });
        EXPECT_TRUE(message.starts_with(c.reason + ", but the class creates and owns one")) << message;
        // Into an object whose class leaves its objects to others: nil, or no value, as stored.
        auto unmanaged = New<TFixture>([](TFixture& o) { o.SetManageObjectProperties(false); });
        MemoryStream s(c.bytes);
        if (c.reason.find("is stored as nil") != std::string::npos) {
            ASSERT_NO_THROW(unmanaged->LoadObjectFromStream(s)) << c.name;
            EXPECT_EQ(unmanaged->Child == nullptr, c.reason.find("Child") != std::string::npos);
        } else {
            EXPECT_THROW(unmanaged->LoadObjectFromStream(s), std::exception);
        }
    }
}

TEST(StreamRecognition, Utf16DocumentsAreNamed)
{
    using namespace std::string_literals;
    for (const std::string& head : {"\xFF\xFE<\0?\0"s, "\xFE\xFF\0<\0?"s, "<\0?\0"s, "\0<\0?"s}) {
        MemoryStream s(head + "x\0m\0l\0"s);
        EXPECT_EQ(Message([&] { TSerializableObject::LoadFromStream(s); }), "UTF-16 documents are not supported");
    }
}

// ---- the round-trip property: a document that loads saves as XML and binary and loads back equal

TEST(RoundTripProperty, TheSeedDocuments)
{
    RegisterFixtureClasses();
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KELVARA_TEST_DATA_DIR) + "/persistence")) {
        if (entry.path().extension() == ".py") continue;
        const std::string bytes = ReadFile(entry.path());
        for (const auto into : {LoadInto::NamedClass, LoadInto::Fixture, LoadInto::Registry}) {
            std::unique_ptr<TSerializableObject> obj;
            try {
                obj = LoadDocument(bytes, into);
            } catch (const std::exception& e) {
                EXPECT_NE(into, LoadInto::NamedClass) << entry.path() << ": " << e.what();
                continue;
            }
            ASSERT_NE(obj, nullptr) << entry.path();
            ++loaded;
            EXPECT_EQ(RoundTripDifference(*obj, into), "") << entry.path();
        }
    }
    EXPECT_GE(loaded, 7);
}

struct TrickyValues {
    const char* name;
    std::function<void(TFixture&)> set;
};

class RoundTripOfTrickyValues : public ::testing::TestWithParam<TrickyValues> {
protected:
    void SetUp() override { RegisterFixtureClasses(); }
};

// Each value is saved in every form, must load back equal, and the loaded object must round-trip.
TEST_P(RoundTripOfTrickyValues, LoadBackEqualInEveryForm)
{
    auto f = New<TFixture>();
    FillFixture(*f);
    GetParam().set(*f);
    for (const auto& [mode, flags] : {std::pair{smXML, TSerializationFlags{}}, std::pair{smXML, TSerializationFlags{sfObscured}},
                                      std::pair{smBinary, TSerializationFlags{}}, std::pair{smBinary, TSerializationFlags{sfObscured}}}) {
        MemoryStream saved;
        try {
            f->SaveToStream(saved, mode, flags);
        } catch (const ENotSupported& e) {
            // XML takes UTF-8 text only; the binary form any bytes.
            EXPECT_EQ(mode, smXML) << e.what();
            EXPECT_STREQ(GetParam().name, "bytes_that_are_not_utf8") << e.what();
            continue;
        }
        std::unique_ptr<TSerializableObject> back;
        ASSERT_NO_THROW(back = LoadDocument(saved.Bytes(), LoadInto::NamedClass)) << mode << " " << flags.Bits();
        EXPECT_EQ(ObjectDifference(*f, *back), "") << mode << " " << flags.Bits();
        EXPECT_TRUE(f->Equals(back.get())) << mode << " " << flags.Bits();
        EXPECT_EQ(RoundTripDifference(*back, LoadInto::NamedClass), "") << mode << " " << flags.Bits();
    }
}

const TrickyValues kTrickyValues[] = {
    {"nul_in_every_text",
     [](TFixture& f) {
         using namespace std::string_literals;
         f.Str = "A\0B"s;  // written as CDATA
         f.Child->Text = "\0lead"s;
         f.SetSecret("x\0"s);
         f.Lines->Add("\0"s);
         f.AddProperty("Dyn\0Name"s, svtString, "\0"s);
     }},
    {"bytes_that_are_not_utf8",
     [](TFixture& f) {
         f.Str = "A\xFF\xFEZ";
         f.Child->Text = "\xFF" "0\xC3";
         f.Lines->Add("\xFE\xFF");
         f.AddProperty("Dyn\xFF", svtString, "\xED\xA0\x80");
     }},
    {"blanks_and_markup",
     [](TFixture& f) {
         f.Str = " ";
         f.Child->Text = "\t\r\n ";
         f.Lines->Add("]]>");
         f.Lines->Add("<a>&amp;</a>");
         f.SetSecret("&#0;");
         f.AddProperty("Blank", svtString, "  ");
     }},
    {"class_names_with_nul",
     [](TFixture& f) {
         using namespace std::string_literals;
         f.AddProperty("Lead", svtSerializableObject, {}, TSerializableObject::CreateAnonymous("\0Gone"s));
         f.AddProperty("Inner", svtSerializableObject, {}, TSerializableObject::CreateAnonymous("Gone\0X"s));
     }},
    // Nil where no class owns the object (its own objects stored as nil are refused: DamagedInput).
    {"nil_objects_and_lists",
     [](TFixture& f) {
         f.AddProperty("NoChild", svtSerializableObject);
         f.AddProperty("NoLines", svtStringList);
         f.AddProperty("NoItems", svtObjectList);
     }},
    {"extreme_numbers",
     [](TFixture& f) {
         f.Float = std::numeric_limits<double>::quiet_NaN();
         f.When = -0.0;
         f.Int = std::numeric_limits<std::int32_t>::max();
         f.UInt = std::numeric_limits<std::uint32_t>::max();
         f.Big = std::numeric_limits<std::int64_t>::max();
         f.Word = 0;
         f.AddProperty("Tiny", svtFloat, std::numeric_limits<double>::denorm_min());
         f.AddProperty("Huge", svtFloat, -std::numeric_limits<double>::infinity());
     }},
    {"empty_texts",
     [](TFixture& f) {
         f.Str.clear();
         f.Child->Text.clear();
         f.SetSecret("");
         f.Lines->Add("");
     }},
};

// Versions 1 and 2 name value elements and list containers after the property; a name that cannot
// be an element name (a dynamic property's, from a document) is written as the reader's other name.
// Obscured version-1 records of such names read back as the names, whatever characters they hold.
TEST(RoundTripProperty, OlderVersionsWithNamesThatAreNoElementNames)
{
    using namespace std::string_literals;
    RegisterFixtureClasses();
    auto f = New<TFixture>();
    FillFixture(*f);
    for (const std::string& name : {"a b"s, ""s, "ends/"s, "1st"s, "-x"s, "a\0b"s, "<&>"s})
        f->AddProperty(name, svtString, "value of " + name);
    auto list = std::make_unique<TStringList>();
    list->Add("entry");
    f->AddProperty("my list", svtStringList, {}, std::move(list));
    for (const int version : {2, 1})
        for (const auto flags : {TSerializationFlags{}, TSerializationFlags{sfObscured}}) {
            if (version == 1) {  // no property flags in version 1
                f->FindProp("Str")->SetFlags({});
                f->FindProp("Secret")->SetFlags({});
            }
            MemoryStream saved;
            f->SaveToStream(saved, smXML, flags, version);
            std::unique_ptr<TSerializableObject> back;
            ASSERT_NO_THROW(back = LoadDocument(saved.Bytes(), LoadInto::NamedClass)) << version << saved.Bytes();
            EXPECT_EQ(ObjectDifference(*f, *back), "") << version << " " << flags.Bits();
            EXPECT_TRUE(f->Equals(back.get())) << version << " " << flags.Bits();
        }
}

INSTANTIATE_TEST_SUITE_P(Values, RoundTripOfTrickyValues, ::testing::ValuesIn(kTrickyValues),
                         [](const auto& info) { return std::string(info.param.name); });

// An enumeration or a set stored as a number (another stored type) takes only the numbers of its
// values: a set's bit without a member would be lost at the next save by names.
TEST(StoredFormsXml, EnumerationAndSetStoredAsNumber)
{
    RegisterFixtureClasses();
    auto load = [](const char* name, int index, const std::string& number) {
        const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "<!--signature=\"TSerializableObject-signature\" version=\"3\" flags=\"\"-->\r\n"
                                  "<!--" + PersistenceCommentUrl() + "-->\r\n"
                                  "<object><ClassName>TFixture</ClassName><PropCount>1</PropCount><Properties>"
                                  "<0><PropName>" + std::string(name) + "</PropName><PropIndex>" + std::to_string(index) +
                                  "</PropIndex><ValueType>2</ValueType><PropValue>" + number + "</PropValue></0>"
                                  "</Properties></object>";
        MemoryStream s(bytes);
        return TSerializableObject::LoadFromStream(s);
    };
    auto f = load("Level", 7, "2");
    ASSERT_NE(dynamic_cast<TFixture*>(f.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TFixture*>(f.get())->Level, llWarn);
    f = load("Days", 8, "17");
    ASSERT_NE(dynamic_cast<TFixture*>(f.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TFixture*>(f.get())->Days, 17u);  // dMon and dFri
    for (const char* bad : {"5", "200", "-1"})
        EXPECT_EQ(Message([&] { load("Level", 7, bad); }), std::string("Invalid property element: ") + bad);
    for (const char* bad : {"32", "513", "-1"})
        EXPECT_EQ(Message([&] { load("Days", 8, bad); }), std::string("Invalid property element: ") + bad);
}

// Properties and list items stored in another order than numbered are found by their numbers.
TEST(StoredFormsXml, NumberedItemsOutOfOrder)
{
    RegisterFixtureClasses();
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                              "<!--signature=\"TSerializableObject-signature\" version=\"3\" flags=\"\"-->\r\n"
                              "<!--" + PersistenceCommentUrl() + "-->\r\n"
                              "<object><ClassName>TFixtureChild</ClassName><PropCount>3</PropCount><Properties>"
                              "<2><PropName>Items</PropName><PropIndex>2</PropIndex><ValueType>8</ValueType>"
                              "<IsNil>False</IsNil><Count>3</Count><PropValue>"
                              "<2><Str>c</Str><Obj som=\"0\"/></2><0><Str>a</Str><Obj som=\"0\"/></0>"
                              "<1><Str>b</Str><Obj som=\"0\"/></1></PropValue></2>"
                              "<1><PropName>Number</PropName><PropIndex>1</PropIndex><ValueType>2</ValueType>"
                              "<PropValue>5</PropValue></1>"
                              "<0><PropName>Text</PropName><PropIndex>0</PropIndex><ValueType>1</ValueType>"
                              "<PropValue>first</PropValue></0></Properties></object>";
    MemoryStream s(bytes);
    auto obj = TSerializableObject::LoadFromStream(s);
    auto* child = dynamic_cast<TFixtureChild*>(obj.get());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Text, "first");
    EXPECT_EQ(child->Number, 5);
    const TSerializableObjectProperty* items = child->FindProp("Items");
    ASSERT_NE(items, nullptr) << "an unknown list is kept as a dynamic property";
    auto* list = dynamic_cast<TStringList*>(items->CurrentObjectValue());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Strings(0), "a");
    EXPECT_EQ(list->Strings(1), "b");
    EXPECT_EQ(list->Strings(2), "c");
}

}  // namespace
}  // namespace kelvara::test
