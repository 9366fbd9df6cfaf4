// Form placement over a form of the tests' own: the file, the take-over of older places, the
// bounds that are applied and those that are not, and a damaged file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>

#include "CommonUtils/PushedMessageProcessor.h"
#include "CommonUtils/persistence/XmlDocument.h"
#include "Common/Registration.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "UserComponents/FormInfo.h"
#include "UserComponents/FormInfoNames.h"
#include "platform/Registry.h"
#include "support/LoggingFixture.h"

namespace kelvara::test {
namespace {

namespace fs = std::filesystem;
using platform::TRegistry;

// A form without a window: each setter just stores its value. Tests write the fields to play the
// user who moves or maximises the form, then read them to see what TFormInfo applied. The screen
// of 1280 by 1024 is what stored bounds are measured against.
class TestForm : public TPlacedForm {
public:
    std::string name = "Form1";
    TWindowState state = wsNormal;
    bool restoresMaximized = false;
    TFormBounds bounds{100, 80, 640, 480};  // as designed
    TPosition position = poDesigned;
    TFormBounds screen{0, 0, 1280, 1024};

    std::string ClassName() const override { return "TForm1"; }
    std::string Name() const override { return name; }
    TWindowState WindowState() const override { return state; }
    bool RestoresMaximized() const override { return restoresMaximized; }
    void SetWindowState(TWindowState s) override { state = s; }
    TFormBounds Bounds() const override { return bounds; }
    void SetBounds(const TFormBounds& b) override { bounds = b; }
    TPosition Position() const override { return position; }
    void SetPosition(TPosition p) override { position = p; }
    TFormBounds Screen() const override { return screen; }
};

class FormInfoTest : public LoggingTestBase {
protected:
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeSerializableUnit();
        InitializeFormInfoUnit();
    }

