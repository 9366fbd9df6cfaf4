/*
 * Checks the state that serialization info carries while objects are written to or read from XML:
 * save flags, the current element and attribute, and the current instance and property. The
 * setters for element and instance act as stacks: a value is pushed, an empty node or null pops
 * it, and the tests balance these calls to get back to a parent. With compact validation on,
 * BeginSerInfo names an element that holds a parallel tree, and SerInfo follows each move through
 * the document with the matching element there, its twin.
 */
#include "CommonUtils/persistence/SerializationInfo.h"
#include "PersistenceFixtures.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace kelvara::test {
namespace {

TEST(SerializationInfoTest, FlagsAsStringAndInt64)
{
    TSerializationInfo info;
    EXPECT_EQ(info.FlagsAsString(), "");
    info.SetSaveFlags({sfObscured, sfCompact, sfCompactValidation});
    EXPECT_EQ(info.FlagsAsString(), "Obscured,Compact,CompactValidation");
    info.SetFlagsAsString("obscured, compact");
    EXPECT_EQ(info.SaveFlags(), (TSerializationFlags{sfObscured, sfCompact}));
    // Quotes are stripped and the unknown name is dropped without an error, so Compact remains; an
    // unknown name alone leaves the set empty instead of keeping the old flags.
    info.SetFlagsAsString("\"Compact\",Loud");
    EXPECT_EQ(info.SaveFlags(), TSerializationFlags{sfCompact});
    info.SetFlagsAsString("Loud");
    EXPECT_TRUE(info.SaveFlags().Empty());

    // 6 is 2 (compact) plus 4 (validation); 64 matches no flag and is dropped, so the value reads
    // back as 6.
    info.SetFlagsAsInt64(6 | 64);
    EXPECT_EQ(info.SaveFlags(), (TSerializationFlags{sfCompact, sfCompactValidation}));
    EXPECT_EQ(info.FlagsAsInt64(), 6);
    EXPECT_THROW(info.SetFlagsAsInt64(4), EAssertionFailed);  // validation without compact

    TSerializationInfo v1;
    v1.Version = 1;
    // Version 1 refuses compact, value 2, but accepts 1 below.
    EXPECT_THROW(v1.SetFlagsAsInt64(2), EAssertionFailed);
    v1.SetFlagsAsInt64(1);
    v1.Version = 5;
    try {
        // Even an empty set is refused for version 5, and the message carries that number.
        v1.SetSaveFlags({});
        FAIL();
    } catch (const ENotImplemented& e) {
        EXPECT_STREQ(e.what(), "Not implemented: 5");
    }
}

TEST(SerializationInfoTest, ChildrenAreVisitedInDocumentOrder)
{
    XmlDocument doc;
    doc.Load("<r><a/><b x='1' y='2'/></r><!-- -->");
    TLoadSerializationInfo info;
    info.SetXmlNode(doc.Root());
    info.SetFirstChild();
    EXPECT_EQ(info.CurrentXmlNode().Name(), "a");
    EXPECT_EQ(info.XmlParent(), doc.Root());
    EXPECT_FALSE(info.XmlNodeAttribute());
    // Pops a, yet the place among the children is kept, so SetNextChild goes on to b. After b is
    // popped too, no sibling is left and the same call asserts.
    info.SetXmlNode({});
    info.SetNextChild();
    EXPECT_EQ(info.CurrentXmlNode().Name(), "b");
    EXPECT_EQ(info.XmlNodeAttribute().Name(), "x");
    info.SetNextAttribute();
    EXPECT_EQ(info.XmlNodeAttribute().Value(), "2");
    info.SetXmlNode({});
    EXPECT_THROW(info.SetNextChild(), EAssertionFailed);

    TLoadSerializationInfo empty;
    empty.SetXmlNode(doc.Root().FirstChild());
    EXPECT_THROW(empty.SetFirstChild(), EAssertionFailed);
}

TEST(SerializationInfoTest, InstanceAndPropertyStacks)
{
    RegisterFixtureClasses();
    auto a = New<TFixture>();
    auto b = New<TFixture>();
    TSaveSerializationInfo info;
    info.SetCurrentInstance(a.get());
    EXPECT_EQ(info.PreviousInstance(), nullptr);
    info.SetCurrentInstance(b.get());
    EXPECT_EQ(info.PreviousInstance(), a.get());
    EXPECT_FALSE(info.CurrentInstanceIsListElement());
    info.SetCurrentProperty(b->FindProp("Lines"));
    EXPECT_TRUE(info.CurrentInstanceIsListElement());
    info.SetCurrentProperty(nullptr);
    info.SetCurrentInstance(nullptr);
    EXPECT_EQ(info.CurrentInstance(), a.get());
    // No node was ever set here, so the getter asserts instead of returning an empty node.
    EXPECT_THROW(info.CurrentXmlNode(), EAssertionFailed);
}

// A twin is the element at the same place below the parent's twin, whatever names repeat deeper.
TEST(SerializationInfoTest, TwinsAreFoundByPlace)
{
    XmlDocument doc;
    // The inner r mirrors the outer one for a, its b and the second b, but has d where the
    // document has c.
    doc.Load("<r><a><b/></a><b/><c/><SerializationInfo><r><a><b x='inner'/></a><b x='outer'/><d/></r>"
             "</SerializationInfo></r>");
    const XmlNode r = doc.Root();
    TLoadSerializationInfo info;
    info.SetSaveFlags({sfCompact, sfCompactValidation});
    info.BeginSerInfo(r.LastChild());
    info.SetXmlNode(r);
    info.SetXmlNode(r.FirstChild());
    info.SetXmlNode(r.FirstChild().FirstChild());
    EXPECT_EQ(info.SerInfo().Attribute("x"), "inner");
    info.SetXmlNode(info.CurrentXmlNode());  // the same element again: the same twin
    EXPECT_EQ(info.SerInfo().Attribute("x"), "inner");
    // Four pushes (r, a, b, b) less three pops leave r current, so the next b is sought below r's
    // twin and gives "outer".
    info.SetXmlNode({});
    info.SetXmlNode({});
    info.SetXmlNode({});
    info.SetXmlNode(r.FirstChild().NextSibling());
    EXPECT_EQ(info.SerInfo().Attribute("x"), "outer");
    info.SetXmlNode({});
    try {
        info.SetXmlNode(r.Child("c"));
        ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Reason(), "Cannot find c in /r/SerializationInfo/r");
    }
}

// The writer's twin of an element made with NodeNew is the one NodeNew made: one twin each.
TEST(SerializationInfoTest, EachNewElementGetsOneTwin)
{
    XmlDocument doc;
    XmlNode root = doc.DocumentNode().AppendChild("r");
    XmlNode tree = root.AppendChild("SerializationInfo");
    TSaveSerializationInfo info;
    info.SetSaveFlags({sfCompact, sfCompactValidation});
    info.BeginSerInfo(tree);
    info.SetXmlNode(root);
    info.SetXmlNode(info.NodeNew("a"));
    // b is never made current, but still gets its twin below that of a.
    info.NodeNew("b");
    info.SetXmlNode({});
    info.SetXmlNode({});
    info.EndSerInfo();
    // The tree holds r, r holds a, and a holds b; a second twin made by SetXmlNode would turn a
    // count into 2.
    EXPECT_EQ(tree.ChildCount(), 1);
    EXPECT_EQ(tree.FirstChild().ChildCount(), 1);
    EXPECT_EQ(tree.FirstChild().FirstChild().Name(), "a");
    EXPECT_EQ(tree.FirstChild().FirstChild().ChildCount(), 1);
}

}  // namespace
}  // namespace kelvara::test
