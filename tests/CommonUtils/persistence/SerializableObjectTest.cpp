// The object model: property list operations, versions, the save entry's checks, and files.
#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/persistence/SerializationInfo.h"
#include "PersistenceFixtures.h"
#include "PersistenceRoundTrip.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/Format.h"
#include "platform/TextCase.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace kelvara::test {

// A class with a hook on the XML input, and one that inherits it.
class THookedFixture : public TSerializableObject {
    KELVARA_CLASS(THookedFixture, TSerializableObject)

public:
    std::string Text;
    static inline std::vector<std::string> seen;  // the inputs the hook was given
    static void Record(MemoryStream& stream)
    {
        EXPECT_EQ(stream.Position(), 0u);
        seen.push_back(stream.Bytes());
    }

protected:
    THookedFixture() = default;
};

class THookedChild : public THookedFixture {
    KELVARA_CLASS(THookedChild, THookedFixture)

protected:
    THookedChild() = default;
};

KELVARA_DEFINE_CLASS(THookedFixture, [](auto& c) {
    c.Property("Text", &THookedFixture::Text).BeforeLoadFromXml(&THookedFixture::Record);
})
KELVARA_DEFINE_CLASS(THookedChild)

namespace {

class SerializableObjectTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterFixtureClasses(); }
};

TEST_F(SerializableObjectTest, PropertyListOperations)
{
    auto f = New<TFixture>();
    EXPECT_EQ(f->AllPropertyCount(), 14);
    EXPECT_EQ(f->FindProp("level"), &f->GetAllProperty(7));
    EXPECT_EQ(f->FindProp(""), nullptr);
    EXPECT_EQ(Message([&] { f->AddProperty("LEVEL", svtString); }), "Property LEVEL already exists");

    f->AddProperty("Extra", svtInteger, 5);
    EXPECT_EQ(f->AllPropertyCount(), 15);
    EXPECT_EQ(f->GetPropertyValue("extra"), PropertyValue(5));
    f->ModifyProperty("Extra", svtString, "now text", nullptr);
    EXPECT_EQ(f->FindProp("Extra")->ValueType, svtString);
    f->DeleteProperty("extra");
    f->DeleteProperty("NoSuchProperty");
    EXPECT_EQ(f->AllPropertyCount(), 14);
    EXPECT_EQ(Message([&] { f->DeleteProperty("Int"); }),
              "Cannot delete property Int because it exists on the current class.");
    EXPECT_EQ(Message([&] { f->ModifyProperty("Missing", svtString, "", nullptr); }), "Property Missing does not exists.");
    EXPECT_EQ(Message([&] { f->ModifyProperty("Int", svtString, "", nullptr); }),
              "Cannot change property Int type because it exists on the current class.");
    f->ModifyProperty("Level", svtString, "llError", nullptr);
    EXPECT_EQ(f->Level, llError);
    EXPECT_EQ(f->FindProp("Level")->CurrentValue(), PropertyValue(std::int32_t{llError}));  // ordinal, not name
    EXPECT_EQ(f->FindProp("Flag")->CurrentValue(), PropertyValue(false));

    f->Child->Number = 9;
    EXPECT_EQ(f->GetObjectFor("Child\\Number"), f->Child.get());
    EXPECT_EQ(f->GetPropertyValue("Child\\Number"), PropertyValue(9));
    EXPECT_THROW(f->GetPropertyValue("Int\\Number"), EAssertionFailed);
    EXPECT_EQ(Message([&] { f->GetPropertyValue("Child\\Nope"); }), "Cannot find property Child\\Nope");
    EXPECT_THROW(f->SetDefaultPropValue("Nope", 1), EAssertionFailed);

    EXPECT_NO_THROW(f->FindProp("Int")->SetFlags({psfCDATA}));
}

TEST_F(SerializableObjectTest, FlagsOfVersionOneObjectsAreRefused)
{
    auto old = New<TOldFixture>();
    EXPECT_THROW(old->FindProp("Name")->SetFlags({psfObscured}), EAssertionFailed);
    EXPECT_NO_THROW(old->FindProp("Name")->SetFlags({}));
}