    fs::path file() { return root() / "home/.local/share/Quorvane/Kelvapp/FormInfos.xml"; }
    // A fresh component as a form carries it, stored under the application "Kelvapp".
    TFormInfo info(TestForm& form)
    {
        TFormInfo fi(form);
        fi.AppName = "Kelvapp";
        return fi;
    }
    // Puts the form as the user would leave it and saves. fi must have been made over this same
    // form, because Save takes no form and reads the one given to the constructor of fi.
    static void saveAs(TestForm& form, TWindowState state, TFormBounds bounds, TFormInfo& fi)
    {
        form.state = state;
        form.bounds = bounds;
        fi.Save();
    }
    static bool keyExists(const std::string& key)
    {
        TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        return reg.KeyExists(key);
    }
    std::size_t pushed() const { return PushedMessages().size(); }
};

TEST_F(FormInfoTest, FirstRunStoresTheFormAsDesignedAndLeavesItSo)
{
    TestForm form;
    TFormInfo fi = info(form);
    // No file exists yet and Save is not called, so the file checked below is written by Load
    // itself. The position policy still changes, from poDesigned to poDefault.
    fi.Load();
    EXPECT_EQ(form.bounds, (TFormBounds{100, 80, 640, 480}));
    EXPECT_EQ(form.state, wsNormal);
    EXPECT_EQ(form.position, poDefault);
    XmlDocument xml;
    xml.Load(ReadFile(file()));
    // The name is stored in lower case, so Form1 is found as form1; the test with FORM1 depends on
    // this.
    EXPECT_THAT(ReadFile(file()), ::testing::HasSubstr("form1"));
}

TEST_F(FormInfoTest, SaveThenLoadRestoresStateAndBounds)
{
    TestForm form;
    TFormInfo fi = info(form);
    // The right edge is -20 + 800 = 780 and the bottom edge 30 + 600 = 630, both within 1280 by
    // 1024.
    saveAs(form, wsNormal, {-20, 30, 800, 600}, fi);  // a negative left that keeps the edges on screen

    TestForm next;
    TFormInfo(info(next)).Load();
    EXPECT_EQ(next.bounds, (TFormBounds{-20, 30, 800, 600}));
    EXPECT_EQ(next.state, wsNormal);

    // Maximised: comes back maximised; the file keeps the bounds of the last normal state.
    saveAs(form, wsMaximized, {0, 0, 1280, 1024}, fi);
    TestForm maximised;
    TFormInfo(info(maximised)).Load();
    EXPECT_EQ(maximised.state, wsMaximized);
    EXPECT_EQ(maximised.bounds, (TFormBounds{100, 80, 640, 480}));  // as designed: stored bounds unused
    saveAs(form, wsNormal, {10, 10, 300, 200}, fi);
    TestForm restored;
    TFormInfo(info(restored)).Load();
    EXPECT_EQ(restored.bounds, (TFormBounds{10, 10, 300, 200}));
}

TEST_F(FormInfoTest, MinimisedFormComesBackInTheStateItWouldRestoreTo)
{
    TestForm form;
    TFormInfo fi = info(form);
    form.restoresMaximized = false;
    saveAs(form, wsMinimized, {50, 60, 700, 500}, fi);
    TestForm a;
    TFormInfo(info(a)).Load();
    EXPECT_EQ(a.state, wsNormal);
    EXPECT_EQ(a.bounds, (TFormBounds{50, 60, 700, 500}));

    // The bounds are the same as before and only restoresMaximized differs, so it alone decides
    // which state is stored for a minimised form.
    form.restoresMaximized = true;
    saveAs(form, wsMinimized, {50, 60, 700, 500}, fi);
    TestForm b;
    TFormInfo(info(b)).Load();
    EXPECT_EQ(b.state, wsMaximized);
}

TEST_F(FormInfoTest, StoredBoundsApplyOnlyWhenTheyFitTheScreen)
{
    // Bounds are left, top, width and height. The first case ends exactly at 1280 and 1024, which
    // still fits. Too far are 700 + 600 = 1300, past 1280, and 700 + 400 = 1100, past 1024. A form
    // wholly off the screen ends below zero, at -2000 + 800 = -1200 or -900 + 600 = -300. A width
    // or height of 0 rules out the bounds even when the corner is on the screen.
    const struct {
        const char* name;
        TFormBounds stored;
        bool applied;
    } cases[] = {
        {"inside", {0, 0, 1280, 1024}, true},
        {"negative left and top, edges on screen", {-8, -8, 1000, 700}, true},
        {"right edge beyond", {700, 0, 600, 400}, false},
        {"bottom edge beyond", {0, 700, 600, 400}, false},
        {"on a monitor left of this one", {-2000, 0, 800, 600}, false},
        {"above the screen", {0, -900, 800, 600}, false},
        {"no width", {10, 10, 0, 400}, false},
        {"no height", {10, 10, 400, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestForm form;
        TFormInfo fi = info(form);
        saveAs(form, wsNormal, c.stored, fi);
        TestForm next;
        TFormInfo(info(next)).Load();
        const TFormBounds designed{100, 80, 640, 480};
        EXPECT_EQ(next.bounds, c.applied ? c.stored : designed);
    }
}

TEST_F(FormInfoTest, PositionNotRecordedKeepsThePolicyPlace)
{
    TestForm form;
    form.name = "langForm";
    TFormInfo fi = info(form);
    fi.recordPosition = false;
    fi.DefaultPositionSizeAndNotPos = poScreenCenter;
    saveAs(form, wsNormal, {5, 6, 500, 400}, fi);
    TestForm next;
    next.name = "langForm";
    TFormInfo ni = info(next);
    ni.recordPosition = false;
    ni.DefaultPositionSizeAndNotPos = poScreenCenter;
    ni.Load();
    EXPECT_EQ(next.position, poScreenCenter);
    // The size is the stored 500 by 400, while left and top stay at the designed 100 and 80 and
    // not the 5 and 6 the form had when saved.
    EXPECT_EQ(next.bounds, (TFormBounds{100, 80, 500, 400}));
}

TEST_F(FormInfoTest, FormNamesDifferingInCaseShareOneEntry)
{
    TestForm form;
    TFormInfo fi = info(form);
    saveAs(form, wsNormal, {1, 2, 300, 200}, fi);
    TestForm other;
    other.name = "FORM1";
    TFormInfo(info(other)).Load();
    EXPECT_EQ(other.bounds, (TFormBounds{1, 2, 300, 200}));
}

TEST_F(FormInfoTest, OlderRegistryValuesAreTakenOverOnceAndRemoved)
{
    {
        TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("Software\\Quorvane\\Kelvapp\\Form1", true));
        // Here false stands for maximised and true for normal, as the two halves of this test
        // show. The bounds of a maximised form are not applied, so the lone Width does not matter.
        reg.WriteBool("WindowState", false);
        reg.WriteInteger("Width", 900);
    }
    TestForm form;
    TFormInfo(info(form)).Load();
    EXPECT_EQ(form.state, wsMaximized);
    EXPECT_FALSE(keyExists("Software\\Quorvane\\Kelvapp\\Form1"));
    EXPECT_FALSE(keyExists("Software\\Quorvane\\Kelvapp"));  // left empty, so removed
    EXPECT_TRUE(fs::exists(file()));

    // A sibling keeps the program's key; a value of another type ends the take-over quietly, and the
    // fields not read stay 0, so the half-read bounds are not applied.
    {
        TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("Software\\Quorvane\\Kelvapp\\Update", true));
        reg.WriteBool("WindowState", true);
        reg.WriteInteger("Width", 900);
        // Reading stops at this text where a number is expected, so Height stays 0, and a height
        // of 0 fails the rule for usable bounds although Width was 900.
        reg.WriteString("Height", "tall");
        // The leading backslash starts the path at the root key and not at the Update key just
        // opened, so Other becomes a sibling of Update and Kelvapp is not left empty.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quorvane\\Kelvapp\\Other", true));
    }
    TestForm update;
    update.name = "Update";
    TFormInfo(info(update)).Load();
    EXPECT_EQ(update.state, wsNormal);
    EXPECT_EQ(update.bounds, (TFormBounds{100, 80, 640, 480}));
    EXPECT_FALSE(keyExists("Software\\Quorvane\\Kelvapp\\Update"));
    EXPECT_TRUE(keyExists("Software\\Quorvane\\Kelvapp"));
}

TEST_F(FormInfoTest, OldDatFileIsTakenOver)
{
    TestForm form;
    TFormInfo fi = info(form);
    saveAs(form, wsNormal, {3, 4, 500, 300}, fi);
    // Renaming the file just saved gives a .dat with known content and leaves no .xml, so the
    // bounds found below can only come from the .dat.
    fs::rename(file(), fs::path(file()).replace_extension(".dat"));
    TestForm next;
    TFormInfo(info(next)).Load();
    EXPECT_EQ(next.bounds, (TFormBounds{3, 4, 500, 300}));
    EXPECT_FALSE(fs::exists(fs::path(file()).replace_extension(".dat")));
}

// A file that cannot be read, or whose content is not a list of placements, is moved aside under
// the next free backup name, and the form opens as designed.
TEST_F(FormInfoTest, DamagedFileIsMovedAsideAndTheFormOpensAsDesigned)
{
    const auto saved = [&](const std::function<void(TFormInfos&)>& change) {
        auto infos = New<TFormInfos>();
        change(*infos);
        return infos->ToString(smXML);
    };
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"cut short", "<object><ClassName>TFormInfos</Class"},
        {"no list of forms", saved([](TFormInfos& infos) { infos.Forms.reset(); })},
        // The ordinary layout under a header that says "Compact" would load as no placements.
        {"flagged compact", [&] {
             std::string text = saved([](TFormInfos& infos) { infos.Forms->Add("form1", New<TFormInfoData>()); });
             // The text replaced, flags="", is 8 characters long. If the header ever lost it, find
             // would give npos and replace would throw, so the case cannot quietly test an
             // undamaged file.
             return text.replace(text.find("flags=\"\""), 8, "flags=\"Compact\"");
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file().parent_path());
        // Backup_0 is taken, so the next free name for the damaged file is Backup_1.
        root().writeFile("home/.local/share/Quorvane/Kelvapp/FormInfos_Backup_0.xml", "earlier");
        root().writeFile("home/.local/share/Quorvane/Kelvapp/FormInfos.xml", c.content);
        const std::size_t before = pushed();
        TestForm form;
        TFormInfo(info(form)).Load();
        EXPECT_EQ(ReadFile(root() / "home/.local/share/Quorvane/Kelvapp/FormInfos_Backup_1.xml"), c.content);
        EXPECT_EQ(form.bounds, (TFormBounds{100, 80, 640, 480}));
        EXPECT_EQ(form.state, wsNormal);
        EXPECT_EQ(pushed(), before);  // recovered: no message
        auto infos = New<TFormInfos>();
        EXPECT_NO_THROW(infos->LoadFromFile(file().string()));
        EXPECT_EQ(infos->Forms->Count(), 1);
    }
}

