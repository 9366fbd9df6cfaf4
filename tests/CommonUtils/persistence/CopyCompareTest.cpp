// Cloning, copying and comparing persistent objects deeply, with the debug lines that tell where
// two objects differ.
#include "CommonUtils/logging/Logger.h"
#include "PersistenceFixtures.h"
#include "platform/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kelvara::test {
namespace {

// Fixture for comparing persistent objects. The classes are registered before each test, since the
// tests make objects through New and the class registry. A test usually builds a filled object,
// derives or builds a second one, alters one side and asks Equals; DebugLinesOf then shows what
// Equals or CopyFrom reported on the way.
class CopyCompareTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterFixtureClasses(); }

    // Two calls give equal but separate objects. The tests build on that: a second call serves as
    // the untouched original to check a source against, and EqualsTable makes both of its sides
    // this way.
    static std::unique_ptr<TFixture> Filled()
    {
        auto f = New<TFixture>();
        FillFixture(*f);
        return f;
    }

    // The lines that f writes at debug level (the logger's own notes left out).
    static std::vector<std::string> DebugLinesOf(const std::function<void()>& f)
    {
        const std::filesystem::path log = TLogger::GetLogger()->LogFile();
        // The log is shared with whatever was written earlier, so its size is taken first and only
        // the part added after it is read back. A log that does not exist yet counts as size 0.
        const auto before = std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0;
        // The level is raised for this thread alone and cleared right after f, so that lines of
        // later code do not depend on this call.
        TLogger::SetThreadLogLevel(TLogLevel::llDebug, false);
        f();
        TLogger::ClearThreadLogLevel();
        std::vector<std::string> lines = LogLinesSince(log, before);
        // The logger's own notes start with "None ". They have to go because EqualsTable expects a
        // completely empty result when two objects cannot be compared at all.
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("None "); });
        return lines;
    }
};

// Turns the base pointer that Clone returns into one of the concrete class. The cast is made while
// obj still owns the object; release then gives up that ownership without freeing, and the new
// unique_ptr takes it over, so the object has one owner at the end.
std::unique_ptr<TFixture> AsFixture(std::unique_ptr<TSerializableObject> obj)
{
    auto* f = dynamic_cast<TFixture*>(obj.get());
    EXPECT_NE(f, nullptr);
    obj.release();
    return std::unique_ptr<TFixture>(f);
}

// Null when the list entry holds nothing or an object of another class. The result points to
// const, which is why the changes below cast that away before they alter a list's object.
auto* ChildOf(const TObject* obj) { return dynamic_cast<const TFixtureChild*>(obj); }

TEST_F(CopyCompareTest, CloneIsDeepEqualAndIndependent)
{
    auto f = Filled();
    auto c = AsFixture(f->Clone());
    ExpectSameFixture(*f, *c);
    // Equals is asked from both sides, since a comparison that walks just its own properties could
    // miss something the other side has in addition.
    EXPECT_TRUE(f->Equals(c.get()));
    EXPECT_TRUE(c->Equals(f.get()));
    // Every object is the clone's own: the nested one, the one a string list entry carries, the
    // object list's items; the empty entry stays empty.
    EXPECT_NE(c->Child.get(), f->Child.get());
    EXPECT_NE(c->Lines.get(), f->Lines.get());
    // A null here would also be different from the source's object and let the next check pass for
    // the wrong reason, so presence is asserted first.
    ASSERT_NE(c->Lines->Objects(2), nullptr);
    EXPECT_NE(c->Lines->Objects(2), f->Lines->Objects(2));
    EXPECT_EQ(c->Lines->Objects(0), nullptr);
    EXPECT_NE(c->Items->Items(0), f->Items->Items(0));
    EXPECT_EQ(c->Items->Items(1), nullptr);

    // A later change to any part of the clone is not seen in the source, and Equals sees it.
    const std::function<void(TFixture&)> changes[] = {
        [](TFixture& x) { x.Child->Number = 99; },
        [](TFixture& x) { const_cast<TFixtureChild*>(ChildOf(x.Lines->Objects(2)))->Text = "changed"; },
        [](TFixture& x) { x.Lines->SetString(0, "changed"); },
        [](TFixture& x) { const_cast<TFixtureChild*>(ChildOf(x.Items->Items(2)))->Number = 5; },
        [](TFixture& x) { x.Items->Add(nullptr); },
        [](TFixture& x) { x.SetSecret("other"); },
    };
    // Each change is made to a fresh clone, so the differences do not add up: one change alone has
    // to make Equals false, in both directions.
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        auto changed = AsFixture(f->Clone());
        changes[i](*changed);
        EXPECT_FALSE(f->Equals(changed.get())) << i;
        EXPECT_FALSE(changed->Equals(f.get())) << i;
    }
    // After all the changes the source is held against a newly filled fixture. Any part that a
    // clone still shared with f would show up here as a changed value.
    ExpectSameFixture(*Filled(), *f);
}

