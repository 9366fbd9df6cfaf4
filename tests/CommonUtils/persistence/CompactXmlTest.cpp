// The compact XML layout with and without the validation tree, and the attribute layout: what the
// documents look like, that they read back equal, what the writer refuses, and damaged documents.
#include "CommonUtils/persistence/XmlDocument.h"
#include "PersistenceFixtures.h"
#include "PersistenceRoundTrip.h"
#include "platform/Exception.h"
#include "support/ChildProcess.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kelvara::test {
namespace {

const TSerializationFlags kCompact{sfCompact};
const TSerializationFlags kValidated{sfCompact, sfCompactValidation};

std::string Save(TSerializableObject& o, TSerializationFlags flags, int version = 0)
{
    MemoryStream s;
    o.SaveToStream(s, smXML, flags, version);
    return s.TakeBytes();
}

std::string Replaced(std::string text, std::string_view from, std::string_view to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class CompactXmlTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterFixtureClasses(); }

    static std::unique_ptr<TFixture> Filled()
    {
        auto f = New<TFixture>();
        FillFixture(*f);  // a nested object, strings with and without objects, a nil list entry
        return f;
    }

    // Loads as the class the document names (a version-2 root "object" names none: then as cls);
    // must load back equal and pass the oracle.
    static std::unique_ptr<TSerializableObject> ExpectRoundTrip(
        TSerializableObject& o, const std::string& saved, const TClassInfo& cls = TSerializableObject::StaticClass())
    {
        std::unique_ptr<TSerializableObject> back;
        MemoryStream s(saved);
        EXPECT_NO_THROW(back = TSerializableObject::LoadFromStream(s, cls)) << saved;
        if (!back) return nullptr;
        EXPECT_EQ(ObjectDifference(o, *back), "");
        EXPECT_TRUE(o.Equals(back.get()));
        EXPECT_TRUE(back->Equals(&o));
        EXPECT_EQ(RoundTripDifference(*back, LoadInto::NamedClass), "");
        return back;
    }
};

TEST_F(CompactXmlTest, LayoutWithAndWithoutTheValidationTree)
{
    auto f = Filled();
    XmlDocument plain;
    plain.Load(Save(*f, kCompact));
    const XmlNode root = plain.Root();
    EXPECT_EQ(root.Name(), "TFixture");
    EXPECT_EQ(root.ChildCount(), f->AllPropertyCount());
    EXPECT_FALSE(root.Child("SerializationInfo"));
    EXPECT_EQ(root.Child("Int").Text(), "-2147483648");
    EXPECT_EQ(root.Child("Child").Child("Text").Text(), "ends in marker_O");
    EXPECT_FALSE(root.Child("Child").HasAttribute("som"));
    // List entries name their class; the nil entry is an empty "Obj".
    const XmlNode items = root.Child("Items");
    ASSERT_EQ(items.ChildCount(), 3);
    EXPECT_EQ(items.FirstChild().FirstChild().Name(), "ClassName");
    EXPECT_EQ(items.FirstChild().FirstChild().Text(), "TFixtureChild");
    EXPECT_EQ(items.FirstChild().NextSibling().ChildCount(), 0);
    const XmlNode lines = root.Child("Lines");
    EXPECT_EQ(lines.Child("2").Child("Str").Text(), "with object");
    EXPECT_EQ(lines.Child("2").Child("Obj").Child("ClassName").Text(), "TFixtureChild");

    const std::string treeText = Save(*f, kValidated);
    XmlDocument tree;
    tree.Load(treeText);
    const XmlNode info = tree.Root().LastChild();
    ASSERT_TRUE(info.NameIs("SerializationInfo"));
    EXPECT_NE(treeText.find("<!--Do NOT edit beyond this line!-->\n  <SerializationInfo>"), std::string::npos);
    const XmlNode twin = info.FirstChild();
    EXPECT_EQ(twin.Name(), "TFixture");
    EXPECT_EQ(twin.Attribute("serInfo"), "ClassName:TFixture;PropCount:14");
    EXPECT_EQ(twin.Child("Child").Attribute("serInfo"),
              "ClassName:TFixtureChild;PropCount:2;PropName:Child;PropIndex:10;ValueType:7");
    EXPECT_EQ(twin.Child("Child").Attribute("som"), "1");
    EXPECT_EQ(twin.Child("Items").Attribute("serInfo"), "Count:3;PropName:Items;PropIndex:12;ValueType:9");
    EXPECT_EQ(twin.Child("Items").FirstChild().NextSibling().Attribute("som"), "0");
    // With the tree the entries carry no "ClassName" of their own.
    EXPECT_FALSE(tree.Root().Child("Items").FirstChild().Child("ClassName"));
    EXPECT_EQ(twin.Child("Str").Attribute("serInfo"), "PropName:Str;PropIndex:0;ValueType:1");
}

