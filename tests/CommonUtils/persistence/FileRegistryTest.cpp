/*
 * Exercises objects stored in files under per-user, machine-wide and public folders, in place of
 * registry keys, and the application registry that keeps many such objects in one
 * application.info. A registry is obtained by application and folder type, is read from its file
 * on first use and stays in memory after that; items are found or created in it and written back
 * by SaveAppRegistry. Finalizing the unit drops the registries, which the tests use to play a new
 * program run. Items of unknown classes, version limits, damaged files and failed saves are
 * covered as well.
 */
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/PushedMessageProcessor.h"
#include "CommonUtils/persistence/VersionedSerializableObject.h"
#include "platform/KnownFolders.h"
#include "support/LoggingFixture.h"

namespace kelvara {

// Stored items of the tests: a base class and one derived from it, both of the registry's version.
class TRegDataBase : public TSerializableObject {
    KELVARA_CLASS(TRegDataBase, TSerializableObject)

public:
    // The same version as the registry that holds the item. TRegDataLater does not override this,
    // which is what sets it apart in the version test.
    std::int32_t GetDefaultVersion() const override { return 1; }
    std::string Value;

protected:
    TRegDataBase() = default;
};

// Has no property of its own. It serves to show that an item is found through its base class and
// that the inherited Value is stored with it.
class TRegDataDerived : public TRegDataBase {
    KELVARA_CLASS(TRegDataDerived, TRegDataBase)

protected:
    TRegDataDerived() = default;
};

// Items of the current version, one of them with an obscured value.
class TRegDataLater : public TSerializableObject {
    KELVARA_CLASS(TRegDataLater, TSerializableObject)

public:
    std::int32_t Number = 0;

protected:
    TRegDataLater() = default;
};

class TRegDataSecret : public TSerializableObject {
    KELVARA_CLASS(TRegDataSecret, TSerializableObject)

public:
    std::string Password;

protected:
    // The flag is set on the instance, so each new object has its Password obscured from the
    // start.
    TRegDataSecret() { FindProp("Password")->SetFlags({psfObscured}); }
};

// The names given here are the ones in the stored files. TRegDataDerived lists none because Value
// comes from its base.
KELVARA_DEFINE_CLASS(TRegDataBase, [](auto& c) { c.Property("Value", &TRegDataBase::Value); })
KELVARA_DEFINE_CLASS(TRegDataDerived)
KELVARA_DEFINE_CLASS(TRegDataLater, [](auto& c) { c.Property("Number", &TRegDataLater::Number); })
KELVARA_DEFINE_CLASS(TRegDataSecret, [](auto& c) { c.Property("Password", &TRegDataSecret::Password); })

namespace {

namespace fs = std::filesystem;

// Sets up a temporary home with logging, the registry unit and the four item classes.
class FileRegistryTest : public test::LoggingTestBase {
protected:
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        RegisterClasses<TRegDataBase, TRegDataDerived, TRegDataLater, TRegDataSecret>();
        // Makes qvaCurrent stand for qvaKelvara. The tests on the current application depend on
        // it, and one of them replaces it.
        GetCurrentApplicationIDProc = [] { return qvaKelvara; };
    }
    void TearDown() override
    {
        // The registries go first, while the temporary folders and the log are still there. The
        // hook and the folder setting are shared by the whole process, so they are put back too.
        FinalizeFileRegistryUnit();
        GetCurrentApplicationIDProc = nullptr;
        SetPublicDocumentsFolderSetting({});
        LoggingTestBase::TearDown();
    }

    std::string local() { return (root() / "home/.local/share").string(); }
    // Where the registry for qvaKelvara and frftUser keeps its file.
    fs::path appInfo() { return root() / "home/.local/share/Quorvane/Kelvara/application.info"; }

    // Returns the message of the exception, or a marker text if there was none. With the marker, a
    // call that wrongly succeeds fails the comparison with a readable difference.
    static std::string ErrorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<no exception>";
    }
};