TEST_F(SerializableObjectTest, AnonymousAndUnknownObjects)
{
    auto anon = TSerializableObject::CreateAnonymous("TGone");
    EXPECT_TRUE(anon->IsAnonymous());
    EXPECT_EQ(anon->ActualClassName(), "TGone");
    EXPECT_FALSE(anon->IsUnknown());
    EXPECT_THROW(anon->MakeAnonymousFor("Other"), EAssertionFailed);
    EXPECT_TRUE(TSerializableObject::CreateAnonymous("TSerializableObject")->IsUnknown());

    EXPECT_NE(dynamic_cast<TFixture*>(TSerializableObject::CreateNewInstance("TFIXTURE").get()), nullptr);
    EXPECT_NE(dynamic_cast<TStringList*>(TSerializableObject::CreateNewInstance("tstringlist").get()), nullptr);
    auto versioned = TSerializableObject::CreateNewInstance("TGone", TVersionedSerializableObject::StaticClass());
    EXPECT_EQ(versioned->ClassName(), "TVersionedSerializableObject");
}

TEST_F(SerializableObjectTest, SaveChecksModeFlagsAndVersion)
{
    auto f = New<TFixture>();
    auto old = New<TOldFixture>();
    MemoryStream s;
    EXPECT_EQ(Message([&] { f->SaveToStream(s, smIni); }), "Not implemented: ");
    EXPECT_EQ(Message([&] { f->SaveToStream(s, smRegistry); }), "Not implemented: ");
    EXPECT_THROW(f->SaveToStream(s, smBinary, {sfCompact}), EAssertionFailed);
    EXPECT_THROW(f->SaveToStream(s, smXML, {sfObscured, sfCompact}), EAssertionFailed);
    EXPECT_THROW(old->SaveToStream(s, smXML, {sfCompact}), EAssertionFailed);
    EXPECT_EQ(Message([&] { f->SaveToStream(s, smXML, {}, 4); }),
              "Not supported: EnforceVersion 4 must be smaller or equal to current serializer version 3");
    EXPECT_EQ(Message([&] { old->SaveToStream(s, smXML, {}, 3); }),
              "Not supported: Version 3 must be smaller or equal to supported version 1");
    EXPECT_EQ(Message([&] { f->SaveToStream(s, smXML, {}, -1); }),
              "Not supported: EnforceVersion must be 0 or positive");
    EXPECT_EQ(s.Size(), 0u) << "nothing reaches the stream when a save fails";

    New<TFixtureChild>()->SaveToStream(s, smXML, {}, 1);
    EXPECT_NE(s.Bytes().find("version=1 obscured=False"), std::string::npos);

    // A dynamic property of unknown type cannot be written.
    f->AddProperty("Broken", svtUnknown);
    MemoryStream t;
    EXPECT_THROW(f->SaveToStream(t, smXML), std::exception);
    EXPECT_EQ(t.Size(), 0u);
}

// A new object takes the version of the document it is put into; one that follows a newer file
// cannot, and one whose property flags that version cannot carry is refused by name.
TEST_F(SerializableObjectTest, NestedObjectsMayNotWriteANewerVersion)
{
    TempRoot root;
    auto old = New<TOldFixture>();
    auto child = New<TFixtureChild>();
    old->AddProperty("Inner", svtSerializableObject, {}, child.get());
    MemoryStream s;
    old->SaveToStream(s, smXML);
    EXPECT_EQ(child->GetVersion(), 1);

    const std::string path = (root / "child.xml").string();
    auto ownFile = New<TFixtureChild>();
    ownFile->SaveToFile(path, smXML);
    ownFile->LoadFromFile(path);
    old->ModifyProperty("Inner", svtSerializableObject, {}, ownFile.get());
    EXPECT_TRUE(Message([&] { old->SaveToStream(s, smXML); }).starts_with("TFixtureChild(TFixtureChild) - 3 must be <= 1 ("));

    auto f = New<TFixture>();
    old->ModifyProperty("Inner", svtSerializableObject, {}, f.get());
    EXPECT_EQ(Message([&] { old->SaveToStream(s, smXML); }),
              "Not supported: property Str of TFixture is character data, which a version-1 document cannot mark");
}