// An entry of the form's name that holds an object of another class (one the program knows) is
// replaced: before, every start added an entry beside it that was never found again, so the file
// grew and the placement was never remembered. A file grown that way keeps one entry per form. The
// other forms' entries stay as they are.
TEST_F(FormInfoTest, EntryOfAnotherClassIsReplacedAndTheFileDoesNotGrow)
{
    InitializeRegistrationUnit();  // TBasicRegistrationData, the class the foreign entry holds
    // Makes a placement in the normal state, for which WindowsState is true. The assignment
    // between the two ties copies left, top, width and height pairwise.
    const auto placement = [](TFormBounds b) {
        auto data = New<TFormInfoData>();
        data->WindowsState = true;
        std::tie(data->Left, data->Top, data->Width, data->Height) = std::tie(b.Left, b.Top, b.Width, b.Height);
        return data;
    };
    const TFormBounds designed{100, 80, 640, 480}, earlier{30, 40, 600, 400};
    const struct {
        const char* name;
        bool grown;
        TFormBounds firstStart;
    } cases[] = {{"foreign entry", false, designed}, {"grown by earlier starts", true, earlier}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto infos = New<TFormInfos>();
            infos->Forms->Add("form1", New<TBasicRegistrationData>());
            infos->Forms->Add("langform", placement({5, 6, 500, 300}));
            // The grown file has form1 three more times, at left 30, 31 and 32, after the foreign
            // entry. firstStart expects left 30, so the first real placement counts and not the
            // last.
            if (c.grown)
                for (int i = 0; i < 3; ++i) infos->Forms->Add("form1", placement({earlier.Left + i, 40, 600, 400}));
            infos->SaveToFile(file().string(), smXML);
        }
        std::uintmax_t size = 0;
        for (int start = 0; start < 4; ++start) {
            SCOPED_TRACE(start);
            TestForm form;
            TFormInfo fi = info(form);
            fi.Load();
            EXPECT_EQ(form.state, wsNormal);
            // What the start before saved: start 2 expects left 40 + 2 - 1 = 41. For start 0 the
            // value is not used, as firstStart applies.
            const TFormBounds remembered{40 + start - 1, 50, 700, 500};
            EXPECT_EQ(form.bounds, start == 0 ? c.firstStart : remembered);
            saveAs(form, wsNormal, {40 + start, 50, 700, 500}, fi);  // moved, then closed
            // Start 0 may change the size because it clears the surplus entries; after that the
            // size must hold. It can be compared exactly because the left edges 40 to 43 have the
            // same number of digits.
            if (start > 0) EXPECT_EQ(fs::file_size(file()), size);
            size = fs::file_size(file());
        }
        auto infos = New<TFormInfos>();
        infos->LoadFromFile(file().string());
        ASSERT_EQ(infos->Forms->Count(), 2);
        // The foreign entry that stood before langform is gone, so langform moves to index 0 and
        // form1 follows it, with the left edge 40 + 3 = 43 saved by the last start.
        EXPECT_EQ(infos->Forms->Strings(0), "langform");
        EXPECT_EQ(dynamic_cast<TFormInfoData&>(*infos->Forms->Objects(0)).Width, 500);
        EXPECT_EQ(infos->Forms->Strings(1), "form1");
        EXPECT_EQ(dynamic_cast<TFormInfoData&>(*infos->Forms->Objects(1)).Left, 43);
        EXPECT_THAT(ReadFile(defaultLog()), ::testing::HasSubstr("Removed the entry \"form1\" of the form placements: it "
                                                              "holds a TBasicRegistrationData, not a placement"));
        fs::remove(file());
    }
}

