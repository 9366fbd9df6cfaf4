// Flat property XML: an object's properties as children of an element the caller owns.
#include "PersistenceFixtures.h"

#include "CommonUtils/logging/Logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvara::test {

// Overrides the flat XML hooks: values are stored reversed, unknown elements become properties.
class THookFixture : public TSerializableObject {
    KELVARA_CLASS(THookFixture, TSerializableObject)

public:
    std::string Code;

    // Reversing is its own inverse, so a value saved as "cba" loads as "abc" only if both hooks
    // run, each once. The reversal works byte by byte, so multi-byte characters would not be valid
    // UTF-8 in the document.
    std::string PersistValue(const TSerializableObjectProperty&, std::string value) override
    {
        return std::string(value.rbegin(), value.rend());
    }
    std::string UnPersistValue(const TSerializableObjectProperty&, std::string value) override
    {
        return std::string(value.rbegin(), value.rend());
    }
    bool LoadUnknownProperty(std::string_view name, XmlNode node, TSerializableValueType& type, PropertyValue& value,
                             std::unique_ptr<TObject>&, TPropertySerializationFlags&) override
    {
        // Returning false leaves the element skipped, as the test below checks with Ignored. For
        // Extra, both type and value are filled before returning true, because the loader builds
        // the new property from them.
        if (name != "Extra") return false;
        type = svtString;
        value = node.Text();
        return true;
    }

protected:
    THookFixture() = default;
};

// The string "Code" is also the element name in the saved document, so renaming it here breaks the
// lookups in the test.
KELVARA_DEFINE_CLASS(THookFixture, [](auto& c) { c.Property("Code", &THookFixture::Code); })

namespace {

TEST(FlatXmlHooks, ValuesPassThroughTheHooksAndUnknownElementsMayBeKept)
{
    auto f = New<THookFixture>();
    f->Code = "abc";
    XmlDocument doc;
    XmlNode root = doc.DocumentNode().AppendChild("settings");
    f->SaveToXML(root);
    EXPECT_EQ(root.Child("Code").Text(), "cba");
    // These two elements are added after the save, so their text is not reversed. Extra is
    // expected back as "kept", not "tpek": a value supplied by LoadUnknownProperty does not go
    // through UnPersistValue.
    root.AppendTextChild("Extra", "kept");
    root.AppendTextChild("Ignored", "x");

    auto back = New<THookFixture>();
    back->LoadFromXML(root);
    EXPECT_EQ(back->Code, "abc");
    EXPECT_EQ(back->GetPropertyValue("Extra"), PropertyValue("kept"));
    EXPECT_EQ(back->FindProp("Ignored"), nullptr);
}

class FlatXmlTest : public ::testing::Test {
protected:
    // The documents name classes in their classname attributes, and those names resolve only once
    // the classes are registered. This runs again before each test, so registration is repeated
    // within one program run.
    void SetUp() override { RegisterFixtureClasses(); }