// Clone yields the class's own entries; only an anonymous object (all its data dynamic) keeps its
// dynamic entries, with its actual class name and version.
TEST_F(CopyCompareTest, CloneOfAnAnonymousObjectKeepsItsDynamicEntries)
{
    auto gone = TSerializableObject::CreateAnonymous("TGone", TVersionedSerializableObject::StaticClass());
    static_cast<TVersionedSerializableObject&>(*gone).OverrideVersion = 2;
    gone->AddProperty("Text", svtString, "kept");
    gone->AddProperty("Pin", svtString, "1234", nullptr, {psfObscured});
    gone->AddProperty("Number", svtInteger, 7);
    auto inner = TSerializableObject::CreateAnonymous("TInner");
    inner->AddProperty("Deep", svtFloat, 2.5);
    // The plain pointer is kept because inner is empty once it has been moved into the property;
    // it is needed later to tell the clone's nested object from the source's.
    TSerializableObject* innerSource = inner.get();
    gone->AddProperty("Inner", svtSerializableObject, {}, std::move(inner));
    auto list = std::make_unique<TObjectList>();
    list->Add(Filled());
    list->Add(nullptr);
    gone->AddProperty("List", svtObjectList, {}, std::move(list));

    auto c = gone->Clone();
    // An anonymous object has two names: ClassName is the C++ class that carries it,
    // ActualClassName the name it was created under. The clone has to keep both.
    EXPECT_EQ(c->ClassName(), "TVersionedSerializableObject");
    EXPECT_EQ(c->ActualClassName(), "TGone");
    EXPECT_EQ(c->GetVersion(), 2);
    // Text, Pin, Number, Inner and List make five, so the carrying class adds no entry of its own
    // and the version set above is not counted as one.
    ASSERT_EQ(c->AllPropertyCount(), 5);
    EXPECT_EQ(c->GetPropertyValue("Text"), PropertyValue("kept"));
    EXPECT_TRUE(c->FindProp("Pin")->Obscured());
    // A backslash in the name leads into a nested object: the property Inner is found first, then
    // Deep inside it.
    EXPECT_EQ(c->GetPropertyValue("Inner\\Deep"), PropertyValue(2.5));
    EXPECT_NE(c->FindProp("Inner")->ObjectValue, innerSource);
    EXPECT_TRUE(gone->Equals(c.get()));
    EXPECT_TRUE(c->Equals(gone.get()));

    // A registered class's clone has the declared entries only.
    auto f = Filled();
    f->AddProperty("Dyn", svtString, "x");
    auto plain = f->Clone();
    // The one entry fewer is Dyn, the dynamic one added above.
    EXPECT_EQ(plain->AllPropertyCount(), f->AllPropertyCount() - 1);
    EXPECT_EQ(plain->FindProp("Dyn"), nullptr);
}

