// The class and property registry: declaration order, lookup without case, enumeration and set
// texts, the one factory, and the value types declared properties get.
#include "CommonUtils/persistence/ClassRegistry.h"
#include "PersistenceFixtures.h"

#include <gtest/gtest.h>

namespace kelvara::test {
namespace {

class ClassRegistryTest : public ::testing::Test {
protected:
    // Runs before each test, so name lookups don't depend on test order; registering the same
    // classes again in one process has to be harmless.
    void SetUp() override { RegisterFixtureClasses(); }
};

TEST_F(ClassRegistryTest, PropertiesInDeclarationOrderInheritedFirstAndFoundWithoutCase)
{
    const TClassInfo& cls = TFixture::StaticClass();
    std::vector<std::string> names;
    for (const auto& p : cls.Properties()) names.push_back(p->Name);
    // A name's position here is also the PropIndex that the validation tree in CompactXmlTest
    // expects: Child is 10, Secret 13. A property inserted earlier shifts those numbers.
    EXPECT_EQ(names, (std::vector<std::string>{"Str", "Int", "UInt", "Word", "Flag", "Float", "Big", "Level", "Days",
                                               "When", "Child", "Lines", "Items", "Secret"}));
    // Level is the eighth name, hence index 7. Pointers are compared, so the lookup must return
    // the registered entry itself, not a copy.
    EXPECT_EQ(cls.FindProperty("lEVEL"), cls.Properties()[7].get());
    EXPECT_EQ(cls.Parent(), &TSerializableObject::StaticClass());
    EXPECT_TRUE(cls.InheritsFrom(TObject::StaticClass()));

    EXPECT_EQ(TClassRegistry::FindClass("tfixture"), &cls);
    EXPECT_EQ(TClassRegistry::FindClass("TNoSuchClass"), nullptr);
}

TEST_F(ClassRegistryTest, ValueTypesOfDeclaredProperties)
{
    const TClassInfo& cls = TFixture::StaticClass();
    // The lookup result is dereferenced unchecked, so each name passed in must be a declared
    // property.
    auto type = [&](const char* n) { return ValueTypeOfPropInfo(*cls.FindProperty(n)); };
    EXPECT_EQ(type("Str"), svtString);
    EXPECT_EQ(type("Int"), svtInteger);
    EXPECT_EQ(type("UInt"), svtInteger);
    EXPECT_EQ(type("Word"), svtWord);
    EXPECT_EQ(type("Flag"), svtBoolean);
    EXPECT_EQ(type("Float"), svtFloat);
    EXPECT_EQ(type("Big"), svtInt64);
    EXPECT_EQ(type("Level"), svtString);  // enumerations are written by identifier
    EXPECT_EQ(type("Days"), svtString);
    EXPECT_EQ(type("Child"), svtSerializableObject);
    EXPECT_EQ(type("Lines"), svtStringList);
    EXPECT_EQ(type("Items"), svtObjectList);
    EXPECT_EQ(type("Secret"), svtString);
}

TEST_F(ClassRegistryTest, EnumerationAndSetTexts)
{
    auto f = New<TFixture>();
    const TClassInfo& cls = TFixture::StaticClass();
    const TPropInfo& level = *cls.FindProperty("Level");
    const TPropInfo& days = *cls.FindProperty("Days");
    // Identifiers are matched without case, but reading back gives the declared spelling: LLWARN
    // comes back as llWarn.
    level.SetEnumText(*f, "LLWARN");
    EXPECT_EQ(f->Level, llWarn);
    EXPECT_EQ(level.GetEnumText(*f), "llWarn");
    // Brackets, spaces and letter case are accepted on input. Each element sets the bit numbered
    // by its enumerator, and the text read back has neither brackets nor spaces.
    days.SetSetText(*f, "[dTue, dfri]");
    EXPECT_EQ(f->Days, (1u << dTue) | (1u << dFri));
    EXPECT_EQ(days.GetSetText(*f), "dTue,dFri");
    days.SetSetText(*f, "");
    EXPECT_EQ(days.GetSetText(*f), "");
    EXPECT_THROW(level.SetEnumText(*f, "llLoud"), EPropertyConvertError);
    EXPECT_THROW(days.SetSetText(*f, "dMon,dSun"), EPropertyConvertError);
}

TEST_F(ClassRegistryTest, FactoryAppliesDefaultsAndCreatesOwnedObjects)
{
    auto f = New<TFixture>();
    EXPECT_EQ(f->Int, 42);
    EXPECT_EQ(f->Level, llInfo);
    ASSERT_NE(f->Child, nullptr);
    ASSERT_NE(f->Lines, nullptr);
    ASSERT_NE(f->Items, nullptr);

    // The callback's setting must take effect before the factory creates owned objects. It
    // suppresses only those: Child stays null while Int still gets its default of 42.
    auto unmanaged = New<TFixture>([](TFixture& o) { o.SetManageObjectProperties(false); });
    EXPECT_EQ(unmanaged->Child, nullptr);
    EXPECT_EQ(unmanaged->Int, 42);
}

TEST_F(ClassRegistryTest, UnsupportedPropertyClassFailsConstruction)
{
    // Caught by hand because the message is checked as well as the type.
    try {
        New<TUnsupportedFixture>();
        FAIL() << "no exception";
    } catch (const ENotImplemented& e) {
        // Compares characters; EXPECT_EQ on what() would compare pointers.
        EXPECT_STREQ(e.what(), "Not implemented: TPlainThing for Thing");
    }
}

}  // namespace
}  // namespace kelvara::test