// An obscured value is never written in the clear. An object that follows its own file of a
// version that cannot carry its property flags (version 1; version 2 for obscured names) is saved
// in its own version from then on; a version-1 document asked for explicitly is refused.
TEST_F(SerializableObjectTest, ObscuredValuesAreNeverWrittenInTheClear)
{
    TempRoot root;
    auto plain = New<TFixture>();
    FillFixture(*plain);
    plain->SetSecret("p@ss word");
    MemoryStream refused;
    EXPECT_EQ(Message([&] { plain->SaveToStream(refused, smXML, {}, 1); }),
              "Not supported: property Str of TFixture is character data, which a version-1 document cannot mark");
    plain->FindProp("Str")->SetFlags({});
    EXPECT_EQ(Message([&] { plain->SaveToStream(refused, smXML, {}, 1); }),
              "Not supported: property Secret of TFixture is obscured, which a version-1 document cannot keep");
    EXPECT_EQ(refused.Size(), 0u);
    MemoryStream binary;
    plain->SaveToStream(binary, smBinary, {}, 1);  // the binary form keeps obscured values in any version
    EXPECT_EQ(binary.Bytes().find("p@ss word"), std::string::npos);

    for (const int version : {1, 2}) {
        SCOPED_TRACE("a file of version " + std::to_string(version));
        // The file as an earlier version of the program wrote it, before the flags.
        const std::string path = (root / ("fixture_v" + std::to_string(version) + ".xml")).string();
        plain->FindProp("Secret")->SetFlags({});
        plain->SaveToFile(path, smXML, {}, version);
        plain->FindProp("Secret")->SetFlags({psfObscured});
        ASSERT_NE(ReadFile(path).find("p@ss word"), std::string::npos);

        auto f = New<TFixture>([&](TFixture& o) { o.SetRegistryFileName(path); });
        ASSERT_TRUE(f->LoadedFromFileRegistry());
        EXPECT_EQ(f->Secret(), "p@ss word");
        const std::string text = f->ToString(smXML);
        EXPECT_EQ(text.find("p@ss word"), std::string::npos);
        EXPECT_NE(text.find("version=\"3\""), std::string::npos);
        f->SaveToFileRegistry(smXML);
        EXPECT_EQ(f->LoadedVersion(), 3);
        EXPECT_EQ(ReadFile(path).find("p@ss word"), std::string::npos);
        auto back = New<TFixture>([&](TFixture& o) { o.SetRegistryFileName(path); });
        EXPECT_EQ(back->Secret(), "p@ss word");
        ExpectSameFixture(*f, *back);
    }

    // Without flags it goes on following its file's version.
    const std::string path = (root / "child_v1.xml").string();
    New<TFixtureChild>()->SaveToFile(path, smXML, {}, 1);
    auto child = New<TFixtureChild>([&](TFixtureChild& o) { o.SetRegistryFileName(path); });
    child->SaveToFileRegistry(smXML);
    EXPECT_EQ(child->LoadedVersion(), 1);
    EXPECT_NE(ReadFile(path).find("version=1 obscured=False"), std::string::npos);
}

