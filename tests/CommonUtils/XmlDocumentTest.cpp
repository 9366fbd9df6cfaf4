// The XML wrapper reads what stored documents hold and strict parsers reject.
#include "CommonUtils/XmlDocument.h"

#include <gtest/gtest.h>

namespace kelvara::test {
namespace {

TEST(XmlDocumentTest, DigitNamesObscuredNamesAndNulSeparators)
{
    // The NUL is added as a single character, because a C string would end at it.
    const std::string text = std::string("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!--first-->\r\n<r>") +
                             "<0><1>1" + '\0' + "5</1></0><ab+c/d_>x</ab+c/d_><e>2&#0;25</e>" +
                             "<![CDATA[<0>]]><f a=\"1\"/><À9>é</À9></r>";
    XmlDocument doc;
    doc.Load(text);
    const XmlNode r = doc.Root();
    EXPECT_EQ(doc.TopLevelComments(), std::vector<std::string>{"first"});
    const XmlNode zero = r.FirstChild();
    EXPECT_EQ(zero.Name(), "0");
    EXPECT_TRUE(zero.NameIs("0"));
    // The literal is split because "\05" would be read as one octal escape. The length is passed
    // so that the text does not stop at the NUL.
    EXPECT_EQ(zero.Child("1").Text(), std::string("1\0" "5", 3));
    EXPECT_EQ(r.Child("ab+c/d_").Text(), "x");
    EXPECT_EQ(r.Child("e").Text(), std::string("2\0" "25", 4));
    EXPECT_EQ(r.Child("f").Attribute("a"), "1");
    EXPECT_EQ(r.Child("À9").Text(), "é");
    EXPECT_EQ(r.Child("f").Path(), "/r/f");
    // Only the elements count: the CDATA section between "e" and "f" does not, although its
    // content looks like a tag.
    EXPECT_EQ(r.ChildCount(), 5);
}

TEST(XmlDocumentTest, WritesDigitNamesAndReadsThemBack)
{
    XmlDocument doc;
    doc.AppendDeclaration();
    XmlNode root = doc.DocumentNode().AppendChild("object");
    // A parser turns a raw carriage return and line feed into a single line feed, so getting both
    // back shows that saving protects them.
    root.AppendChild("0").AppendTextChild("PropName", "a\r\nb <&>");
    // The text holds the mark that ends a CDATA section and still has to come back whole.
    root.AppendTextChild("c", "x]]>y", true);
    const std::string saved = doc.Save();
    EXPECT_NE(saved.find("<0>"), std::string::npos);
    XmlDocument back;
    back.Load(saved);
    EXPECT_EQ(back.Root().Child("0").Child("PropName").Text(), "a\r\nb <&>");
    EXPECT_EQ(back.Root().Child("c").Text(), "x]]>y");
}

TEST(XmlDocumentTest, BrokenDocumentsTellWhereAndWhat)
{
    // The empty text and the lone comment fail because there is no root element.
    for (const char* broken : {"", "<r>", "<r></s>", "plain text", "<r><0></r>", "<!-- only a comment -->"}) {
        XmlDocument doc;
        EXPECT_THROW(doc.Load(broken), EXmlParseError) << broken;
    }
    try {
        XmlDocument doc;
        doc.Load("<r><a></b></r>");
    } catch (const EXmlParseError& e) {
        EXPECT_NE(std::string(e.what()).find("at byte"), std::string::npos);
    }
}

}  // namespace
}  // namespace kelvara::test