// A target whose object property holds nothing gets a copy of the source's, which it owns (the
// sanitizer build would report a leak or a double free).
TEST_F(CopyCompareTest, CopyFromIntoAbsentObjectsGivesTheTargetItsOwnCopies)
{
    auto f = Filled();
    auto target = New<TFixture>();
    target->Child.reset();
    target->Lines.reset();
    target->Items.reset();
    // Extra is a dynamic entry on both sides, empty in the target and filled in the source. It
    // shows that a property whose object has no member behind it is copied the same way as Child,
    // Lines and Items.
    target->AddProperty("Extra", svtSerializableObject);
    f->AddProperty("Extra", svtSerializableObject, {}, New<TFixtureChild>());
    target->CopyFrom(f.get());
    ExpectSameFixture(*f, *target);
    EXPECT_NE(target->Child.get(), f->Child.get());
    EXPECT_NE(target->Lines->Objects(2), f->Lines->Objects(2));
    // Checked before the inequality, because a null target entry would differ from the source's
    // object as well.
    EXPECT_NE(target->FindProp("Extra")->ObjectValue, nullptr);
    EXPECT_NE(target->FindProp("Extra")->ObjectValue, f->FindProp("Extra")->ObjectValue);
    EXPECT_TRUE(target->Equals(f.get()));

    target->CopyFrom(nullptr);  // nothing happens
    EXPECT_TRUE(target->Equals(f.get()));
}

// A source that holds nothing in an object property: the copy holds nothing there either, and the
// object its constructor made is freed (the sanitizer build would report a leak).
TEST_F(CopyCompareTest, NilInTheSourceGivesNilInTheCopy)
{
    const struct {
        const char* property;
        std::function<void(TFixture&)> clear;
    } rows[] = {
        {"Child", [](TFixture& x) { x.Child.reset(); }},
        {"Lines", [](TFixture& x) { x.Lines.reset(); }},
        {"Items", [](TFixture& x) { x.Items.reset(); }},
    };
    // Each property is tried in two ways: through Clone, and through CopyFrom into an object that
    // already holds something there. Nil on both sides counts as equal.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        auto f = Filled();
        row.clear(*f);
        auto c = AsFixture(f->Clone());
        EXPECT_EQ(c->FindProp(row.property)->CurrentObjectValue(), nullptr);
        EXPECT_TRUE(c->Equals(f.get()));

        auto target = New<TFixture>();  // its constructor made the objects
        // Makes sure that there was an object to give up; otherwise the null after CopyFrom would
        // prove nothing.
        ASSERT_NE(target->FindProp(row.property)->CurrentObjectValue(), nullptr);
        target->CopyFrom(f.get());
        EXPECT_EQ(target->FindProp(row.property)->CurrentObjectValue(), nullptr);
        EXPECT_TRUE(target->Equals(f.get()));
    }
    // A dynamic entry that holds nothing in the source.
    auto f = Filled();
    f->AddProperty("Extra", svtSerializableObject);
    auto target = New<TFixture>();
    // Here the target's object was handed to a dynamic entry and not made by the constructor, and
    // CopyFrom still has to drop it.
    target->AddProperty("Extra", svtSerializableObject, {}, New<TFixtureChild>());
    target->CopyFrom(f.get());
    EXPECT_EQ(target->FindProp("Extra")->CurrentObjectValue(), nullptr);
}