TEST_F(FileRegistryTest, FolderTypesGiveTheirFolders)
{
    const std::string publicDocs = (root() / "Public/Documents").string();
    SetPublicDocumentsFolderSetting(publicDocs);
    EXPECT_EQ(GetRegistryFileName("a.xml", frftUser), local() + "/a.xml");
    // The same file as the next line gives: frftUser starts at the bare local folder, while
    // frftUserData already adds company and product.
    EXPECT_EQ(GetRegistryFileName("Quorvane/Kelvara/a.xml", frftUser), local() + "/Quorvane/Kelvara/a.xml");
    EXPECT_EQ(GetRegistryFileName("a.xml", frftUserData), local() + "/Quorvane/Kelvara/a.xml");
    EXPECT_EQ(GetRegistryFileName("a.xml", frftAdmin), (root() / "ProgramData/a.xml").string());
    EXPECT_EQ(GetRegistryFileName("a.xml", frftHidden), publicDocs + "/a.xml");
    EXPECT_EQ(GetRegistryFileName("a.xml", frftPublicDocuments), publicDocs + "/a.xml");

    // Without the local folder, frftUser goes on to the one in APPDATA, here home/.config. Once
    // that is gone too it raises, and does not make up a folder.
    env().unset(platform::kLocalAppDataVar);
    EXPECT_EQ(GetRegistryFileName("a.xml", frftUser), (root() / "home/.config/a.xml").string());
    root().unsetWindowsFolders();
    EXPECT_EQ(ErrorOf([] { GetRegistryFileName("a.xml", frftUser); }),
              "Neither LOCALAPPDATA nor APPDATA environment variables are set.");
    EXPECT_EQ(ErrorOf([] { GetRegistryFileName("a.xml", frftAdmin); }), "ALLUSERSPROFILE environment variable not set.");
    // The setting is there but the folder cannot be had, which must raise just as a missing
    // variable does.
    SetPublicDocumentsFolderSetting(root().unwritablePath().string());
    EXPECT_EQ(ErrorOf([] { GetRegistryFileName("a.xml", frftHidden); }), "Cannot get public documents folder.");
}