TEST_F(CompactXmlTest, AnObjectWithoutPropertiesStillEndsWithTheTree)
{
    auto empty = New<TNoProperties>();
    const std::string saved = Save(*empty, kValidated);
    EXPECT_NE(saved.find("<!--Do NOT edit beyond this line!-->\n  <SerializationInfo>"), std::string::npos);
    ExpectRoundTrip(*empty, saved);
}

// Nil objects and lists read back as nil into an object whose class leaves its objects to others;
// one whose class creates and owns them refuses the document by the property's name.
TEST_F(CompactXmlTest, NilObjectsAndListsReadBackAsNil)
{
    auto f = Filled();
    f->Child.reset();
    f->Lines.reset();
    f->Items->Clear();
    const auto loadUnmanaged = [](const std::string& bytes) {
        auto back = New<TFixture>([](TFixture& o) { o.SetManageObjectProperties(false); });
        MemoryStream s(bytes);
        back->LoadObjectFromStream(s);
        return back;
    };
    for (const auto flags : {kCompact, kValidated}) {
        const std::string saved = Save(*f, flags);
        XmlDocument doc;
        doc.Load(saved);
        EXPECT_EQ(doc.Root().Child("Child").Attribute("IsNil"), "-1");
        EXPECT_EQ(doc.Root().Child("Child").ChildCount(), 0);
        if (flags == kValidated) {
            EXPECT_FALSE(doc.Root().LastChild().FirstChild().Child("Child").HasAttribute("som"));
        }
        auto back = loadUnmanaged(saved);
        EXPECT_EQ(back->Child, nullptr);
        EXPECT_EQ(back->Lines, nullptr);
        EXPECT_EQ(back->Items->Count(), 0);
        EXPECT_EQ(ObjectDifference(*f, *back), "");
        EXPECT_EQ(Message([&] { LoadDocument(saved, LoadInto::NamedClass); }),
                  "Property Child of TFixture is stored as nil, but the class creates and owns one");
        // The reader also takes "True", the ordinary layout's text.
        EXPECT_EQ(loadUnmanaged(Replaced(saved, "IsNil=\"-1\"", "IsNil=\"True\""))->Child, nullptr);
    }
}

// Versions 2 and 3, with and without the tree, and dynamic properties where types are kept.
TEST_F(CompactXmlTest, RoundTripsInEveryVersionAndTree)
{
    struct Case {
        int version;
        TSerializationFlags flags;
    };
    for (const Case c : {Case{3, kCompact}, Case{3, kValidated}, Case{2, kValidated}}) {
        auto f = Filled();
        if (c.version == 2) {
            f->Lines->Clear();  // version 2 keeps no strings
            f->Lines->Add("");
            f->Lines->Add("", New<TFixtureChild>());
        }
        if (c.flags.Contains(sfCompactValidation)) {
            f->AddProperty("DynInt", svtInteger, -5);
            f->AddProperty("MyValueType", svtFloat, 2.5);  // a name that holds a pair name
            f->AddProperty("DynObj", svtSerializableObject, {}, TSerializableObject::CreateAnonymous("TGone"));
        }
        f->AddProperty("DynStr", svtString, "kept ✓");
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.flags.Bits());
        ExpectRoundTrip(*f, Save(*f, c.flags, c.version));
    }
}