TEST_F(CopyCompareTest, CopyFromFailures)
{
    auto f = Filled();
    // A list as copy target must be empty.
    auto target = New<TFixture>();
    // One entry is enough. CopyFrom does not clear the target's list or append to it; it raises.
    target->Lines->Add("already there");
    EXPECT_THROW(target->CopyFrom(f.get()), EAssertionFailed);
    // A list where the target holds a persistent object.
    auto other = TSerializableObject::CreateAnonymous("TOther");
    // The name matches the fixture's Child but the value is a string list. The fixture's other
    // properties are lacking in this source, which by itself is no error, as the end of this test
    // shows, so the assertion comes from Child.
    other->AddProperty("Child", svtStringList, {}, std::make_unique<TStringList>());
    EXPECT_THROW(New<TFixture>()->CopyFrom(other.get()), EAssertionFailed);
    // A property of no usable type.
    auto unknown = TSerializableObject::CreateAnonymous("TOther");
    unknown->AddProperty("Odd", svtUnknown);
    EXPECT_EQ(Message([&] { unknown->Clone(); }), "Not implemented: Odd");
    // The object is compared with itself and still raises, so Equals takes no shortcut for
    // identical pointers before it looks at the properties.
    EXPECT_EQ(Message([&] { unknown->Equals(unknown.get()); }), "Not implemented: Odd");

    // A property the source lacks is logged and left as it was.
    auto child = New<TFixtureChild>();
    child->Number = 3;
    // An anonymous source under the target's class name, with Text but without Number. CopyFrom
    // goes by the target's properties and looks each one up here by name.
    auto text = TSerializableObject::CreateAnonymous("TFixtureChild");
    text->AddProperty("Text", svtString, "from text");
    const auto lines = DebugLinesOf([&] { child->CopyFrom(text.get()); });
    EXPECT_EQ(child->Text, "from text");
    EXPECT_EQ(child->Number, 3);
    EXPECT_THAT(lines, ::testing::Contains("Error cloning property Number not found in class TFixtureChild"));
    // The line gives the old value and then the new one. Text was empty before, hence the two
    // spaces after "having value".
    EXPECT_THAT(lines, ::testing::Contains("Debug cloning property Text having value  with new value from text"));
}

// SameClass goes by the actual class name, so an anonymous object named TFixtureChild and a real
// one match in either order. AreComparable is wider: it also accepts an object stored under the
// name of a base class, again in either order. A null or a non-persistent object gives false for
// both.
TEST_F(CopyCompareTest, SameClassAndAreComparable)
{
    auto fixture = New<TFixture>();
    auto child = New<TFixtureChild>();
    auto standIn = TSerializableObject::CreateAnonymous("TFixtureChild");
    auto storedAsBase = TSerializableObject::CreateAnonymous("TSerializableObject");
    auto stranger = TSerializableObject::CreateAnonymous("TStranger");
    // A TObject that is not a persistent object, so it can be passed but must be turned down.
    TStringList list;
    struct Row {
        const char* name;
        const TObject* a;
        const TObject* b;
        bool same, comparable;
    } rows[] = {
        {"one class", fixture.get(), fixture.get(), true, true},
        {"other classes", fixture.get(), child.get(), false, false},
        {"stand-in for the class", standIn.get(), child.get(), true, true},
        {"class of the stand-in", child.get(), standIn.get(), true, true},
        {"stored under a base name", storedAsBase.get(), fixture.get(), false, true},
        {"against one stored under a base name", fixture.get(), storedAsBase.get(), false, true},
        {"anonymous of another name", stranger.get(), child.get(), false, false},
        {"persistent against a list", fixture.get(), &list, false, false},
        {"absent", fixture.get(), nullptr, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TSerializableObject::SameClass(r.a, r.b), r.same) << r.name;
        EXPECT_EQ(TSerializableObject::AreComparable(r.a, r.b), r.comparable) << r.name;
    }
}