// The loading class's hook sees the XML input before it is parsed, whether the document fills an
// object or creates one; a subclass has its parent's hook.
TEST_F(SerializableObjectTest, TheLoadingClassSeesTheXmlInputFirst)
{
    RegisterClasses<THookedFixture, THookedChild>();
    for (const TClassInfo* cls : {&THookedFixture::StaticClass(), &THookedChild::StaticClass()}) {
        SCOPED_TRACE(cls->Name());
        auto source = cls->CreateInstance();
        static_cast<THookedFixture&>(*source).Text = "seen";
        MemoryStream s;
        static_cast<THookedFixture&>(*source).SaveToStream(s, smXML);
        THookedFixture::seen.clear();

        s.SetPosition(0);
        auto created = TSerializableObject::LoadFromStream(s, *cls);
        ASSERT_NE(created, nullptr);
        s.SetPosition(0);
        auto target = cls->CreateInstance();
        ASSERT_TRUE(static_cast<THookedFixture&>(*target).LoadObjectFromStream(s));
        EXPECT_EQ(static_cast<THookedFixture&>(*target).Text, "seen");
        EXPECT_EQ(THookedFixture::seen, std::vector<std::string>(2, s.Bytes()));
    }
    // Binary input and classes without a hook do not call it.
    THookedFixture::seen.clear();
    auto hooked = New<THookedFixture>();
    MemoryStream bin;
    hooked->SaveToStream(bin, smBinary);
    bin.SetPosition(0);
    TSerializableObject::LoadFromStream(bin, THookedFixture::StaticClass());
    EXPECT_TRUE(THookedFixture::seen.empty());
    EXPECT_EQ(TFixture::StaticClass().BeforeLoadFromXml(), nullptr);
}

TEST_F(SerializableObjectTest, FilesAreReplacedWholeOrNotAtAll)
{
    TempRoot root;
    const std::string path = (root / "deep/folder/doc.xml").string();
    auto f = New<TFixture>();
    FillFixture(*f);
    f->SaveToFile(path, smXML);
    const std::string first = ReadFile(path);
    ASSERT_FALSE(first.empty());

    // A save that fails while building the document leaves the old file as it was.
    f->AddProperty("Broken", svtUnknown);
    EXPECT_THROW(f->SaveToFile(path, smXML), std::exception);
    EXPECT_EQ(ReadFile(path), first);
    f->DeleteProperty("Broken");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "deep/folder"), {}), 1) << "no temporary left";

    auto back = New<TFixture>();
    back->LoadFromFile(path);
    ExpectSameFixture(*f, *back);
    EXPECT_EQ(back->RegistryFileName(), path);
    EXPECT_TRUE(back->LoadedFromFileRegistry());
    EXPECT_EQ(back->LoadedMode(), smXML);
    EXPECT_THROW(f->SaveToFile("", smXML), EAssertionFailed);
}

// Long property lists (a document may bring any number of unknown properties) are looked up
// through an index; it must answer as the walk of the list does.
TEST_F(SerializableObjectTest, LongPropertyListsFindNamesWithoutCase)
{
    auto f = New<TFixture>();
    for (int i = 0; i < 100; ++i) f->AddProperty("Extra" + std::to_string(i), svtInteger, i);
    f->AddProperty("Größe", svtString, "ü");
    const auto walk = [&f](std::string_view name) -> const TSerializableObjectProperty* {
        for (int i = 0; i < f->AllPropertyCount(); ++i)
            if (AnsiSameText(f->GetAllProperty(i).Name, name)) return &f->GetAllProperty(i);
        return nullptr;
    };
    for (const char* name : {"extra57", "LEVEL", "größe", "GRÖßE", "GRÖSSE", "Extra100", "secret"})
        EXPECT_EQ(f->FindProp(name), walk(name)) << name;
    EXPECT_EQ(f->FindProp("extra57"), &f->GetAllProperty(14 + 57));
    EXPECT_NE(f->FindProp("GRÖßE"), nullptr);
    EXPECT_EQ(Message([&] { f->AddProperty("EXTRA3", svtString); }), "Property EXTRA3 already exists");
    f->DeleteProperty("extra3");
    EXPECT_EQ(f->FindProp("Extra3"), nullptr);
    EXPECT_EQ(f->FindProp("Extra4"), &f->GetAllProperty(14 + 3));
    f->AddProperty("Extra3", svtInteger, 3);
    EXPECT_EQ(f->FindProp("EXTRA3"), &f->GetAllProperty(f->AllPropertyCount() - 1));
    EXPECT_EQ(f->FindProp(""), nullptr);
}