// A property named like a property of the object before it, of another type: each element's twin
// is the one at its own place.
TEST_F(CompactXmlTest, SameNamesAtDifferentDepths)
{
    auto o = New<TSameNames>();
    o->Inner->Text = "inner";
    o->Inner->Number = 7;
    o->Number = "outer text";
    o->Text = 0.25;
    auto back = ExpectRoundTrip(*o, Save(*o, kValidated));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<TSameNames&>(*back).Number, "outer text");
}

TEST_F(CompactXmlTest, RootIsNamedAfterTheClassInVersion3)
{
    auto f = Filled();
    XmlDocument v3, v2, ordinary;
    v3.Load(Save(*f, kValidated));
    f->Lines->Clear();
    v2.Load(Save(*f, kValidated, 2));
    ordinary.Load(Save(*f, {}));
    EXPECT_EQ(v3.Root().Name(), "TFixture");
    EXPECT_EQ(v2.Root().Name(), "object");
    EXPECT_EQ(ordinary.Root().Name(), "object");
    // A class with an element name of its own keeps it.
    auto flat = New<TFlatFixture>();
    XmlDocument named;
    const std::string saved = Save(*flat, kCompact);
    named.Load(saved);
    EXPECT_EQ(named.Root().Name(), "settings");
    auto into = New<TFlatFixture>();
    MemoryStream s(saved);
    EXPECT_NO_THROW(into->LoadObjectFromStream(s));
    EXPECT_TRUE(into->Equals(flat.get()));
}

TEST_F(CompactXmlTest, AttributeLayout)
{
    struct Case {
        const char* name;
        std::function<void(TAttrFixture&)> set;
        const char* content;  // the root's attributes after Level and its first child's name
    };
    const Case cases[] = {
        {"element content",
         [](TAttrFixture& a) {
             auto c = New<TFixtureChild>();
             c->Text = "inside";
             c->Number = 3;
             a.Child = std::move(c);
         },
         "complexValue=TFixtureChild Ratio first=Text"},
        {"attributes of the same element",
         [](TAttrFixture& a) {
             auto c = New<TAttrChild>();
             c->Caption = "cap <&>";
             c->Width = 640;
             a.Child = std::move(c);
         },
         "complexValue=TAttrChild Caption Width Ratio first="},
        {"nil", [](TAttrFixture& a) { a.Child.reset(); }, "IsNil=-1 Ratio first="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = New<TAttrFixture>();
        a->Name = "n\"a'me";
        a->Count = -3;
        a->Level = llWarn;
        a->Ratio = 0.5;
        c.set(*a);
        for (const int version : {3, 2}) {
            const std::string saved = Save(*a, kCompact, version);
            XmlDocument doc;
            doc.Load(saved);
            std::string seen;
            XmlAttribute at = doc.Root().FirstAttribute();
            EXPECT_EQ(at.Name() + "=" + at.Value(), "Name=n\"a'me");
            at = at.Next().Next().Next();
            for (; at; at = at.Next())
                seen += at.Name() + (at.Name() == "complexValue" || at.Name() == "IsNil" ? "=" + at.Value() : "") + " ";
            seen += "first=" + doc.Root().FirstChild().Name();
            EXPECT_EQ(seen, c.content);
            ExpectRoundTrip(*a, saved, a->ClassType());
        }
    }
    // Dynamic text properties are attributes too, read back as text, where no complex property's
    // object shares the element.
    auto a = New<TAttrFixture>();
    a->Name = "named";
    a->Child.reset();
    a->AddProperty("Extra", svtString, "x <&> \"y\"");
    a->AddProperty("Second", svtString, "");
    for (const int version : {3, 2}) {
        const std::string saved = Save(*a, kCompact, version);
        XmlDocument doc;
        doc.Load(saved);
        EXPECT_EQ(doc.Root().Attribute("Extra"), "x <&> \"y\"");
        EXPECT_TRUE(doc.Root().HasAttribute("Second"));
        auto back = ExpectRoundTrip(*a, saved, a->ClassType());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->FindProp("Extra")->ValueType, svtString);
    }

    // As a list entry the element names its class first.
    auto f = Filled();
    auto entry = New<TAttrFixture>();
    entry->Name = "entry";
    f->Items->Add(std::move(entry));
    ExpectRoundTrip(*f, Save(*f, kCompact));
}

