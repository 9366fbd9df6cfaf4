// The XML wrapper reads what stored documents hold and strict parsers reject.
#include "CommonUtils/persistence/XmlDocument.h"

#include <gtest/gtest.h>

namespace kelvara::test {
namespace {

TEST(XmlDocumentTest, DigitNamesObscuredNamesAndNulSeparators)
{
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
    EXPECT_EQ(zero.Child("1").Text(), std::string("1\0" "5", 3));
    EXPECT_EQ(r.Child("ab+c/d_").Text(), "x");
    EXPECT_EQ(r.Child("e").Text(), std::string("2\0" "25", 4));
    EXPECT_EQ(r.Child("f").Attribute("a"), "1");
    EXPECT_EQ(r.Child("À9").Text(), "é");
    EXPECT_EQ(r.Child("f").Path(), "/r/f");
    EXPECT_EQ(r.ChildCount(), 5);
}

TEST(XmlDocumentTest, WritesDigitNamesAndReadsThemBack)
{
    XmlDocument doc;
    doc.AppendDeclaration();
    XmlNode root = doc.DocumentNode().AppendChild("object");
    root.AppendChild("0").AppendTextChild("PropName", "a\r\nb <&>");
    root.AppendTextChild("c", "x]]>y", true);
    const std::string saved = doc.Save();
    EXPECT_NE(saved.find("<0>"), std::string::npos);
    XmlDocument back;
    back.Load(saved);
    EXPECT_EQ(back.Root().Child("0").Child("PropName").Text(), "a\r\nb <&>");
    EXPECT_EQ(back.Root().Child("c").Text(), "x]]>y");
}

// U+0000 is written as "&#0;" (a CDATA section is closed around it), and 0xFF and 0xFE are ordinary
// bytes both ways: every text reads back as it was written, whatever bytes it holds.
TEST(XmlDocumentTest, NulAndBytesThatAreNotUtf8ReadBackAsWritten)
{
    using namespace std::string_literals;
    for (const std::string& text : {"A\0B"s, "\0"s, "A\xFF\xFEZ"s, "\xFF\0\xFF"s, "\xFF" "0"s, "x]]>\0y"s, " "s, "\t\r\n"s}) {
        XmlDocument doc;
        XmlNode root = doc.DocumentNode().AppendChild("r");
        root.AppendTextChild("t", text);
        root.AppendTextChild("c", text, true);
        root.SetAttribute("a", text);
        const std::string saved = doc.Save();
        EXPECT_EQ(saved.find('\0'), std::string::npos);
        XmlDocument back;
        back.Load(saved);
        EXPECT_EQ(back.Root().Child("t").Text(), text) << saved;
        EXPECT_EQ(back.Root().Child("c").Text(), text) << saved;
        EXPECT_EQ(back.Root().Attribute("a"), text) << saved;
    }
    XmlDocument doc;
    XmlNode root = doc.DocumentNode().AppendChild("r");
    root.AppendTextChild("t", "A\0B"s);
    root.AppendTextChild("c", "A\0B"s, true);
    const std::string saved = doc.Save();
    EXPECT_NE(saved.find("<t>A&#0;B</t>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<c><![CDATA[A]]>&#0;<![CDATA[B]]></c>"), std::string::npos) << saved;

    // Documents with raw 0xFF bytes, with and without U+0000 beside them.
    XmlDocument raw;
    raw.Load("<r><a>A\xFF\xFEZ</a><b>\xFF&#0;\xFE</b><c>"s + '\0' + "\xFF</c></r>");
    EXPECT_EQ(raw.Root().Child("a").Text(), "A\xFF\xFEZ");
    EXPECT_EQ(raw.Root().Child("b").Text(), "\xFF\0\xFE"s);
    EXPECT_EQ(raw.Root().Child("c").Text(), "\0\xFF"s);
    XmlDocument plain;
    plain.Load("<r>A\xFF\xFEZ</r>");
    EXPECT_EQ(plain.Root().Text(), "A\xFF\xFEZ");
}

// Elements nested beyond any document's depth are refused before they are parsed; elements closed
// at once ("/>", also after attributes holding ">" and "/") open no level. A quote left open ends at
// the next "<", so it hides no tag.
TEST(XmlDocumentTest, NestingIsBounded)
{
    for (const char* tag : {"<a>", "<a x=\"", "<a x='/>"}) {
        std::string unclosed;
        for (int i = 0; i < 100000; ++i) unclosed += tag;
        XmlDocument doc;
        EXPECT_THROW(doc.Load(unclosed), EXmlParseError) << tag;
    }
    XmlDocument doc;

    std::string deep = "<r>";
    for (int i = 0; i < 4000; ++i) deep += "<a x=\"/>\" y='>/'><b/><c z=\"1\" />";
    for (int i = 0; i < 4000; ++i) deep += "</a>";
    deep += "</r>";
    doc.Load(deep);
    EXPECT_EQ(doc.Root().FirstChild().Attribute("x"), "/>");
}

TEST(XmlDocumentTest, BrokenDocumentsTellWhereAndWhat)
{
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