TEST_F(FileRegistryTest, RegistryPathsMapToFolderTypesAndFiles)
{
    using namespace platform;
    // The "Software" part is dropped, the rest becomes a relative path with slashes, and the key
    // chooses the folder type: current user gives frftUser, local machine frftAdmin.
    const auto mapped = MapRegistryPath("application.data", HKEY_CURRENT_USER, "Software\\Quorvane\\Kelvapp");
    EXPECT_EQ(mapped.FileName, "Quorvane/Kelvapp/application.data");
    EXPECT_EQ(mapped.FolderType, frftUser);
    // A leading backslash and "SOFTWARE" in capitals are accepted as well.
    const auto leading = MapRegistryPath("x", HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Quorvane\\Kelvapp");
    EXPECT_EQ(leading.FileName, "Quorvane/Kelvapp/x");
    EXPECT_EQ(leading.FolderType, frftAdmin);

    EXPECT_EQ(ErrorOf([] { MapRegistryPath("x", HKEY_CLASSES_ROOT, "Software\\A\\B"); }),
              "Key HKEY_CLASSES_ROOT is not supported for file persistance.");
    // A key without a known name is given in hexadecimal, so 0x1234 reads as 1234.
    EXPECT_EQ(ErrorOf([] { MapRegistryPath("x", HKEY(0x1234), "Software\\A\\B"); }),
              "Key 1234 is not supported for file persistance.");
    // After "Software" at least two more parts are needed, and here there is one. The rfind with
    // position 0 tests for the beginning of the message, as more text may follow.
    EXPECT_EQ(ErrorOf([] { MapRegistryPath("x", HKEY_CURRENT_USER, "Software\\Quorvane"); }).rfind("Path too short? Software\\Quorvane", 0), 0u);
    EXPECT_EQ(ErrorOf([] { MapRegistryPath("x", HKEY_CURRENT_USER, "System\\A\\B"); }).rfind("path not from \"Software\" System\\A\\B", 0), 0u);
}

// Objects read and write their files by file-registry name and folder type, or by registry key and
// path; an object of a class this program does not know comes back as an anonymous one.
TEST_F(FileRegistryTest, ObjectsLoadAndSaveByRegistryName)
{
    using namespace platform;
    const std::string folder = local() + "/Quorvane/Kelvapp/";
    auto item = New<TRegDataBase>();
    item->Value = "kept";
    item->SaveToFileRegistry("Quorvane/Kelvapp/item.xml", frftUser, smXML);
    ASSERT_TRUE(fs::exists(folder + "item.xml"));
    EXPECT_FALSE(item->LoadedFromFileRegistry()) << "saving under another name changes no state";

    auto byName = New<TRegDataBase>();
    byName->LoadFromFileRegistry("Quorvane/Kelvapp/item.xml", frftUser);
    EXPECT_EQ(byName->Value, "kept");
    // Loading records the full path of the file, not the relative name that was passed in.
    EXPECT_EQ(byName->RegistryFileName(), folder + "item.xml");
    auto byKey = New<TRegDataBase>();
    // The same file by another route: key and path are mapped to frftUser and Quorvane/Kelvapp.
    byKey->LoadFromFileRegistry("item.xml", HKEY_CURRENT_USER, "Software\\Quorvane\\Kelvapp");
    EXPECT_EQ(byKey->Value, "kept");

    auto gone = TSerializableObject::CreateAnonymous("TGoneData");
    gone->AddProperty("Value", svtString, "from an older program");
    gone->SaveToFileRegistry("Quorvane/Kelvapp/gone.xml", frftUser, smXML);
    // Both ways of making the object are held to the same results: by file name and folder type,
    // and by registry key and path with the carrying class given.
    const std::function<std::unique_ptr<TSerializableObject>()> creations[] = {
        [] { return CreateAnonymousFromFileRegistry("TGoneData", "Quorvane/Kelvapp/gone.xml", frftUser); },
        [] {
            return CreateAnonymousFromFileRegistry("TGoneData", "gone.xml", HKEY_CURRENT_USER,
                                                   "Software\\Quorvane\\Kelvapp",
                                                   TVersionedSerializableObject::StaticClass());
        },
    };
    for (const auto& create : creations) {
        const auto back = create();
        EXPECT_EQ(back->ActualClassName(), "TGoneData");
        EXPECT_EQ(back->RegistryFileName(), folder + "gone.xml");
        EXPECT_TRUE(back->LoadedFromFileRegistry());
        EXPECT_EQ(back->GetPropertyValue("Value"), PropertyValue("from an older program"));
    }
    // Without a file the object starts empty and knows where it will be saved.
    const auto fresh = CreateAnonymousFromFileRegistry("TGoneData", "none.xml", frftUser);
    EXPECT_FALSE(fresh->LoadedFromFileRegistry());
    EXPECT_EQ(fresh->RegistryFileName(), local() + "/none.xml");
}

TEST_F(FileRegistryTest, ItemsAreFoundByClassOrNameAndCreatedOnce)
{
    TFileRegistry& reg = GetAppRegistry(qvaCurrent, frftUser);
    // The current application is resolved before the registry is looked up, so both calls give one
    // and the same instance. Another folder type gives another registry.
    EXPECT_EQ(&reg, &GetAppRegistry(qvaKelvara, frftUser));
    EXPECT_NE(&reg, &GetAppRegistry(qvaKelvara, frftUserData));
    // GetData just looks and returns null for an absent item; GetOrCreate is the one that adds it.
    EXPECT_EQ(reg.GetData<TRegDataBase>(), nullptr);

    TRegDataDerived& derived = reg.GetOrCreate<TRegDataDerived>();
    // The second call returns the first item, so a program can ask again and again without adding
    // duplicates.
    EXPECT_EQ(&reg.GetOrCreate<TRegDataDerived>(), &derived);
    EXPECT_EQ(reg.GetData<TRegDataBase>(), &derived);  // a base class finds the derived item
    EXPECT_EQ(reg.GetData("TRegDataDerived"), &derived);
    EXPECT_EQ(reg.GetData("tregdataderived"), nullptr);  // names compare with case

    TSerializableObject& unknown = reg.GetOrCreate("TSomeOtherProgramsData");
    EXPECT_TRUE(unknown.IsAnonymous());
    // An item of an unknown class is created with the registry's version, 1. The cast relies on
    // its being carried by TVersionedSerializableObject.
    EXPECT_EQ(static_cast<TVersionedSerializableObject&>(unknown).OverrideVersion, 1);
    unknown.AddProperty("Colour", svtString, std::string("blue"));
    EXPECT_EQ(&reg.GetOrCreate("TSomeOtherProgramsData"), &unknown);
    derived.Value = "kept";

    EXPECT_TRUE(SaveAppRegistry(qvaCurrent, frftUser));
    ASSERT_TRUE(fs::exists(root() / "home/.local/share/Quorvane/Kelvara/application.info"));
    FinalizeFileRegistryUnit();  // a new process: the registry reads its file again

    // The registry is fetched anew. The earlier references reg, derived and unknown belong to the
    // one just dropped and are not used from here on.
    TFileRegistry& again = GetAppRegistry(qvaKelvara, frftUser);
    ASSERT_NE(again.GetData<TRegDataDerived>(), nullptr);
    EXPECT_EQ(again.GetData<TRegDataDerived>()->Value, "kept");
    TSerializableObject* back = again.GetData("TSomeOtherProgramsData");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPropertyValue("Colour"), PropertyValue(std::string("blue")));
}