TEST_F(CompactXmlTest, SwitchingTheAttributeLayoutOn)
{
    auto f = New<TFixture>();
    EXPECT_EQ(Message([&] { f->SetStorePropertiesAsAttributes(true); }),
              "Not supported: Property Lines is not a simple type and there is already another complex type which "
              "will be used as default (Child), so this one cannot be serialized as attribute.");
    EXPECT_FALSE(f->StorePropertiesAsAttributes());
    auto old = New<TOldFixture>();
    EXPECT_THROW(old->SetStorePropertiesAsAttributes(true), EAssertionFailed);
    auto a = New<TAttrFixture>();
    EXPECT_EQ(a->ComplexPropertyAsAttribute(), a->FindProp("Child"));
    a->SetStorePropertiesAsAttributes(false);
    EXPECT_EQ(a->ComplexPropertyAsAttribute(), nullptr);
}

// What the reader could not read back is refused with an assertion, and nothing is written.
TEST_F(CompactXmlTest, WriterRefusesWhatCannotBeReadBack)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TSerializableObject>()> make;
        TSerializationFlags flags;
        int version;
        const char* reason;
    };
    // An object of the attribute layout with a dynamic text property of that name.
    const auto withDynamic = [](const char* name) -> std::function<std::unique_ptr<TSerializableObject>()> {
        return [name] {
            auto a = New<TAttrFixture>();
            a->AddProperty(name, svtString, "x");
            return a;
        };
    };
    const Case cases[] = {
        {"dynamic value type without the tree",
         [] {
             auto f = New<TFixture>();
             f->AddProperty("DynInt", svtInteger, 1);
             return f;
         },
         kCompact, 0, "Cannot be read back from a compact document: without the validation tree dynamic property DynInt "
                      "of type svtInteger reads back as a string"},
        {"strings in version 2", [] { return Filled(); }, kValidated, 2, "This scenario needs verifying"},
        {"list entries in version 2 without the tree",
         [] {
             auto f = New<TFixture>();
             f->Items->Add(New<TFixtureChild>());
             return f;
         },
         kCompact, 2, "Cannot be read back from a compact document: the class of a list entry in version 2 without the "
                      "validation tree"},
        {"plain object in version 3",
         [] { return TSerializableObject::CreateAnonymous("TGone"); }, kCompact, 0,
         "A plain persistent object has no class name for a compact root"},
        {"attributes with the tree", [] { return New<TAttrFixture>(); }, kValidated, 0,
         "Cannot be read back from a compact document: the validation tree has no place for properties stored as "
         "attributes"},
        {"attributes in the ordinary layout", [] { return New<TAttrFixture>(); }, {}, 0,
         "Cannot be read back from an ordinary document: properties of TAttrFixture stored as attributes"},
        {"som",
         withDynamic("som"),
         kCompact, 0,
         "Cannot have \"som\" as a property on this object when using StorePropertiesAsAttributes because \"som\" is a "
         "reserved name."},
        {"IsNil",
         withDynamic("IsNil"),
         kCompact, 0,
         "Cannot have \"IsNil\" as a property on this object when using StorePropertiesAsAttributes because \"IsNil\" "
         "is a reserved name."},
        {"complexValue",
         withDynamic("complexValue"),
         kCompact, 0,
         "Cannot have complexValue as GetDefaultObjectStoredAsPropertyName because it is used by an existing property."},
        {"CDATA",
         [] {
             auto a = New<TAttrFixture>();
             a->FindProp("Name")->SetFlags({psfCDATA});
             return a;
         },
         kCompact, 0, "TODO: this scenario needs testing and probably some more code logic to support it."},
        {"a list as the complex property",
         [] {
             auto o = TSerializableObject::CreateAnonymous("TListHolder", TVersionedSerializableObject::StaticClass());
             static_cast<TVersionedSerializableObject&>(*o).OverrideVersion = 2;
             o->AddProperty("Names", svtStringList, {}, std::make_unique<TStringList>());
             o->SetStorePropertiesAsAttributes(true);
             return o;
         },
         kCompact, 2, "not implemented yet"},
        {"a dynamic property of another type than text in the attribute layout",
         [] {
             auto a = New<TAttrFixture>();
             a->AddProperty("Extra", svtInteger, 1);
             return a;
         },
         kCompact, 0,
         "Cannot be read back from a compact document: dynamic property Extra of type svtInteger stored as an "
         "attribute reads back as a string"},
        {"a dynamic text property beside a complex property's object",
         [] {
             auto a = New<TAttrFixture>();
             a->Child = New<TFixtureChild>();
             a->AddProperty("Extra", svtString, "x");
             return a;
         },
         kCompact, 0,
         "Cannot be read back from a compact document: dynamic property Extra stored as an attribute beside a "
         "complex property's object"},
        {"a dynamic text property of the complex property's object",
         [] {
             auto a = New<TAttrFixture>();
             auto inner = New<TAttrChild>();
             inner->AddProperty("Extra", svtString, "x");
             a->Child = std::move(inner);
             return a;
         },
         kCompact, 0,
         "Cannot be read back from a compact document: dynamic property Extra stored as an attribute beside a "
         "complex property's object"},
        {"two complex properties in one element",
         [] {
             auto a = New<TAttrFixture>();
             auto inner = New<TAttrFixture>();
             a->Child = std::move(inner);
             return a;
         },
         kCompact, 0,
         "Cannot be read back from a compact document: the complex property of TAttrFixture inside that of "
         "TAttrFixture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = c.make();
        MemoryStream s("kept");
        s.SetPosition(4);
        try {
            o->SaveToStream(s, smXML, c.flags, c.version);
            ADD_FAILURE() << "no assertion";
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Reason(), c.reason);
        }
        EXPECT_EQ(s.Bytes(), "kept");
    }
}