TEST_F(SerializableObjectTest, MissingEmptyAndDamagedFiles)
{
    TempRoot root;
    auto f = New<TFixture>();
    f->Int = 7;
    f->LoadFromFile((root / "missing.xml").string());
    EXPECT_EQ(f->Int, 7);
    const auto empty = root.writeFile("empty.xml", "");
    f->LoadFromFile(empty.string());
    EXPECT_EQ(f->Int, 7);

    const auto damaged = root.writeFile("damaged.kvr", "<object><ClassName>TFixture");
    const std::filesystem::path log = TLogger::GetLogger()->LogFile();
    const auto logged = std::filesystem::file_size(log);
    const std::string message = Message([&] { f->LoadFromFile(damaged.string()); });
    EXPECT_TRUE(message.ends_with(" in file " + damaged.string())) << message;
    EXPECT_EQ(ReadFile(damaged), "<object><ClassName>TFixture") << "loading never writes";
    // Logged as an error entry with the exception: its class and message, then its stack trace.
    const std::string entry = ReadFile(log).substr(logged);
    EXPECT_TRUE(entry.starts_with("Error [")) << entry;
    EXPECT_NE(entry.find(") Error loading file: " + damaged.string() + " E"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\r\nStack trace follows:\r\n"), std::string::npos) << entry;
}

// What a user sees names the file and the reason in words; source positions are for the log only.
TEST_F(SerializableObjectTest, LoadErrorsNameTheFileAndTheReasonWithoutSourcePositions)
{
    using namespace std::string_literals;
    TempRoot root;
    MemoryStream s;
    New<TFixtureChild>()->SaveToStream(s, smXML);
    std::string doc = s.Bytes();
    doc.replace(doc.find(PersistenceCommentUrl()), PersistenceCommentUrl().size(), "example.org");
    const std::string noUrl = root.writeFile("nourl.xml", doc).string();
    const std::filesystem::path log = TLogger::GetLogger()->LogFile();
    const auto logged = std::filesystem::file_size(log);
    auto f = New<TFixtureChild>();
    EXPECT_EQ(Message([&] { f->LoadFromFile(noUrl); }), "No maker's web address in the document in file " + noUrl);
    EXPECT_NE(ReadFile(log).substr(logged).find("(SerializerXmlDocument.cpp, line "), std::string::npos);

    const std::string utf16 = root.writeFile("utf16.xml", "\xFF\xFE<\0?\0x\0m\0l\0"s).string();
    EXPECT_EQ(Message([&] { f->LoadFromFile(utf16); }), "UTF-16 documents are not supported in file " + utf16);

    // Text in another encoding: a value, or the name of a property (which would become a new one).
    auto child = New<TFixtureChild>();
    child->Text = "Grüße";
    child->AddProperty("Straße", svtString, "x");
    MemoryStream good;
    child->SaveToStream(good, smXML);
    const std::pair<std::string, std::string> latin1Texts[] = {{"<PropValue>Grüße</PropValue>", "<PropValue>Gr\xFC\xDF" "e</PropValue>"},
                                                                {"<PropName>Straße</PropName>", "<PropName>Stra\xDF" "e</PropName>"}};
    for (const auto& [utf8, inLatin1] : latin1Texts) {
        std::string latin1 = good.Bytes();
        ASSERT_NE(latin1.find(utf8), std::string::npos) << utf8;
        latin1.replace(latin1.find(utf8), utf8.size(), inLatin1);
        const std::string file = root.writeFile("latin1.xml", latin1).string();
        const std::size_t line = std::count(latin1.begin(), latin1.begin() + latin1.find(inLatin1), '\n') + 1;
        EXPECT_EQ(Message([&] { f->LoadFromFile(file); }),
                  Format("The document is not UTF-8 text (line %d) in file ", {line}) + file);
    }

    // Values that do not convert are named as they are stored, also in a document-obscured
    // version-1 file, where numbers and Booleans may themselves be obscured.
    auto fixture = New<TFixture>();
    fixture->FindProp("Str")->SetFlags({});
    fixture->FindProp("Secret")->SetFlags({});
    for (const bool obscured : {false, true}) {
        MemoryStream v1;
        fixture->SaveToStream(v1, smXML, obscured ? TSerializationFlags{sfObscured} : TSerializationFlags{}, 1);
        std::string doc = v1.Bytes();
        doc.replace(doc.find("<Flag>False</Flag>"), 18, "<Flag>maybe</Flag>");
        const std::string file = root.writeFile("maybe.xml", doc).string();
        EXPECT_EQ(Message([&] { New<TFixture>()->LoadFromFile(file); }),
                  "'maybe' is not a valid boolean value in file " + file)
            << obscured;
    }

    // A text where the class has an object.
    MemoryStream v3;
    New<TFixture>()->SaveToStream(v3, smXML);
    std::string textDoc = v3.Bytes();
    const std::size_t item = textDoc.find("<ValueType>7</ValueType>", textDoc.find("<PropName>Child</PropName>"));
    ASSERT_NE(item, std::string::npos);
    textDoc.replace(item, 24, "<ValueType>1</ValueType>");
    const std::string textFile = root.writeFile("text.xml", textDoc).string();
    EXPECT_EQ(Message([&] { New<TFixture>()->LoadFromFile(textFile); }),
              "Property Child of TFixture holds an object, but the document stores text for it in file " + textFile);
}

// Only regular files are read: a FIFO (which would block), a device (which never ends), a folder and
// a file above the size limit are refused at once, naming the file and the reason.
TEST_F(SerializableObjectTest, NonFilesAndOversizedFilesAreRefused)
{
    TempRoot root;
    const std::string fifo = (root / "fifo.xml").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (root / "folder.xml").string();
    std::filesystem::create_directory(folder);
    const std::string big = root.writeFile("big.xml", std::string(2000, '<')).string();
    const std::int64_t limit = platform::MaxInputFileSize();
    platform::SetMaxInputFileSize(1000);
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "It is not a regular file"},
        {"/dev/zero", "It is not a regular file"},
        {folder, "It is a folder"},
        {big, "It is larger than the limit of 1000 bytes."},
    };
    auto f = New<TFixture>();
    for (const auto& [path, reason] : cases) {
        const std::string message = Message([&] { f->LoadFromFile(path); });
        EXPECT_TRUE(message.starts_with("Cannot open file \"" + path + "\". " + reason)) << message;
    }
    platform::SetMaxInputFileSize(limit);
}

