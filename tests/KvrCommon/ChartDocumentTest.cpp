// The chart document: XML in both layouts, the legacy component stream of older versions, and
// what a damaged file does (nothing to the open document, nothing to the file).
#include "KvrCommon/ChartDocumentFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommonUtils/persistence/XmlDocument.h"
#include "platform/DateTime.h"

namespace kelvara::test {
namespace {

using ::testing::HasSubstr;
using namespace std::string_literals;

// The document's values as flat XML text: equal texts mean equal documents.
std::string Flat(TSettings& d)
{
    // The text holds what SaveToXML writes and nothing else. The file name, for one, is not
    // compared this way, so tests that care about it check current_filename() on its own.
    XmlDocument xml;
    XmlNode root = xml.DocumentNode().AppendChild("settings");
    d.SaveToXML(root);
    return xml.Save();
}

// Start and end are times of day held as fractions of a day, so 9:00 is 0.375.
struct ExpectedRow {
    std::string username, location, timezone;
    TDateTime startDay, endDay;
    std::string dstRule;
};

struct ExpectedDocument {
    const char* file;
    TDateTime date;
    bool includeLegend, includeParticipants;
    int referenceRow, fontsize;
    std::vector<ExpectedRow> rows;
};

// The ASSERT on the row count ends this function and not the calling test, so a caller goes on to
// its next check after a failure.
void ExpectDocument(TSettings& d, const ExpectedDocument& e)
{
    SCOPED_TRACE(e.file);
    EXPECT_DOUBLE_EQ(d.date, e.date);
    EXPECT_EQ(d.includeLegend, e.includeLegend);
    EXPECT_EQ(d.includeParticipants, e.includeParticipants);
    EXPECT_EQ(d.referenceRow, e.referenceRow);
    EXPECT_EQ(d.fontsize, e.fontsize);
    // The loop indexes the expected rows by the document's count, so unequal counts must stop here
    // or it would read past the end of e.rows.
    ASSERT_EQ(d.RowCount(), static_cast<int>(e.rows.size()));
    for (int i = 0; i < d.RowCount(); ++i) {
        const TTZRow& r = d.Row(i);
        const ExpectedRow& x = e.rows[static_cast<std::size_t>(i)];
        // A row lives in the list as the object of its entry; the entry's own string stays empty.
        EXPECT_EQ(d.tzrows->Strings(i), "");
        EXPECT_EQ(r.username, x.username);
        EXPECT_EQ(r.location, x.location);
        EXPECT_EQ(r.timezone, x.timezone);
        // Most clock times have no exact binary fraction, 17:30 being 0.72916..., so rows are
        // compared within 1e-9 day, which is less than a tenth of a millisecond.
        EXPECT_NEAR(r.startDay, x.startDay, 1e-9);
        EXPECT_NEAR(r.endDay, x.endDay, 1e-9);
        EXPECT_EQ(r.dstRule, x.dstRule);
    }
}

// The list is built on the first call and then shared. Its order matters:
// LoadingASecondDocumentShowsOnlyItsRows takes entry 0 as version 1.
const std::vector<ExpectedDocument>& LegacyFixtures()
{
    // Pat's location of 300 characters is longer than a one-byte length can state, so this row
    // covers the long text form, and Zoë's name covers letters outside ASCII.
    static const std::vector<ExpectedDocument> fixtures = {
        // Version 1 stores neither switches, reference row, font size nor rules: the reader's defaults.
        {"legacy_v1.kvr", EncodeDate(2004, 3, 15), true, true, 1, 5,
         {{"Me", "Amsterdam", "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", EncodeTime(9, 0, 0, 0),
           EncodeTime(17, 30, 0, 0), "DST OFF"},
          {"Chris", "Seattle?", "(GMT-08:00) Pacific Time (US & Canada); Tijuana", EncodeTime(8, 0, 0, 0),
           EncodeTime(16, 0, 0, 0), "DST OFF"}}},
        {"legacy_v5.kvr", EncodeDateTime(2011, 11, 2, 14, 45, 0, 0), false, true, 2, 12,
         {{"Me", "Rotterdam", "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", EncodeTime(8, 30, 0, 0),
           EncodeTime(17, 0, 0, 0), "European Union"},
          {"Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m", "Sydney", "(GMT+10:00) Canberra, Melbourne, Sydney",
           EncodeTime(9, 0, 0, 0), EncodeTime(18, 15, 0, 0), "Australia:New South Wales"},
          {"Pat", std::string(300, 'x'), "(GMT-05:00) Eastern Time (US & Canada)", EncodeTime(7, 0, 0, 0),
           EncodeTime(15, 0, 0, 0), "United States"}}},
    };
    return fixtures;
}

TEST_F(ChartDocumentTest, LegacyDocumentsGiveTheirValuesAndSaveAsXmlWithTheSameRows)
{
    for (const ExpectedDocument& e : LegacyFixtures()) {
        const std::string legacy = copyOf(e.file);
        auto d = New<TSettings>();
        d->loadFromFile(legacy);
        ExpectDocument(*d, e);
        EXPECT_EQ(d->current_filename(), legacy);

        // The file is made empty first, which creates its folder and gives the path; saveToFile
        // then replaces it.
        const std::string xml = fileWith(std::string(e.file) + ".xml", "");
        d->saveToFile(xml);
        XmlDocument saved;
        saved.Load(ReadFile(xml));
        EXPECT_EQ(saved.Root().Name(), "settings");
        EXPECT_EQ(saved.Root().Attribute("UseRTTI"), "True");
        EXPECT_EQ(saved.Root().Child("tzrows").ChildCount(), static_cast<int>(e.rows.size()));

        // The XML form reads back equal, and writes the same bytes again.
        auto reloaded = New<TSettings>();
        reloaded->loadFromFile(xml);
        ExpectDocument(*reloaded, e);
        // ExpectDocument checks a chosen set of values; comparing the flat texts also catches a
        // difference in the others that are saved, such as RecentFiles or LogLevel.
        EXPECT_EQ(Flat(*reloaded), Flat(*d));
        const std::string again = fileWith(std::string(e.file) + ".again.xml", "");
        reloaded->saveToFile(again);
        // Equal bytes on the second save show that times and texts do not drift when a document is
        // loaded and saved again and again.
        EXPECT_EQ(ReadFile(again), ReadFile(xml));
    }
}

TEST_F(ChartDocumentTest, XmlLayoutHasOneElementPerPropertyAndRowsAsObjects)
{
    // The times are 9:00 (0.375) and 18:00 (0.75).
    doc->AddRow(TTZRow::CreateF("Me", "Home", "(GMT) Casablanca, Monrovia", 0.375, 0.75, "DST OFF"));
    doc->fontsize = 9;
    const std::string path = fileWith("layout.kvr", "");
    doc->saveToFile(path);
    XmlDocument xml;
    xml.Load(ReadFile(path));
    std::vector<std::string> names;
    for (XmlNode c = xml.Root().FirstChild(); c; c = c.NextSibling()) names.push_back(c.Name());
    // ElementsAre compares the full list in order, so a property that is added, dropped or moved
    // fails here. The base's Version and LogLevel stand before the chart's own values.
    EXPECT_THAT(names, ::testing::ElementsAre("Version", "LogLevel", "tzrows", "date", "includeLegend",
                                              "includeParticipants", "referenceRow", "fontsize", "ShowTips",
                                              "CurrentTip", "RecentFiles"));
    EXPECT_EQ(xml.Root().Child("LogLevel").Text(), "llInfo");
    const XmlNode item = xml.Root().Child("tzrows").FirstChild();
    EXPECT_FALSE(item.Child("value"));  // the entries' strings are empty
    EXPECT_EQ(item.Child("object").Attribute("classname"), "TTZRow");
    EXPECT_EQ(item.Child("object").Child("username").Text(), "Me");

    // No rows: the element is still there, with no items.
    auto empty = New<TSettings>();
    // The document without rows goes over the file that had one, so a leftover row would show in
    // the child count.
    empty->saveToFile(path);
    xml.Load(ReadFile(path));
    EXPECT_TRUE(xml.Root().Child("tzrows"));
    EXPECT_EQ(xml.Root().Child("tzrows").ChildCount(), 0);
}

TEST_F(ChartDocumentTest, OlderXmlWithNulSeparatorsLoads)
{
    // Older documents wrote their float texts with U+0000 as the decimal separator; one edited in an
    // 8-bit editor is no longer UTF-8.
    const std::string path = fileWith("nul.kvr", std::string(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings UseRTTI=\"True\">\n  <Version>0</Version>\n"
        "  <tzrows>\n    <item>\n      <object classname=\"TTZRow\">\n        <username>Me</username>\n"
        "        <startDay>0&#0;375</startDay>\n        <endDay>0") + std::string(1, '\0') + "75</endDay>\n"
        "        <location>Malm\xF6</location>\n        <dstRule>UK</dstRule>\n      </object>\n    </item>\n  </tzrows>\n"
        "  <date>40849&#0;5</date>\n  <fontsize>7</fontsize>\n</settings>\n");
    // The separator comes in two forms here: as the reference &#0; in startDay and date, and as a
    // raw zero byte in endDay. That byte is appended as a std::string of its own, because a plain
    // literal would end at it. "0&#0;375" has to read as 0.375.
    doc->loadFromFile(path);
    ASSERT_EQ(doc->RowCount(), 1);
    EXPECT_DOUBLE_EQ(doc->Row(0).startDay, 0.375);
    EXPECT_DOUBLE_EQ(doc->Row(0).endDay, 0.75);
    EXPECT_EQ(doc->Row(0).dstRule, "UK");
    EXPECT_EQ(doc->Row(0).location, "Malm\xC3\xB6");  // saved by an 8-bit editor: Windows-1252
    // Day 40849 is 2 November 2011, and the half is noon.
    EXPECT_DOUBLE_EQ(doc->date, 40849.5);
    EXPECT_EQ(doc->fontsize, 7);
}

TEST_F(ChartDocumentTest, LoadingASecondDocumentShowsOnlyItsRows)
{
    // The document with more rows comes first: version 5 has three and version 1 two, so rows that
    // were appended would add up to five. Version 1 also stores no switches or font size, so
    // version 5's font size 12 must give way to the default 5 and its includeLegend of false to
    // true.
    doc->loadFromFile(copyOf("legacy_v5.kvr"));
    doc->loadFromFile(copyOf("legacy_v1.kvr"));
    ExpectDocument(*doc, LegacyFixtures()[0]);
}

TEST_F(ChartDocumentTest, XmlWithoutPropertiesGivesItsVersionAndIsKeptBeforeItIsSavedOver)
{
    const std::string body = "<settings><Version>4</Version><fontsize>30</fontsize><tzrows><item><object "
                             "classname=\"TTZRow\"><username>Lost</username></object></item></tzrows></settings>";
    // A missing UseRTTI attribute and one that says "False" must behave alike: the version is read
    // and the properties are passed over.
    for (const std::string& root : {std::string("<settings>"), std::string("<settings UseRTTI=\"False\">")}) {
        SCOPED_TRACE(root);
        // The opening tag of the body is cut off by its length and the variant put in its place,
        // so the two files differ in that tag alone.
        const std::string original = std::string(root) + body.substr(std::string("<settings>").size());
        const std::string path = fileWith("header.kvr", original);
        // Both passes use the same path. A copy left by the first would hold the other opening
        // tag, and the second pass could not tell whether a new one was made.
        std::filesystem::remove(path + ".bak");
        const auto mode = static_cast<std::filesystem::perms>(0640);  // the copy keeps it
        std::filesystem::permissions(path, mode);
        auto d = New<TSettings>();
        // This row must be gone after the load: a file whose properties are not read still
        // replaces what the document held.
        d->AddRow(TTZRow::CreateF("Before", "", "", 0, 0, ""));
        d->loadFromFile(path);
        // The version comes through as 4 while the font size is 0 and not the file's 30, and the
        // row "Lost" is not loaded.
        EXPECT_EQ(d->Version(), 4);
        EXPECT_EQ(d->fontsize, 0);
        EXPECT_EQ(d->RowCount(), 0);

        // The rows of that file are not in this document, so the file is kept before it is replaced.
        d->saveToFile(path);
        EXPECT_EQ(ReadFile(path + ".bak"), original);
        EXPECT_EQ(std::filesystem::status(path + ".bak").permissions(), mode);
        // Saving must not widen access to the document: the file that replaces it has the same
        // 0640 as the one before.
        EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
        EXPECT_THAT(ReadFile(path), HasSubstr("UseRTTI=\"True\""));
        // Once only: the next save replaces the document, not the copy.
        d->saveToFile(path);
        // A second copy would overwrite the first with the document just saved, and the rows of
        // the original file would be lost for good.
        EXPECT_EQ(ReadFile(path + ".bak"), original);
    }
}

TEST_F(ChartDocumentTest, NamedDocumentThatDoesNotExistIsAnErrorNamingIt)
{
    const std::string path = (root() / "docs/missing.kvr").string();
    try {
        doc->loadFromFile(path);
        FAIL() << "no error";
    } catch (const ESettingsError& e) {
        EXPECT_THAT(e.what(), HasSubstr(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    // The fixture makes "docs" when a test first writes into it, and this test writes nothing, so
    // a folder here could have come from the failed load alone.
    EXPECT_FALSE(std::filesystem::exists(root() / "docs"));
}

// Each bad file: the error names the file and says what is wrong; the open document keeps what it
// held and the file stays as it was.
TEST_F(ChartDocumentTest, BadFilesLeaveTheDocumentAndTheFileUnchanged)
{
    std::string v5 = ReadFile(KvrDataDir + "legacy_v5.kvr");
    std::string unknownClass = v5;
    // The new class name has six letters like the old one, so the length byte before it stays
    // right and the reader fails on the name, not on a broken stream.
    unknownClass.replace(unknownClass.find("TTZRow"), 6, "TEvilX");
    std::string childComponent = ReadFile(KvrDataDir + "legacy_v1.kvr");
    // The first row's child list (between its two end markers, before the second row) holds a row.
    const std::size_t secondRow = childComponent.find("\x06TTZRow\x00"s, childComponent.find("Amsterdam,"));
    // The inserted bytes are a complete row: length 6 and the class name, an empty name, the end
    // of its properties and the end of its children. They go one byte before the second row, ahead
    // of the marker that ends the first row's child list. The search starts at "Amsterdam," in the
    // first row's time zone to get past that row's own header.
    childComponent.insert(secondRow - 1, "\x06TTZRow\x00\x00\x00"s);
    std::string deepXml = "<settings UseRTTI=\"True\"><tzrows><item><object classname=\"TTZRow\"><username>";
    // The depth is far beyond that of a real document; a reader that calls itself for each level
    // could run out of stack instead of reporting an error.
    for (int i = 0; i < 100000; ++i) deepXml += "<a>";
    // The short legacy streams are written by hand: signature, class name with its length, empty
    // name, then a property and its value. "\x04" and "Font" are separate literals because F is a
    // hex digit and would be taken into the escape. The wrong kind is a text "x" given to a
    // property that the reader expects to start with an integer.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "empty"},
        {"broken XML", "<settings UseRTTI=\"True\"><fontsize>3</fonts", "XML parse error"},
        {"legacy cut short", v5.substr(0, v5.size() / 2), "ends before the document is complete"},
        {"legacy unknown class", unknownClass, "TEvilX"},
        {"legacy child component", childComponent, "child components"},
        {"legacy wrong kind", "TPF0\x09TSettings\x00\x09TSettings\x06\x01x"s, "an integer expected"},
        {"legacy unknown property", "TPF0\x09TSettings\x00\x04" "Font\x02\x01\x00\x00"s,
         "Property Font does not exist"},
        {"XML unknown class",
         "<settings UseRTTI=\"True\"><tzrows><item><object classname=\"TEvil\"/></item></tzrows></settings>", "TEvil"},
        {"XML row without object", "<settings UseRTTI=\"True\"><tzrows><item/></tzrows></settings>", "no participant"},
        {"XML bad value", "<settings UseRTTI=\"True\"><fontsize>big</fontsize></settings>", "fontsize"},
        {"XML deep nesting", deepXml, "XML parse error"},
        // Another program's XML given the extension, with or without the attribute that marks properties.
        {"a web page", "<html><body><p>Hello</p></body></html>",
         "The file is not a settings document: its root element is \"html\", not \"settings\"."},
        {"a file registry", "<?xml version=\"1.0\"?><TFileRegistry UseRTTI=\"True\"><Data/></TFileRegistry>",
         "its root element is \"TFileRegistry\""},
    };
    const std::string good = copyOf("legacy_v5.kvr");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading the good file again gives each case the same start, so a case that damages the
        // document does not make the later ones fail too.
        doc->loadFromFile(good);
        const std::string before = Flat(*doc);
        const std::string path = fileWith("bad.kvr", c.bytes);
        try {
            doc->loadFromFile(path);
            // ADD_FAILURE records the failure and goes on, so the checks below and the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (const ESettingsError& e) {
            EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\""));
            EXPECT_THAT(e.what(), HasSubstr(c.reason));
        }
        EXPECT_EQ(Flat(*doc), before);
        // The name must stay with the contents: if the failed load left the bad path here, a later
        // save could go to the wrong file.
        EXPECT_EQ(doc->current_filename(), good);
        EXPECT_EQ(ReadFile(path), c.bytes);
    }
}

TEST_F(ChartDocumentTest, LegacyStreamCutAtEveryOffsetFailsCleanly)
{
    const std::string v5 = ReadFile(KvrDataDir + "legacy_v5.kvr");
    // Version 1 is open while version 5 is cut, so a part of version 5 that got into the document
    // would differ from the text taken here.
    doc->loadFromFile(copyOf("legacy_v1.kvr"));
    const std::string before = Flat(*doc);
    // The file-level error is the table's above; here every cut goes through the reader itself.
    for (std::size_t n = 0; n < v5.size(); ++n)
        EXPECT_ANY_THROW(doc->LoadDocument(v5.substr(0, n))) << "cut at " << n;
    // One comparison after the loop covers all the cuts, from the empty text up to the stream that
    // lacks its last byte.
    EXPECT_EQ(Flat(*doc), before);
}

TEST_F(ChartDocumentTest, KeyNamesOfTheDocumentAndItsBase)
{
    // This is the key that writeOldValues in the fixture fills; the two have to agree, or the
    // take-over tests would write where the document does not look.
    EXPECT_EQ(doc->str(0), "SOFTWARE\\Quorvane\\Kelvapp");
    EXPECT_EQ(doc->str(9), "show tips");
    EXPECT_EQ(doc->str(42), "Version");
    try {
        // Not every number has a name: an unknown one raises an error that states the number
        // instead of giving an empty text.
        doc->str(18);
        FAIL() << "no error";
    } catch (const ESettingsError& e) {
        EXPECT_STREQ(e.what(), "Invalid str(18)");
    }
    EXPECT_EQ(doc->defaultExt(), ".kvr");
    EXPECT_EQ(doc->thisVersion(), 5);
    EXPECT_EQ(doc->GetApplicationID(), qvaKelvara);
}

}  // namespace
}  // namespace kelvara::test