// Damaged documents: an error naming the file and the reason; a new object is not kept.
TEST_F(CompactXmlTest, DamagedValidationTree)
{
    auto f = Filled();
    const std::string saved = Save(*f, kValidated);
    const auto treeStart = saved.find("<!--Do NOT edit");
    const auto rootEnd = saved.rfind("</TFixture>");
    const auto bodyStart = saved.find("<TFixture>") + 10;
    const auto twinLine = [&](std::string_view name) {
        const auto at = saved.find("<" + std::string(name) + " serInfo=", treeStart);
        return saved.substr(at, saved.find('>', at) + 1 - at);
    };
    struct Case {
        const char* name;
        std::string document;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", saved.substr(0, treeStart) + saved.substr(rootEnd), "Cannot find SerializationInfo in /TFixture"},
        {"not the last child",
         saved.substr(0, bodyStart) + saved.substr(treeStart, rootEnd - treeStart) +
             saved.substr(bodyStart, treeStart - bodyStart) + saved.substr(rootEnd),
         "Cannot find SerializationInfo in /TFixture"},
        {"cut short", Replaced(saved, "<Secret serInfo=\"PropName:Secret;PropIndex:13;ValueType:1\" />", ""),
         "Cannot find Secret in /TFixture/SerializationInfo/TFixture"},
        {"reordered", Replaced(Replaced(saved, twinLine("Int"), "@"), twinLine("UInt"), twinLine("Int")).replace(
                          saved.find(twinLine("Int")), 1, twinLine("UInt")),
         "Cannot find Int in /TFixture/SerializationInfo/TFixture"},
        {"an unknown property", Replaced(saved, "<Word>", "<Nope>").replace(saved.find("</Word>"), 7, "</Nope>"),
         "Cannot find Nope in /TFixture/SerializationInfo/TFixture"},
        {"a pair missing", Replaced(saved, "ClassName:TFixture;PropCount:14", "ClassName:TFixture"),
         "Invalid serInfo. Cannot find data name \"PropCount\" in serInfo \"ClassName:TFixture\""},
        {"a tree the flags do not name", Replaced(saved, "flags=\"Compact,CompactValidation\"", "flags=\"Compact\""),
         "A validation tree in a document whose flags do not name it"},
    };
    TempRoot root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = root.writeFile("damaged.xml", c.document);
        auto target = New<TFixture>();
        const std::string message = Message([&] { target->LoadFromFile(path.string()); });
        EXPECT_EQ(message, std::string(c.reason) + " in file " + path.string());
        MemoryStream s(c.document);
        std::unique_ptr<TSerializableObject> loaded;
        EXPECT_ANY_THROW(loaded = TSerializableObject::LoadFromStream(s));
        EXPECT_EQ(loaded, nullptr);
    }
}