    std::unique_ptr<TFlatFixture> Unmanaged()
    {
        // Management has to be switched off inside the call to New: a TFlatFixture made without
        // this already holds its lists when New returns. Recent and Rows are then created by hand,
        // and Nothing stays null, which the nil cases below depend on.
        auto f = New<TFlatFixture>([](TFlatFixture& o) { o.SetManageObjectProperties(false); });
        f->Recent = std::make_unique<TStringList>();
        f->Rows = std::make_unique<TObjectList>();
        return f;
    }
};

TEST_F(FlatXmlTest, LayoutOfListsNilAndEnumerations)
{
    auto f = Unmanaged();
    f->Level = llDebug;
    f->Recent->Add("a");
    // The empty string sits between two others so that losing it would shift "b" and change the
    // count.
    f->Recent->Add("");
    f->Recent->Add("b");
    auto row = New<TFixtureChild>();
    row->Number = 3;
    f->Rows->Add(std::move(row));
    // A null entry keeps its place in the list: it is written as an item marked IsNil and read
    // back as null at index 1.
    f->Rows->Add(nullptr);

    XmlDocument doc;
    XmlNode root = doc.DocumentNode().AppendChild("settings");
    f->SaveToXML(root);
    const std::string saved = doc.Save();
    EXPECT_NE(saved.find("<Level>llDebug</Level>"), std::string::npos);
    EXPECT_NE(saved.find("<item />"), std::string::npos) << "the empty string has no value child\n" << saved;
    EXPECT_NE(saved.find("<item classname=\"TFixtureChild\">"), std::string::npos);
    EXPECT_NE(saved.find("<item IsNil=\"True\" />"), std::string::npos);
    EXPECT_NE(saved.find("<Nothing IsNil=\"True\" />"), std::string::npos);

    // Both lists start with one entry to show how differently they load. Recent ends with 1 + 3 =
    // 4 strings, so the saved empty string at index 1 lands at index 2. Rows drops its old child
    // and ends with the 2 saved items.
    auto back = Unmanaged();
    back->Recent->Add("kept");
    back->Rows->Add(New<TFixtureChild>());
    XmlDocument in;
    in.Load(saved);
    back->LoadFromXML(in.Root());
    EXPECT_EQ(back->Level, llDebug);
    ASSERT_EQ(back->Recent->Count(), 4) << "string lists are appended to";
    EXPECT_EQ(back->Recent->Strings(0), "kept");
    EXPECT_EQ(back->Recent->Strings(2), "");
    ASSERT_EQ(back->Rows->Count(), 2) << "object lists are replaced";
    EXPECT_EQ(dynamic_cast<TFixtureChild*>(back->Rows->Items(0))->Number, 3);
    EXPECT_EQ(back->Rows->Items(1), nullptr);
    EXPECT_EQ(back->Nothing, nullptr);
}

TEST_F(FlatXmlTest, UnknownElementsAreSkippedAndBadValuesNamed)
{
    auto f = New<TFlatFixture>();
    XmlDocument doc;
    doc.Load("<settings><Unknown>1</Unknown><Level>llWarn</Level></settings>");
    // Unknown comes before Level, so the check on Level also shows that loading goes on after a
    // skipped element.
    f->LoadFromXML(doc.Root());
    EXPECT_EQ(f->Level, llWarn);

    XmlDocument bad;
    bad.Load("<settings><Other/><Level>llLoud</Level></settings>");
    try {
        f->LoadFromXML(bad.Root());
        // By default FAIL records the failure and returns from the test without throwing, so the
        // catch block below cannot swallow it.
        FAIL();
    } catch (const std::exception& e) {
        // The text must match exactly: it names the property and quotes the rejected value. The
        // unknown Other element before it causes no error of its own.
        EXPECT_STREQ(e.what(), "Cannot set property value for: Level (1): Invalid property element: llLoud");
    }

    // An object property that holds nothing needs IsNil in the document.
    auto unmanaged = Unmanaged();
    XmlDocument nonNil;
    nonNil.Load("<settings><Nothing classname=\"TFixtureChild\"><Number>1</Number></Nothing></settings>");
    EXPECT_THROW(unmanaged->LoadFromXML(nonNil.Root()), Exception);
}

// The list readers report each item (the clearing of an object list at every level) and the writer
// each value, following the calling thread's own level.
TEST_F(FlatXmlTest, ReadersAndWriterLogAtTheCallingThreadsLevel)
{
    auto f = Unmanaged();
    f->Rows->Add(New<TFixtureChild>());
    // Recent is emptied to agree with IsNil in the document, while Rows keeps one object so that
    // the clearing message has a count of 1 to report.
    f->Recent = nullptr;
    XmlDocument doc;
    doc.Load("<settings><Recent IsNil=\"True\"/><Rows><item IsNil=\"True\"/></Rows></settings>");
    auto g = Unmanaged();
    XmlDocument strings;
    strings.Load("<settings><Recent><item><value>ab</value></item><item/></Recent></settings>");

    const std::filesystem::path log = TLogger::GetLogger()->LogFile();
    // Remembering the size just before the loads lets LogLinesSince ignore everything that earlier
    // tests wrote to the shared log.
    const auto before = std::filesystem::file_size(log);
    // The Debug level covers just the two loads and is cleared straight after, so that what
    // follows does not inherit it.
    TLogger::SetThreadLogLevel(TLogLevel::llDebug, false);
    f->LoadFromXML(doc.Root());
    g->LoadFromXML(strings.Root());
    TLogger::ClearThreadLogLevel();
    using ::testing::Contains;
    const auto lines = LogLinesSince(log, before);
    // Contains ignores order and position. LogLinesSince puts one space after the level, so the
    // remaining spaces are the message's own indentation and are part of the match.
    EXPECT_THAT(lines, Contains("Debug     TStrings is nil. XML IsNil = True"));
    EXPECT_THAT(lines, Contains("None       clearing pre-existing 1 objects from the list"));
    EXPECT_THAT(lines, Contains("Debug     [00] item = item ? xml IsNil = True"));
    EXPECT_THAT(lines, Contains("Debug     [00] item = item ? True"));
    EXPECT_THAT(lines, Contains("Debug       value (length = 2) = ab hasObject? False"));
    // This comes from the bare item in the second document: without a value child it reads as a
    // string of length 0, and it still counts towards the 2 strings in Recent.
    EXPECT_THAT(lines, Contains("Debug       value (length = 0) =  hasObject? False"));
    EXPECT_EQ(f->Rows->Count(), 1);
    EXPECT_EQ(g->Recent->Count(), 2);

    // Saving: three lines per value, each an entry of its own.
    const auto beforeSave = std::filesystem::file_size(log);
    XmlDocument out;
    TLogger::SetThreadLogLevel(TLogLevel::llDebug, false);
    g->SaveToXML(out.DocumentNode().AppendChild("settings"));
    TLogger::ClearThreadLogLevel();
    const auto saved = LogLinesSince(log, beforeSave);
    const std::vector<std::string> expected = {"Debug Saving property Level (persisted as Level) to xml as: llNone",
                                               "Debug   overriden value is: llNone", "Debug   target XML node is settings",
                                               "Debug   target XML element type is element"};
    // Unlike the Contains checks above, std::search needs the expected entries next to each other
    // and in this order. Other lines may come before or after the run.
    EXPECT_TRUE(std::search(saved.begin(), saved.end(), expected.begin(), expected.end()) != saved.end())
        << ::testing::PrintToString(saved);
}

// Each element is named by its property: a name that cannot be an element name is refused when
// saving (the document would not load, or would load another property); those that can are
// written and read back under their own name, in a nested object too.
TEST_F(FlatXmlTest, PropertyNamesThatCannotBeElementNamesAreRefusedAtSave)
{
    for (const char* name : {"my prop", "a<b", "x&y", "-x", "Q\"", "", "a/"}) {
        auto f = New<TFlatFixture>();
        f->AddProperty(name, svtString, "v");
        auto nested = New<TFlatFixture>();
        // The list takes ownership of f, so from here it is reached through Rows. Saving it
        // directly and then through its holder must give the same message, which shows that the
        // name check also runs for list items.
        nested->Rows->Add(std::move(f));
        for (TSerializableObject* saved : {static_cast<TSerializableObject*>(nested->Rows->Items(0)),
                                           static_cast<TSerializableObject*>(nested.get())}) {
            XmlDocument doc;
            EXPECT_EQ(Message([&] { saved->SaveToXML(doc.DocumentNode().AppendChild("settings")); }),
                      "Property \"" + std::string(name) + "\" of TFlatFixture cannot be saved: its name cannot be an "
                      "XML element name");
        }
    }
    // The accepted names include "1st" and "a+b", which the XML standard does not allow but
    // XmlDocument reads back unchanged.
    for (const char* name : {"Grüße", "a-b", "x.y", "_x", "1st", "a+b"}) {
        auto f = New<TFlatFixture>();
        f->AddProperty(name, svtString, "v");
        XmlDocument doc;
        f->SaveToXML(doc.DocumentNode().AppendChild("settings"));
        XmlDocument back;
        back.Load(doc.Save());
        // A property added at run time is written after the declared ones, so it is the last
        // child.
        EXPECT_EQ(back.Root().LastChild().Name(), name);
        EXPECT_EQ(back.Root().LastChild().Text(), "v");
    }
}

TEST_F(FlatXmlTest, CreateNewMakesRegisteredOrAnonymousObjects)
{
    XmlDocument doc;
    doc.Load("<r><a classname=\"TFixtureChild\"><Number>4</Number></a><b classname=\"TNope\"><X>y</X></b></r>");
    auto a = TSerializableObject::CreateNew(doc.Root().Child("a"));
    EXPECT_EQ(dynamic_cast<TFixtureChild*>(a.get())->Number, 4);
    // No class is registered as TNope, so CreateNew falls back to a TSerializableObject that
    // reports the document's class name as its own.
    auto b = TSerializableObject::CreateNew(doc.Root().Child("b"));
    EXPECT_EQ(dynamic_cast<TSerializableObject*>(b.get())->ActualClassName(), "TNope");
}

}  // namespace
}  // namespace kelvara::test