// Every program of the maker keeps its items in the one application.info. An item of a class this
// program does not know is kept with exactly the properties it was stored with, also when one of
// them is named like the registry's own list, and the file is written back byte for byte.
TEST_F(FileRegistryTest, AnotherProgramsItemIsWrittenBackAsStored)
{
    // XML and binary, each with and without a property called Data, make four rounds, and each
    // starts without a file.
    for (const TSerializationMode mode : {smXML, smBinary}) {
        for (const bool ownData : {false, true}) {
            SCOPED_TRACE(std::string(mode == smXML ? "XML" : "binary") + (ownData ? ", with its own Data" : ""));
            {
                // The file as the other program leaves it, with an item of ours from an earlier run.
                auto theirs = New<TFileRegistry>();
                theirs->GetOrCreate<TRegDataBase>().Value = "ours";
                auto item = TSerializableObject::CreateAnonymous("TLintroveFormData",
                                                                 TVersionedSerializableObject::StaticClass());
                // Gives the item the version that the registry has, as an item created through the
                // registry would get.
                static_cast<TVersionedSerializableObject&>(*item).OverrideVersion = 1;
                item->AddProperty("Window", svtString, "120,80,640,480");
                item->AddProperty("Theme", svtInteger, 2);
                // Data is also the name of the registry's own list of items, so a reader that
                // mixes up the two levels would go wrong here.
                if (ownData) item->AddProperty("Data", svtString, "its own");
                theirs->AddData(std::move(item));
                theirs->SaveToFileRegistry(appInfo().string(), mode);
            }
            // The bytes as the other program left them, for the comparison after saving.
            const std::string stored = test::ReadFile(appInfo());

            TFileRegistry& reg = GetAppRegistry(qvaKelvara, frftUser);
            // A damaged file is moved to a backup name, so a backup here would mean that this file
            // could not be read.
            EXPECT_FALSE(fs::exists(appInfo().parent_path() / "application_Backup_0.info")) << "taken for damaged";
            TSerializableObject* item = reg.GetData("TLintroveFormData");
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->ClassName(), "TVersionedSerializableObject");
            // The properties added above and nothing more: Window and Theme, and Data in the
            // rounds that have it. The next check needs them in their stored order.
            ASSERT_EQ(item->AllPropertyCount(), ownData ? 3 : 2);
            EXPECT_EQ(item->GetAllProperty(0).Name, "Window");
            EXPECT_EQ(item->GetPropertyValue("Theme"), PropertyValue(2));
            if (ownData) {
                EXPECT_EQ(item->GetPropertyValue("Data"), PropertyValue("its own"));
            }
            ASSERT_NE(reg.GetData<TRegDataBase>(), nullptr);

            // SaveAppRegistry takes no mode and writes XML, so in the binary rounds the registry
            // is saved directly in the mode of the stored file. Otherwise the bytes could not
            // match.
            if (mode == smXML) EXPECT_TRUE(SaveAppRegistry(qvaKelvara, frftUser));
            else reg.SaveToFileRegistry(smBinary);
            EXPECT_EQ(test::ReadFile(appInfo()), stored);

            // A new item of ours beside it leaves the other program's as it was.
            reg.GetOrCreate<TRegDataDerived>();
            EXPECT_TRUE(SaveAppRegistry(qvaKelvara, frftUser));
            // Drops the registry so that the next lookup reads what was just written and does not
            // answer from memory.
            FinalizeFileRegistryUnit();
            TSerializableObject* again = GetAppRegistry(qvaKelvara, frftUser).GetData("TLintroveFormData");
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->AllPropertyCount(), ownData ? 3 : 2);
            // The registry and its file both go, so the next round reads the file that it writes
            // itself.
            FinalizeFileRegistryUnit();
            fs::remove(appInfo());
        }
    }
}