// A document in the ordinary layout whose header says it is compact: the compact reader would take
// its bookkeeping for unknown properties and load none of its values, which a save would then
// write over the file. It is refused naming the file, which stays as it is.
TEST_F(CompactXmlTest, AnOrdinaryDocumentFlaggedCompactIsRefused)
{
    TempRoot root;
    for (const int version : {2, 3}) {
        SCOPED_TRACE(version);
        auto f = Filled();
        const std::string document = Replaced(Save(*f, {}, version), "flags=\"\"", "flags=\"Compact\"");
        const auto path = root.writeFile("ordinary.xml", document);
        auto target = New<TFixture>();
        target->Int = 7;
        EXPECT_EQ(Message([&] { target->LoadFromFile(path.string()); }),
                  "The document's header says it is compact (flags \"Compact\"), but it is in the ordinary layout in file " +
                      path.string());
        EXPECT_EQ(target->Int, 7);
        EXPECT_EQ(ReadFile(path), document);
        MemoryStream s(document);
        EXPECT_THROW(TSerializableObject::LoadFromStream(s), EPersistenceError);
    }
}

// An independent parser sees the twin tree in the shape of the data tree, and the documents are
// well-formed XML (those without string lists: their numbered items are no XML 1.0 names).
TEST_F(CompactXmlTest, OtherParsersAgree)
{
    TempRoot root;
    auto f = Filled();
    auto v2 = Filled();
    v2->Lines->Clear();
    v2->Lines->Add("", New<TFixtureChild>());
    auto same = New<TSameNames>();
    auto a = New<TAttrFixture>();
    a->Child = New<TAttrChild>();
    const std::vector<std::filesystem::path> trees = {root.writeFile("fixture.xml", Save(*f, kValidated)),
                                                      root.writeFile("fixture_v2.xml", Save(*v2, kValidated, 2)),
                                                      root.writeFile("same.xml", Save(*same, kValidated))};
    std::vector<std::string> shape = {KELVARA_PYTHON3, KELVARA_TWIN_SHAPE_SCRIPT};
    for (const auto& p : trees) shape.push_back(p.string());
    ChildProcess python(shape);
    ASSERT_TRUE(python.started());
    EXPECT_EQ(python.wait(), 0);

    f->Lines.reset();
    std::vector<std::string> lint = {"xmllint", "--noout"};
    for (const auto& [name, text] : {std::pair{"plain.xml", Save(*f, kCompact)}, std::pair{"tree.xml", Save(*f, kValidated)},
                                     std::pair{"same.xml", Save(*same, kValidated)},
                                     std::pair{"attributes.xml", Save(*a, kCompact)}})
        lint.push_back(root.writeFile(name, text).string());
    ChildProcess xmllint(lint);
    ASSERT_TRUE(xmllint.started());
    EXPECT_EQ(xmllint.wait(), 0);
}

}  // namespace
}  // namespace kelvara::test