TEST_F(FormInfoTest, FailedSaveIsLoggedAndShownLater)
{
    // A plain file in the folder's place stops the save whoever runs the tests, which a read-only
    // folder would not do for root.
    root().writeFile("home/.local/share/Quorvane/Kelvapp", "a file where the folder should be");
    const std::size_t before = pushed();
    TestForm form;
    TFormInfo fi = info(form);
    EXPECT_NO_THROW(fi.Save());
    ASSERT_EQ(pushed(), before + 1);
    EXPECT_THAT(PushedMessages().back().Msg, ::testing::StartsWith("Error saving formInfos for TFormInfo.FormInfo1: "));
    EXPECT_THAT(PushedMessages().back().Msg, ::testing::EndsWith(". Error logged to file."));
}

TEST_F(FormInfoTest, NamesFromTheIdentityAndTheExplicitLoad)
{
    InitializeFileRegistryUnit();
    InitializeRegistrationUnit();
    GetCurrentApplicationIDProc = [] { return qvaKelvara; };
    setTheRegistration(TRegistration::create("Kel vara Chart", "quorvane", "SOFTWARE\\Quorvane\\Kelvapp", {}, "", "", ""));
    InstallFormInfoNames();
    TestForm form;
    TFormInfo fi(form);
    // LoadFormInfo is for a component that does not load by itself: it needs AutoLoad off and
    // turns it on, so the second call below is refused.
    fi.AutoLoad = false;
    LoadFormInfo(fi);
    EXPECT_TRUE(fi.AutoLoad);
    // The name is "Kel vara Chart" from the registration with its spaces taken out.
    EXPECT_EQ(fi.AppName, "KelvaraChart");
    EXPECT_TRUE(fs::exists(root() / "home/.local/share/Quorvane/KelvaraChart/FormInfos.xml"));
    EXPECT_THROW(LoadFormInfo(fi), EAssertionFailed);  // loads automatically now

    // These hooks and units are global and outlive the test, so they are put back, the units in
    // the reverse of the order in which they were started. The checks above are EXPECTs, so a
    // failed one does not skip this.
    GetFormInfoAppNameProc = DefaultFormInfoAppName;
    FinalizeRegistrationUnit();
    FinalizeFileRegistryUnit();
    GetCurrentApplicationIDProc = nullptr;
}