// A registry of version 1 holds items of a newer default version in its own version, whether or
// not its file existed before; an item whose obscured values version 1 cannot keep is refused,
// naming the property, and the file stays as it was.
TEST_F(FileRegistryTest, NewItemsTakeTheRegistrysVersionOnTheFirstRunAsLater)
{
    // The first run finds no file and the second finds the one the first left. Number is set to
    // the run's own value, so a second run that kept the old item unchanged would be noticed.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TFileRegistry& reg = GetAppRegistry(qvaKelvara, frftUser);
        reg.GetOrCreate<TRegDataLater>().Number = run;
        EXPECT_TRUE(SaveAppRegistry(qvaKelvara, frftUser));
        // Needed before the check, which would otherwise see the object in memory and say nothing
        // about the file.
        FinalizeFileRegistryUnit();
        ASSERT_NE(GetAppRegistry(qvaKelvara, frftUser).GetData<TRegDataLater>(), nullptr);
        EXPECT_EQ(GetAppRegistry(qvaKelvara, frftUser).GetData<TRegDataLater>()->Number, run);
        FinalizeFileRegistryUnit();
    }
    const std::string before = test::ReadFile(appInfo());
    // The assignment itself is accepted; the refusal comes when the registry is saved.
    GetAppRegistry(qvaKelvara, frftUser).GetOrCreate<TRegDataSecret>().Password = "p@ss";
    const std::string error = ErrorOf([] { SaveAppRegistry(qvaKelvara, frftUser); });
    EXPECT_EQ(error, "Not supported: property Password of TRegDataSecret is obscured, which a version-1 document "
                     "cannot keep");
    // The file still holds the items of the second run, so a refused save does not leave a
    // half-written or emptied file behind.
    EXPECT_EQ(test::ReadFile(appInfo()), before);
}

TEST_F(FileRegistryTest, OnlyFileStoredApplicationsAreSaved)
{
    EXPECT_TRUE(IsFileStoredApp(qvaCurrent));
    EXPECT_TRUE(IsFileStoredApp(qvaLintrove));
    // The result is true although there is nothing to save: it tells that the application is one
    // stored in files, not that a file was written.
    EXPECT_TRUE(SaveAppRegistry(qvaKelvaraAddin, frftUser));  // never created: nothing written
    EXPECT_FALSE(fs::exists(appInfo()));
    // An application that is not stored in files. Saving it returns false and does not raise.
    GetCurrentApplicationIDProc = [] { return TQuorvaneApplication(12); };
    EXPECT_FALSE(IsFileStoredApp(qvaCurrent));
    EXPECT_FALSE(SaveAppRegistry(qvaCurrent, frftUser));
    // Without the hook there is no current application to resolve, and asking for its registry is
    // an assertion failure.
    GetCurrentApplicationIDProc = nullptr;
    EXPECT_THROW(GetAppRegistry(qvaCurrent, frftUser), EAssertionFailed);
}

