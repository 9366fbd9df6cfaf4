/*
 * Ties the members of the test classes to the property names under which the formats store them,
 * and enters the classes in the registry. Each definition block lists a class's properties;
 * RegisterFixtureClasses then makes most of the classes creatable by name. It has to run before a
 * document that names one of them is loaded.
 */
#include "PersistenceClasses.h"

#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/persistence/FileRegistry.h"

namespace kelvara::test {

KELVARA_DEFINE_CLASS(TFixtureChild, [](auto& c) {
    c.Property("Text", &TFixtureChild::Text);
    c.Property("Number", &TFixtureChild::Number);
})

KELVARA_DEFINE_CLASS(TFixture, [](auto& c) {
    // The name lists of Enum and Set follow the order of TLevel and TDay, so a new enumerator
    // needs its name at the same position: llDebug is 4 and the fifth name. Secret goes through
    // its getter and setter because the field is private.
    c.Property("Str", &TFixture::Str)
        .Property("Int", &TFixture::Int)
        .Property("UInt", &TFixture::UInt)
        .Property("Word", &TFixture::Word)
        .Property("Flag", &TFixture::Flag)
        .Property("Float", &TFixture::Float)
        .Property("Big", &TFixture::Big)
        .Enum("Level", &TFixture::Level, {"llNone", "llError", "llWarn", "llInfo", "llDebug"})
        .Set("Days", &TFixture::Days, {"dMon", "dTue", "dWed", "dThu", "dFri"})
        .Property("When", &TFixture::When)
        .Property("Child", &TFixture::Child)
        .Property("Lines", &TFixture::Lines)
        .Property("Items", &TFixture::Items)
        .Property("Secret", &TFixture::Secret, &TFixture::SetSecret);
})

TFixture::TFixture()
{
    // These defaults differ from the members' initial values, 0 and llNone, so the two can be told
    // apart.
    SetDefaultPropValue("Int", 42);
    SetDefaultPropValue("Level", "llInfo");
    // FindProp's result is used unchecked, so the name must match one registered above.
    FindProp("Secret")->SetFlags({psfObscured});
    FindProp("Str")->SetFlags({psfCDATA});
}

KELVARA_DEFINE_CLASS(TOldFixture, [](auto& c) {
    c.Property("Name", &TOldFixture::Name).Property("Value", &TOldFixture::Value);
})

KELVARA_DEFINE_CLASS(TPlainThing)

KELVARA_DEFINE_CLASS(TUnsupportedFixture, [](auto& c) { c.Property("Thing", &TUnsupportedFixture::Thing); })

KELVARA_DEFINE_CLASS(TFlatFixture, [](auto& c) {
    c.XmlNodeName("settings")
        .Enum("Level", &TFlatFixture::Level, {"llNone", "llError", "llWarn", "llInfo", "llDebug"})
        .Property("Recent", &TFlatFixture::Recent)
        .Property("Rows", &TFlatFixture::Rows)
        .Property("Nothing", &TFlatFixture::Nothing);
})

KELVARA_DEFINE_CLASS(TSameNames, [](auto& c) {
    c.Property("Inner", &TSameNames::Inner).Property("Number", &TSameNames::Number).Property("Text", &TSameNames::Text);
})

KELVARA_DEFINE_CLASS(TNoProperties)

KELVARA_DEFINE_CLASS(TAttrChild, [](auto& c) {
    c.Property("Caption", &TAttrChild::Caption).Property("Width", &TAttrChild::Width);
})

KELVARA_DEFINE_CLASS(TAttrFixture, [](auto& c) {
    c.Property("Name", &TAttrFixture::Name)
        .Property("Count", &TAttrFixture::Count)
        .Enum("Level", &TAttrFixture::Level, {"llNone", "llError", "llWarn", "llInfo", "llDebug"})
        .Property("Child", &TAttrFixture::Child)
        .Property("Ratio", &TAttrFixture::Ratio);
})

void RegisterFixtureClasses()
{
    // TUnsupportedFixture is left out of this list.
    RegisterClasses<TFixtureChild, TFixture, TOldFixture, TPlainThing, TFlatFixture, TSameNames, TNoProperties,
                    TAttrChild, TAttrFixture, TFileRegistry>();
}

}  // namespace kelvara::test