// Each row changes one or both of two equal fixtures and names the result and some of the debug
// lines. Values are compared exactly: the float row moves 0.30000000000000004 to the next double
// towards 1, which prints as 0.3000000000000001, and that is already a difference. Text is
// compared with case.
TEST_F(CopyCompareTest, EqualsTable)
{
    const std::string major = "Debug   Major differences between object/class structures";
    TStringList notPersistent;
    struct Row {
        const char* name;
        std::function<void(TFixture& a, TFixture& b)> change;
        bool equal;
        std::vector<std::string> lines;  // expected among the debug lines
        // Read for the last two rows alone; the others are compared with b.
        const TObject* against = nullptr;  // instead of b
    } rows[] = {
        {"equal", [](TFixture&, TFixture&) {}, true, {}},
        {"different counts",
         [](TFixture& a, TFixture& b) {
             // The first object gets two extra entries and the second one gets one. In the
             // expected lines Self is the object whose Equals is called, and AObject is its
             // argument, so OnlyHere and AlsoHere are missing in AObject and OnlyThere is missing
             // in Self.
             a.AddProperty("OnlyHere", svtString, "x");
             a.AddProperty("AlsoHere", svtInteger, 1);
             b.AddProperty("OnlyThere", svtString, "x");
         },
         false,
         {major, "Debug     - OnlyHere missing in AObject", "Debug     - AlsoHere missing in AObject",
          "Debug     - OnlyThere missing in Self"}},
        {"float one bit apart", [](TFixture&, TFixture& b) { b.Float = std::nextafter(b.Float, 1.0); }, false,
         {"Debug comparing property Float value 0.30000000000000004 against value 0.3000000000000001"}},
        {"text differing only in case", [](TFixture&, TFixture& b) { b.Child->Text = "ENDS IN MARKER_O"; }, false,
         {"Debug comparing property Text value ends in marker_O against value ENDS IN MARKER_O"}},
        {"list text differing", [](TFixture&, TFixture& b) { b.Lines->SetString(0, "First"); }, false,
         {"Debug   item 0 source \"first\" different than destination \"First\""}},
        {"list counts differing", [](TFixture&, TFixture& b) { b.Items->Add(nullptr); }, false,
         {"Debug   source count 3 differs from destination count 4"}},
        {"empty list entry against an object",
         [](TFixture&, TFixture& b) {
             // The text of entry 0 stays equal and just its object differs: the source has none
             // there, so the line says nil True for the source and False for the destination.
             b.Lines->SetObject(0, New<TFixtureChild>());
         },
         false, {"Debug   item 0 source is nil \"True\" destination is nil \"False\""}},
        {"dynamic entries in another order",
         [](TFixture& a, TFixture& b) {
             a.AddProperty("One", svtString, "1");
             a.AddProperty("Two", svtFloat, 2.0);
             // Besides the order, the case of the name differs from "Two" above. The row expects
             // equality, so entries are matched by name without regard to case or position.
             b.AddProperty("two", svtFloat, 2.0);
             b.AddProperty("One", svtString, "1");
         },
         true, {}},
        {"integers of either width", [](TFixture& a, TFixture& b) {
             a.AddProperty("N", svtInteger, 5);
             // The same number held as a 64-bit integer. The width of the stored integer must not
             // make a difference.
             b.AddProperty("N", svtInteger, std::int64_t{5});
         }, true, {}},
        {"obscured values stay hidden", [](TFixture&, TFixture& b) { b.SetSecret("other secret"); }, false,
         {"Debug comparing property Secret value *** against value ***"}},
        {"an absent object", [](TFixture&, TFixture&) {}, false, {}, nullptr},
        {"a non-persistent object", [](TFixture&, TFixture&) {}, false, {}, &notPersistent},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        auto a = Filled();
        auto b = Filled();
        r.change(*a, *b);
        // The last two rows are compared with their own against pointer. A null there cannot serve
        // as the mark for this, since null is exactly what the "absent" row passes, so the
        // position decides: of twelve rows, those with index 10 and 11. New rows have to go in
        // front of them.
        const bool useB = i + 2 < std::size(rows);
        const TObject* other = useB ? b.get() : r.against;
        bool equal = false;
        const auto lines = DebugLinesOf([&] { equal = a->Equals(other); });
        EXPECT_EQ(equal, r.equal) << r.name;
        // Other lines may be there too. A row without expected lines says nothing about the log,
        // apart from the last two rows.
        for (const auto& line : r.lines) EXPECT_THAT(lines, ::testing::Contains(line)) << r.name;
        if (!useB) {
            // What cannot be compared is answered with false before a debug line is written.
            EXPECT_TRUE(lines.empty()) << r.name << ": " << ::testing::PrintToString(lines);
        }
        // These texts are searched for in the lines of each row, not just in the one that changes
        // Secret, because an obscured value must not reach the log while some other property is
        // being compared.
        for (const auto& line : lines) {
            EXPECT_EQ(line.find("p@ss"), std::string::npos) << line;
            EXPECT_EQ(line.find("other secret"), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace kelvara::test