// The values of a damaged file (the language, the recent files ...) start afresh: the file is kept
// aside, and the user is told where, as for a damaged user profile. The list of stored objects is
// the registry's own: stored as nil or missing, the file is damaged (the program failed on it).
TEST_F(FileRegistryTest, ADamagedFileIsMovedAsideLoggedAndTold)
{
    // Takes the list away before writing, which gives a well-formed document whose Data is marked
    // as nil.
    const std::string nilData = [] {
        auto stored = New<TFileRegistry>();
        stored->Data.reset();
        return stored->ToString(smXML);
    }();
    std::string noData = nilData;
    // 19 is the length of the text being replaced: 7 for the opening tag, 4 for True and 8 for the
    // closing tag. The result claims that the list is there but has no object in it. If the text
    // were not found, replace would throw and the test would fail.
    noData.replace(noData.find("<IsNil>True</IsNil>"), 19, "<IsNil>False</IsNil>");
    const struct {
        const char* name;
        std::string bytes;
        // What the user's message must give as the reason. It is left empty for the first case,
        // where just the text in front of the reason is checked.
        std::string reason;
    } cases[] = {
        {"cut short", "<TFileRegistry><broken", ""},
        {"list stored as nil", nilData, "Property Data of TFileRegistry is stored as nil"},
        {"list missing", noData, "Property Data of TFileRegistry holds no stored object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files from the previous case would change which backup name is free. Removing one that
        // is not there is no error.
        for (const char* file : {"application.info", "application_Backup_0.info", "application_Backup_1.info"})
            fs::remove(appInfo().parent_path() / file);
        FinalizeFileRegistryUnit();  // the registries are read once per process
        InitializeFileRegistryUnit();
        // The log goes on from case to case, so its size is kept and later just the part after it
        // is searched.
        const auto logged = fs::exists(defaultLog()) ? fs::file_size(defaultLog()) : 0;
        // Backup 0 is taken, so the damaged file has to become backup 1, and the older backup must
        // keep its content.
        root().writeFile("home/.local/share/Quorvane/Kelvara/application_Backup_0.info", "an older backup");
        root().writeFile("home/.local/share/Quorvane/Kelvara/application.info", c.bytes);
        TFileRegistry& reg = GetAppRegistry(qvaKelvara, frftUser);
        // The list is there and empty in all three cases, also where the file had it as nil, so
        // the registry can be used at once.
        EXPECT_EQ(reg.Data->Count(), 0);
        EXPECT_EQ(reg.GetData(TRegDataBase::StaticClass()), nullptr);
        EXPECT_FALSE(fs::exists(appInfo()));
        // The damaged file is kept byte for byte, so nothing the user had in it is lost.
        EXPECT_EQ(test::ReadFile(appInfo().parent_path() / "application_Backup_1.info"), c.bytes);
        EXPECT_EQ(test::ReadFile(appInfo().parent_path() / "application_Backup_0.info"), "an older backup");
        const std::string log = test::ReadFile(defaultLog()).substr(logged);
        EXPECT_NE(log.find("Error loading file registry " + appInfo().string() + ". Assuming corrupt and moving it aside."),
                  std::string::npos)
            << log;
        const auto pushed = PushedMessages();
        // Exactly one message, asserted because the next checks read the first element.
        ASSERT_EQ(pushed.size(), 1u);
        EXPECT_EQ(pushed[0].Msg.rfind("Cannot load the settings file \"" + appInfo().string() + "\": " + c.reason, 0), 0u)
            << pushed[0].Msg;
        EXPECT_NE(pushed[0].Msg.find("\nIt was kept as \"" + (appInfo().parent_path() / "application_Backup_1.info").string() +
                                     "\", and the settings it held start afresh."),
                  std::string::npos)
            << pushed[0].Msg;
        // Without this the next case would find two messages and fail.
        FreePushedMessageProcessor();  // drops the queue
        reg.GetOrCreate<TRegDataBase>().Value = "fresh";
        // The old name is free again after the move, so saving creates a new file there.
        EXPECT_TRUE(SaveAppRegistry(qvaKelvara, frftUser));
        EXPECT_TRUE(fs::exists(appInfo()));
    }
}

TEST_F(FileRegistryTest, AFailedSaveRaisesNamingTheFile)
{
    // The machine-wide folder is read only for users; a path through a regular file fails for root too.
    env().set(platform::kAllUsersProfileVar, root().unwritablePath().string());
    // An item has to be created first: for a registry that was never asked for, SaveAppRegistry
    // writes nothing and reports success.
    GetAppRegistry(qvaKelvara, frftAdmin).GetOrCreate<TRegDataBase>();
    const std::string error = ErrorOf([] { SaveAppRegistry(qvaKelvara, frftAdmin); });
    // The message must contain the path, so that the user learns which file could not be written.
    EXPECT_NE(error.find(root().unwritablePath().string()), std::string::npos) << error;
}

}  // namespace
}  // namespace kelvara