// Documents this program saved load back and save to the very same bytes: texts with U+0000 and
// bytes that are not UTF-8, an object saved as nil, and a class name that begins with U+0000.
TEST_F(SerializableObjectTest, SavedDocumentsLoadAndSaveBackUnchangedOnDisk)
{
    using namespace std::string_literals;
    TempRoot root;
    auto fixture = New<TFixture>();
    fixture->Str = "A\0B"s;
    fixture->Child.reset();
    auto gone = TSerializableObject::CreateAnonymous("\0Gone"s);
    gone->AddProperty("Text", svtString, "\0"s);
    for (const auto mode : {smXML, smBinary}) {
        // Bytes that are not UTF-8: XML has no place for them (refused, the file left as it was).
        if (mode == smBinary) fixture->Lines->Add("A\xFF\xFEZ");
        for (TSerializableObject* saved : {static_cast<TSerializableObject*>(fixture.get()), gone.get()}) {
            const std::string path = (root / (saved == gone.get() ? "gone" : "fixture")).string() + std::to_string(mode);
            saved->SaveToFile(path, mode);
            const std::string before = ReadFile(path);
            // Loaded into an object of the same class (the base class takes the stored class name),
            // one that leaves its objects to others: an object its class owns is refused as nil.
            std::unique_ptr<TSerializableObject> back =
                saved == gone.get()
                    ? TSerializableObject::CreateAnonymous("TPlaceholder")
                    : std::unique_ptr<TSerializableObject>(
                          New<TFixture>([](TFixture& o) { o.SetManageObjectProperties(false); }));
            back->LoadFromFile(path);
            EXPECT_EQ(ObjectDifference(*saved, *back), "") << path;
            back->SaveToFile(path, mode);
            EXPECT_EQ(ReadFile(path), before) << path;
            if (mode == smXML && saved == fixture.get()) {
                EXPECT_NE(before.find("<![CDATA[A]]>&#0;<![CDATA[B]]>"), std::string::npos) << before;
                EXPECT_NE(before.find("<IsNil>True</IsNil>"), std::string::npos) << before;
                fixture->Lines->Add("A\xFF\xFEZ");
                EXPECT_TRUE(Message([&] { saved->SaveToFile(path, mode); })
                                .starts_with("Not supported: text that is not UTF-8 cannot be saved in an XML document"));
                EXPECT_EQ(ReadFile(path), before);
                fixture->Lines->Clear();
            } else if (mode == smXML) {
                EXPECT_NE(before.find("<ClassName>&#0;Gone</ClassName>"), std::string::npos) << before;
            }
        }
    }
}