// The placements in compact XML: the root is named after the class, and they read back equal.
TEST_F(FormInfoTest, CompactDocumentIsNamedAfterTheClass)
{
    TestForm form;
    TFormInfo fi = info(form);
    saveAs(form, wsMaximized, {10, 20, 300, 200}, fi);
    auto infos = New<TFormInfos>();
    infos->LoadFromFile(file().string());
    ASSERT_EQ(infos->Forms->Count(), 1);
    const std::pair<TSerializationFlags, const char*> cases[] = {
        {{}, "object"}, {{sfCompact}, "TFormInfos"}, {{sfCompact, sfCompactValidation}, "TFormInfos"}};
    // The flags are given for saving only; LoadObjectFromStream gets none and has to tell the
    // layout from the document itself.
    for (const auto& [flags, rootName] : cases) {
        MemoryStream saved;
        infos->SaveToStream(saved, smXML, flags);
        XmlDocument doc;
        doc.Load(saved.Bytes());
        EXPECT_EQ(doc.Root().Name(), rootName);
        auto back = New<TFormInfos>();
        // Saving leaves the position at the end of what was written, so the stream is rewound
        // before it is read back.
        saved.SetPosition(0);
        back->LoadObjectFromStream(saved);
        EXPECT_TRUE(infos->Equals(back.get())) << rootName;
    }
}

}  // namespace
}  // namespace kelvara::test