// A write that fails (here at the file-size limit, as it fails on a full disk) names the file and
// the system's reason, and leaves the old file as it was with no temporary file beside it.
TEST_F(SerializableObjectTest, AFailedWriteNamesTheReasonAndKeepsTheOldFile)
{
    TempRoot root;
    const std::string path = (root / "docs/doc.xml").string();
    auto f = New<TFixture>();
    f->SaveToFile(path, smXML);
    const std::string before = ReadFile(path);
    f->Str = std::string(256 * 1024, 'x');

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string message = Message([&] { f->SaveToFile(path, smXML); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "Cannot create file \"" + path + "\". " + SysErrorMessage(EFBIG));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "docs"), {}), 1) << "no temporary left";
}

// Documents carry obscured values: new ones and the folders made for them are the user's alone; a
// file that exists keeps the mode it has.
TEST_F(SerializableObjectTest, NewDocumentsAndTheirFoldersAreOwnerOnly)
{
    TempRoot root;
    const auto mode = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    const auto path = root / "new/folder/doc.xml";
    auto f = New<TFixture>();
    f->SaveToFile(path.string(), smXML);
    EXPECT_EQ(mode(root / "new"), 0700u);
    EXPECT_EQ(mode(root / "new/folder"), 0700u);
    EXPECT_EQ(mode(path), 0600u);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    f->SaveToFile(path.string(), smXML);
    EXPECT_EQ(mode(path), 0640u);
}

TEST_F(SerializableObjectTest, VersionFollowsTheObjectsOwnFile)
{
    TempRoot root;
    const std::string path = (root / "v1.xml").string();
    auto first = New<TFlatFixture>();
    first->Rows->Add(New<TFixtureChild>());
    first->SaveToFile(path, smXML, {}, 1);

    auto f = New<TFlatFixture>([&](TFlatFixture& o) { o.SetRegistryFileName(path); });  // reads its file
    EXPECT_TRUE(f->LoadedFromFileRegistry());
    EXPECT_EQ(f->LoadedVersion(), 1);
    EXPECT_EQ(f->GetVersion(), 1);
    EXPECT_EQ(dynamic_cast<TFixtureChild*>(f->Rows->Items(0))->GetVersion(), 1) << "nested objects follow the file";
    f->SaveToFileRegistry(smXML);
    EXPECT_NE(ReadFile(path).find("version=1 obscured=False"), std::string::npos);

    // Objects put into the document after it was read join its version.
    f->Rows->Add(New<TFixtureChild>());
    f->AddProperty("Added", svtSerializableObject, {}, New<TFixtureChild>());
    f->SaveToFileRegistry(smXML);
    EXPECT_EQ(dynamic_cast<TFixtureChild*>(f->Rows->Items(1))->GetVersion(), 1);
    EXPECT_NE(ReadFile(path).find("version=1 obscured=False"), std::string::npos);
    auto reread = New<TFlatFixture>([&](TFlatFixture& o) { o.SetRegistryFileName(path); });
    EXPECT_EQ(reread->Rows->Count(), 2);
    EXPECT_NE(reread->FindProp("Added"), nullptr);

    // Not through its own file: the class's version.
    auto g = New<TFlatFixture>();
    MemoryStream s(ReadFile(path));
    g->LoadObjectFromStream(s);
    EXPECT_EQ(g->LoadedVersion(), 1);
    EXPECT_EQ(g->GetVersion(), 3);
}

}  // namespace
}  // namespace kelvara::test
