// The add-in module in the test program: commands and their places, the standard command set, the
// ribbon-id table, ribbon requests and where a ribbon command was clicked. The windows a ribbon
// control names are the mail host's own explorer and inspector.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommonOLK/AdxAddInModule.h"
#include "CommonOLK/ErrorReporting.h"
#include "Common/Registration.h"
#include "KvrCommon/Settings.h"
#include "mailhost/OutlookWindows.h"
#include "support/IdentityFixture.h"
#include "support/RecordingDialogs.h"

namespace kelvara {

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// A module with one command of its own before the program popup and one inside it; it counts the
// calls of its hooks.
class TUnitModule : public TAdxAddInModule {
public:
    std::unique_ptr<TSettingsCommonOLK> CreateSettings() override { return New<TSettings>(); }
    std::string HelpFileName() override { return "kelvapp.chm"; }
    std::string MutexName() override { return "KelvaraUnitModule"; }

    // The five places in the braces are, in order, the explorer bar, the inspector bar, the
    // context menu bar, the ribbon and the context menu's ribbon part. A null place gets no
    // control.
    void AddTopLevelItems(TadxCommandBarControls* e, TadxCommandBarControls* i, TadxRibbonControls* r) override
    {
        ++hookCalls;
        AddItem({e, i, nullptr, r, nullptr}, {.Caption = "Zone Info", .FaceId = 611, .TagPrefix = "zone"});
    }
    void AddPopupItems(TadxCommandBarControls* e, TadxCommandBarControls* i, TadxRibbonControls* r) override
    {
        ++hookCalls;
        // Lands inside the program popup, ahead of the standard commands, which is why
        // "Settings..." leads kPopupCommands.
        AddItem({e, i, nullptr, r, nullptr}, {.Caption = "Settings...", .TagPrefix = "settings"});
    }
    void AddContextMenuItems(bool, TadxCommandBarControls* c, TadxRibbonControls* r) override
    {
        ++hookCalls;
        // Uses the third and fifth places, the two that belong to context menus. The other hooks
        // leave exactly these null.
        AddItem({nullptr, nullptr, c, nullptr, r}, {.Caption = "Show Zone", .TagPrefix = "show"});
    }

    using TAdxAddInModule::DoCreateAddin;
    using TAdxAddInModule::NewRibbonControlId;
    void SetOutlookVersion(int version) { outlookVersion = version; }
    // Fixes the tag counter at a known start. The counter moves before it is used, so the first
    // command-bar control made afterwards gets 2.
    void StartButtonTags() { fUniqueButtonTag = 1; }

    // The explorer ribbon's first control is a group, and commands go inside it. The reference
    // points into the module and must not outlive it.
    TadxRibbonControls& ExplorerGroup() { return *rbExplorer->Controls()->Items(0).Controls(); }

    // Goes up by three for each CreateControls call that has a place to fill: top-level items,
    // popup items and context menu items.
    int hookCalls = 0;
};

// The host's ribbon control of a click: its id and the window it was clicked in.
class ClickedRibbonControl : public olk::ComObject<olk::IRibbonControl> {
public:
    // The window may be an empty pointer; a test uses that to imitate a click for which the host
    // names no window.
    ClickedRibbonControl(std::string id, olk::ComPtr<olk::IUnknown> window) : id_(std::move(id)), window_(std::move(window)) {}
    olk::HRESULT get_Id(std::string* id) override { return olk::ReturnValue(id_, id); }
    olk::HRESULT get_Tag(std::string* tag) override { return olk::ReturnValue(std::string(), tag); }
    olk::HRESULT get_Context(olk::IUnknown** context) override { return olk::ReturnInterface(window_.get(), context); }

private:
    std::string id_;
    olk::ComPtr<olk::IUnknown> window_;
};

olk::ComPtr<olk::IUnknown> ExplorerWindow()
{
    return olk::ComPtr<olk::IUnknown>(olk::MakeComObject<mailhost::Explorer>()->Identity());
}

olk::ComPtr<olk::IUnknown> InspectorWindow()
{
    // The inspector holds no mail item, since telling it from an explorer depends on the kind of
    // window and not on its content.
    return olk::ComPtr<olk::IUnknown>(olk::MakeComObject<mailhost::Inspector>(olk::ComPtr<mailhost::MailItem>())->Identity());
}

std::vector<std::string> Captions(const TadxCommandBarControls& controls)
{
    // Reads one level only. A popup counts as one caption, and its own commands need a second call
    // on its Controls().
    std::vector<std::string> captions;
    for (int i = 0; i < controls.Count(); ++i) captions.push_back(controls.Items(i).Caption);
    return captions;
}

std::vector<std::string> Captions(const TadxRibbonControls& controls)
{
    std::vector<std::string> captions;
    for (int i = 0; i < controls.Count(); ++i) captions.push_back(controls.Items(i).Caption);
    return captions;
}

class AdxAddInModuleTest : public test::IdentityTestBase {
protected:
    void SetUp() override
    {
        // The fixture's members, module included, are constructed before SetUp runs. The module's
        // settings must therefore be left untouched until the identity and the settings classes
        // are in place here.
        IdentityTestBase::SetUp();
        RegisterSettingsClasses();
        module.StartButtonTags();
    }

    // Declared before the module and so destroyed after it: a message shown while the module is
    // torn down still meets the recording dialogs.
    test::InstalledRecordingDialogs dialogs;
    TUnitModule module;
};

// The order matters, as the tests compare position by position. The first entry comes from the
// AddPopupItems hook above, the others from the module's standard set.
const std::vector<std::string> kPopupCommands = {"Settings...", "Help", "Kelvara on the Web", "Quorvane on the Web",
                                                 "Check Web for Kelvara Updates", "Change language", "About..."};

TEST_F(AdxAddInModuleTest, TheStandardCommandsGoToEveryPlaceOffered)
{
    // Offers three places at once: both command bars and the ribbon group. Each command must then
    // appear in all three, and the two null context places must cause no error.
    module.CreateControls({module.cbExplorer->Controls(), module.cbInspector->Controls(), nullptr, &module.ExplorerGroup(), nullptr},
                          rcExplorer, true);

    const auto& explorer = *module.cbExplorer->Controls();
    ASSERT_THAT(Captions(explorer), ElementsAre("Zone Info", "Kelvara"));
    EXPECT_THAT(Captions(*explorer.Items(1).Controls()), ::testing::ElementsAreArray(kPopupCommands));
    EXPECT_THAT(Captions(*module.cbInspector->Controls()), ElementsAre("Zone Info", "Kelvara"));
    ASSERT_THAT(Captions(module.ExplorerGroup()), ElementsAre("Zone Info", "Kelvara"));
    EXPECT_THAT(Captions(*module.ExplorerGroup().Items(1).Controls()), ::testing::ElementsAreArray(kPopupCommands));
    EXPECT_TRUE(dialogs.shown.empty());

    // Command-bar tags count on across places and commands, from 2 after the add-in's creation.
    EXPECT_EQ(explorer.Items(0).OfficeTag, "zone_2");
    EXPECT_EQ(module.cbInspector->Controls()->Items(0).OfficeTag, "zone_3");
    // The popup has no tag prefix, so its tag is the bare underscore and number. That it gets 4
    // right after 2 and 3 shows that the ribbon copy of "Zone Info" used up no number.
    EXPECT_EQ(explorer.Items(1).OfficeTag, "_4");
    const auto& help = dynamic_cast<const TadxCommandBarButton&>(explorer.Items(1).Controls()->Items(1));
    // Counted through: "Zone Info" takes 2 and 3 on the two bars, the popup 4 and 5, "Settings..."
    // 6 and 7, so "Help" on the explorer bar gets 8.
    EXPECT_EQ(help.OfficeTag, "help_8");
    EXPECT_EQ(help.FaceId, 47);
    EXPECT_EQ(help.Style, adxMsoButtonIconAndCaption);
    EXPECT_EQ(help.TooltipText, "Help");  // an empty tooltip shows the caption
    const auto& about = explorer.Items(1).Controls()->Items(6);
    // Index 6 is "About...", the last of the seven popup commands, set off by a separator.
    EXPECT_TRUE(about.BeginGroup);
    EXPECT_TRUE(explorer.Items(1).BeginGroup);

    const auto& ribbonHelp = dynamic_cast<const TadxRibbonButton&>(module.ExplorerGroup().Items(1).Controls()->Items(1));
    // The library's own picture, in the regular size; no image of the host's then.
    EXPECT_EQ(ribbonHelp.Glyph.size(), QSize(16, 16));
    EXPECT_EQ(ribbonHelp.ImageMso, "");
    // "Kelvara on the Web" goes the other way from "Help": it names one of the host's images
    // instead of carrying a picture of its own.
    EXPECT_EQ(dynamic_cast<const TadxRibbonButton&>(module.ExplorerGroup().Items(1).Controls()->Items(2)).ImageMso,
              "ViewOnlineConnection");
    EXPECT_EQ(ribbonHelp.ScreenTip, "Help");
    EXPECT_EQ(ribbonHelp.SuperTip, "Help");
    EXPECT_EQ(ribbonHelp.Size, csRegular);
    EXPECT_TRUE(ribbonHelp.OnClick != nullptr);
}

// A malformed text of the language file keeps its command, in English, as in the chart program:
// one message naming the file (no bug report), and the other texts translated.
TEST_F(AdxAddInModuleTest, ABadTextOfTheLanguageFileLeavesItsCommandInEnglish)
{
    const std::string languages = theRegistration().userFolder() + "Languages/";
    std::filesystem::create_directories(languages);
    // Text 7120 ends in a lone backslash and is the malformed one; 7130 is good. The literal is
    // split before "ber" because a hex escape takes in all hex digits that follow, and b and e are
    // such digits.
    std::ofstream(languages + "English.ini") << "[global]\n7120=Sprache \\\n7130=\xC3\x9C" "ber...\n";
    module.DoCreateAddin();
    module.CreateControls({module.cbExplorer->Controls(), nullptr, nullptr, &module.ExplorerGroup(), nullptr}, rcExplorer,
                          true);
    // The inspector bar is filled by a separate call, so the bad text is met again. The single
    // dialog expected below shows that the message is not repeated per place or per call.
    module.CreateControls({nullptr, module.cbInspector->Controls(), nullptr, nullptr, nullptr}, rcNotRibbon, true);

    // "Change language" stays English because its translation is the bad one, while the last
    // command is translated. One unusable text must not make the whole file void.
    const std::vector<std::string> commands = {"Settings...", "Help", "Kelvara on the Web", "Quorvane on the Web",
                                               "Check Web for Kelvara Updates", "Change language", "\xC3\x9C" "ber..."};
    EXPECT_THAT(Captions(*module.cbExplorer->Controls()->Items(1).Controls()), ::testing::ElementsAreArray(commands));
    EXPECT_THAT(Captions(*module.ExplorerGroup().Items(1).Controls()), ::testing::ElementsAreArray(commands));
    EXPECT_THAT(Captions(*module.cbInspector->Controls()->Items(1).Controls()), ::testing::ElementsAreArray(commands));
    ASSERT_THAT(dialogs.shown, SizeIs(1));
    EXPECT_EQ(dialogs.shown[0].type, mtError);
    EXPECT_EQ(dialogs.shown[0].helpContext, 530);
    EXPECT_THAT(dialogs.shown[0].text,
                HasSubstr("The language file " + languages + "English.ini holds a text that cannot be used"));
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("Sprache \\"));
    EXPECT_THAT(dialogs.shown[0].text, ::testing::Not(HasSubstr("Bugreport")));
}

TEST_F(AdxAddInModuleTest, ASecondOfferAddsNothing)
{
    // The same places are offered twice. The first call fills them, and the second must recognise
    // them as filled, or each command would appear double.
    const TAdxItemPlaces places{module.cbExplorer->Controls(), nullptr, nullptr, &module.ExplorerGroup(), nullptr};
    module.CreateControls(places, rcExplorer, true);
    // Taken between the two calls, so the difference checked at the end belongs to the second call
    // alone.
    const int hooks = module.hookCalls;
    module.CreateControls(places, rcExplorer, true);
    EXPECT_EQ(module.cbExplorer->Controls()->Count(), 2);
    EXPECT_EQ(module.ExplorerGroup().Count(), 2);
    // The hooks still run, without places.
    EXPECT_EQ(module.hookCalls, hooks + 3);
}

TEST_F(AdxAddInModuleTest, WithoutAnyPlaceNothingIsCreatedAndNoHookRuns)
{
    // Empty braces leave all five places null. This differs from a repeated offer, where the hooks
    // do run: here the call ends before the first hook.
    module.CreateControls({}, rcExplorer, true);
    EXPECT_EQ(module.hookCalls, 0);
    EXPECT_EQ(module.ExplorerGroup().Count(), 0);
}

TEST_F(AdxAddInModuleTest, CrashMeComesFirstOnlyWhenItsOptionIsSet)
{
    for (const bool crashMe : {false, true}) {
        SCOPED_TRACE(crashMe);
        // Each round needs its own module, because a module whose places are already filled would
        // add nothing the second time.
        TUnitModule fresh;
        // Must be set before CreateControls, which reads the option while it builds the commands.
        fresh.settings().DebuggingOptions->CrashMeButton = crashMe;
        fresh.CreateControls({fresh.cbExplorer->Controls(), nullptr, nullptr, &fresh.ExplorerGroup(), nullptr}, rcExplorer, true);
        const auto& first = fresh.cbExplorer->Controls()->Items(0);
        EXPECT_EQ(first.Caption, crashMe ? "Crash Me" : "Zone Info");
        const auto& ribbonFirst = dynamic_cast<const TadxRibbonButton&>(fresh.ExplorerGroup().Items(0));
        EXPECT_EQ(ribbonFirst.Caption, crashMe ? "Crash Me" : "Zone Info");
        if (crashMe) {
            EXPECT_TRUE(first.BeginGroup);
            EXPECT_EQ(first.TooltipText, "Click to generate a bug report");
            // The ribbon copy is large, unlike the regular-sized "Help", and names no image of the
            // host.
            EXPECT_EQ(ribbonFirst.Size, csLarge);
            EXPECT_EQ(ribbonFirst.ImageMso, "");
        }
    }
}

TEST_F(AdxAddInModuleTest, TheMakersWebPageIsTheAddinsOnly)
{
    // As another application, the same module drops "Quorvane on the Web" and keeps the remaining
    // commands in their order.
    GetCurrentApplicationIDProc = [] { return qvaLintrove; };
    module.CreateControls({module.cbExplorer->Controls(), nullptr, nullptr, nullptr, nullptr}, rcNotRibbon, true);
    EXPECT_THAT(Captions(*module.cbExplorer->Controls()->Items(1).Controls()),
                ElementsAre("Settings...", "Help", "Kelvara on the Web", "Check Web for Kelvara Updates", "Change language",
                            "About..."));
}

TEST_F(AdxAddInModuleTest, AFailingHookIsReportedAndWhatWasMadeStays)
{
    // The base of AddContextMenuItems is for the Kelvara add-in only: another application's add-in must override it.
    class TOtherModule : public TUnitModule {
    public:
        void AddContextMenuItems(bool f, TadxCommandBarControls* c, TadxRibbonControls* r) override
        {
            // The qualified call skips the override in TUnitModule and reaches the base, whose
            // assertion fails for any application but the Kelvara add-in.
            TAdxAddInModule::AddContextMenuItems(f, c, r);
        }
    } other;
    GetCurrentApplicationIDProc = [] { return qvaLintrove; };
    other.CreateControls({other.cbExplorer->Controls(), nullptr, nullptr, nullptr, nullptr}, rcNotRibbon, true);
    // The context menu hook fails after the top-level command and the popup were made.
    // CreateControls catches the exception itself, so both remain and the caller sees no throw.
    EXPECT_EQ(other.cbExplorer->Controls()->Count(), 2);
    ASSERT_THAT(dialogs.shown, SizeIs(1));
    // The report names the method that caught the error and then the exception class.
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("CreateControls EAssertionFailed"));
}

TEST_F(AdxAddInModuleTest, RibbonControlIdsNameTheirContextAndReadBack)
{
    // An id is "kva", the kind of control, a 0, the context's name, another 0 and 32 hex digits.
    // The zeros are separators, which lets the context be read back out of the id.
    const std::regex idForm("^kvaRibbon(Button|Menu)0rc[A-Za-z]+0[0-9A-F]{32}$");
    struct Case {
        TRibbonContext context;
        olk::ComPtr<olk::IUnknown> window;
        bool inspector;
    };
    // Two windows and two contexts, so that neither answer can be a constant: an explorer window
    // must give false with rcExplorer, an inspector window true with rcRead.
    for (const Case& c : {Case{rcExplorer, ExplorerWindow(), false}, Case{rcRead, InspectorWindow(), true}}) {
        TUnitModule fresh;
        TadxRibbonGroup group;
        fresh.CreateControls({nullptr, nullptr, nullptr, group.Controls(), nullptr}, c.context, true);
        // Gathers the plain button, the menu and then the menu's own commands, so both forms of
        // id, Button and Menu, are read back.
        std::vector<const TadxRibbonControl*> controls = {&group.Controls()->Items(0), &group.Controls()->Items(1)};
        for (int i = 0; i < group.Controls()->Items(1).Controls()->Count(); ++i)
            controls.push_back(&group.Controls()->Items(1).Controls()->Items(i));
        for (const TadxRibbonControl* control : controls) {
            SCOPED_TRACE(control->Id);
            EXPECT_TRUE(std::regex_match(control->Id, idForm));
            // Both outputs start with a value that is wrong for the case, so the checks fail if
            // the call returns true without writing them.
            bool isInspector = !c.inspector;
            TRibbonContext context = rcNotRibbon;
            const auto clicked = olk::MakeComObject<ClickedRibbonControl>(control->Id, c.window);
            EXPECT_TRUE(fresh.GetRibbonOperationContext(clicked.get(), isInspector, context));
            EXPECT_EQ(context, c.context);
            EXPECT_EQ(isInspector, c.inspector);
        }
    }
    EXPECT_TRUE(dialogs.shown.empty());
    // The kind contains a 0, which would be taken for the separator when the id is read back. It
    // is refused when the id is made, and raised straight to the caller rather than shown.
    EXPECT_THROW(module.NewRibbonControlId("Ribbon0Button"), EAssertionFailed);
}

TEST_F(AdxAddInModuleTest, ABadControlIdIsReportedAndLeavesTheOutputsSafe)
{
    // Each id breaks at another point: no separator at all, no second separator after the context,
    // a context name that does not exist, and an empty id.
    for (const std::string id : {"kvaRibbonButton", "kvaRibbonButton0rcExplorer", "kvaRibbonButton0rcNowhere0ABC", ""}) {
        SCOPED_TRACE(id);
        dialogs.shown.clear();
        // Starts from true and rcRead, as if left over from an earlier click. On failure both must
        // be reset, so that a caller who ignores the result does not act on a stale context.
        bool isInspector = true;
        TRibbonContext context = rcRead;
        const auto clicked = olk::MakeComObject<ClickedRibbonControl>(id, ExplorerWindow());
        EXPECT_FALSE(module.GetRibbonOperationContext(clicked.get(), isInspector, context));
        EXPECT_FALSE(isInspector);
        EXPECT_EQ(context, rcNotSupported);
        ASSERT_THAT(dialogs.shown, SizeIs(1));
        EXPECT_THAT(dialogs.shown[0].text, HasSubstr("GetRibbonOperationContext EAssertionFailed: bad ribbon control id: "));
    }
    // No window at all: the user is told, nothing is reported as a fault.
    dialogs.shown.clear();
    bool isInspector = true;
    TRibbonContext context = rcRead;
    // The id itself names a real context, rcRead, so the missing window is the reason for the
    // refusal.
    const auto nowhere = olk::MakeComObject<ClickedRibbonControl>("kvaRibbonButton0rcRead0AB", olk::ComPtr<olk::IUnknown>());
    EXPECT_FALSE(module.GetRibbonOperationContext(nowhere.get(), isInspector, context));
    EXPECT_EQ(context, rcNotSupported);
    ASSERT_THAT(dialogs.shown, SizeIs(1));
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("Current window not found!!!"));
}

TEST_F(AdxAddInModuleTest, RibbonIdTable)
{
    struct Case {
        std::string ribbonId;
        TRibbonContext context;
    };
    // The rows after rcExplorer all give rcNotSupported. Some are ids of the host for which the
    // module has no ribbon, and the last differs from a supported id in its letter case alone.
    const Case cases[] = {
        {"Microsoft.Outlook.Mail.Read", rcRead},
        {"Microsoft.Outlook.Mail.Compose", rcCompose},
        {"Microsoft.Outlook.Report", rcReport},
        {"Microsoft.Outlook.Appointment", rcAppointment},
        {"Microsoft.Outlook.Contact", rcContact},
        {"Microsoft.Outlook.DistributionList", rcDistributionList},
        {"Microsoft.Outlook.Post.Compose", rcPostCompose},
        {"Microsoft.Outlook.Post.Read", rcPostRead},
        {"Microsoft.Outlook.Resend", rcResend},
        {"Microsoft.Outlook.Explorer", rcExplorer},
        {"Microsoft.Mso.IMLayerUI", rcNotSupported},
        {"Microsoft.Outlook.Response.Compose", rcNotSupported},
        {"Microsoft.Outlook.MeetingRequest.Read", rcNotSupported},
        {"Microsoft.Outlook.Journal", rcNotSupported},
        {"Microsoft.Outlook.Task", rcNotSupported},
        {"microsoft.outlook.explorer", rcNotSupported},  // compared exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ribbonId);
        EXPECT_EQ(module.GetRibbonTab(c.ribbonId), c.context);
    }
    // The lower-case search text picks out the last row's message, which repeats the id exactly as
    // it was received.
    EXPECT_THAT(loggedMessages("Ribbon microsoft"), ElementsAre("Ribbon microsoft.outlook.explorer not implemented"));
}

TEST_F(AdxAddInModuleTest, AnUnknownRibbonShowsTheExplorerTabAndAnEmptyIdMeansTheExplorer)
{
    // Hidden first, so that being visible afterwards must be the work of GetRibbonTab, which turns
    // the explorer tab on when it does not know the id.
    module.rbExplorer->Visible = false;
    EXPECT_EQ(module.GetRibbonTab("Microsoft.Outlook.Sharing.Read"), rcNotSupported);
    EXPECT_TRUE(module.rbExplorer->Visible);
    EXPECT_THAT(loggedMessages("Ribbon Microsoft"), ElementsAre("Ribbon Microsoft.Outlook.Sharing.Read not implemented"));

    // An empty id is not treated as unknown: it is answered with the explorer and leaves a
    // different log line.
    EXPECT_EQ(module.GetRibbonTab(""), rcExplorer);
    EXPECT_THAT(loggedMessages("Ribbon creation"), ElementsAre("Ribbon creation was requested, but no RibbonID provided."));

    // An id of 10000 characters must take the same path as any unknown one: a normal answer and
    // one log message.
    const std::string huge(10000, 'x');
    EXPECT_EQ(module.GetRibbonTab(huge), rcNotSupported);
    EXPECT_THAT(loggedMessages("Ribbon xxx"), SizeIs(1));
}

TEST_F(AdxAddInModuleTest, RibbonRequests)
{
    // The handler turns the id into a context, finds the tab for it and fills its group through
    // CreateControls. No settings or controls need to be prepared by the caller.
    module.adxCOMAddInModuleRibbonBeforeCreate(&module, "Microsoft.Outlook.Explorer");
    EXPECT_THAT(Captions(module.ExplorerGroup()), ElementsAre("Zone Info", "Kelvara"));
    // Asked again: logged, nothing added.
    module.adxCOMAddInModuleRibbonBeforeCreate(&module, "Microsoft.Outlook.Explorer");
    EXPECT_EQ(module.ExplorerGroup().Count(), 2);
    // The count in the message is that of the group's direct controls, "Zone Info" and the popup;
    // the commands inside the popup are not included.
    EXPECT_THAT(loggedMessages("Ribbon controls already"),
                ElementsAre("Ribbon controls already created for Microsoft.Outlook.Explorer (2 controls)"));
    // A ribbon without controls, and one the module has no tab for (the base raises: reported).
    module.adxCOMAddInModuleRibbonBeforeCreate(&module, "Microsoft.Outlook.Task");
    EXPECT_TRUE(dialogs.shown.empty());
    // Unlike the task ribbon, which has no context and is passed over quietly, this id maps to
    // rcCompose. The base has no tab for that context and raises, and the handler turns the
    // exception into a report.
    module.adxCOMAddInModuleRibbonBeforeCreate(&module, "Microsoft.Outlook.Mail.Compose");
    ASSERT_THAT(dialogs.shown, SizeIs(1));
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("adxCOMAddInModuleRibbonBeforeCreate ENotImplemented: Not implemented: "
                                                 "ribbon tab for: rcCompose"));
}

TEST_F(AdxAddInModuleTest, AddItemPlacesEveryKindOfControl)
{
    // A popup and a group that stand alone serve as places, so the items do not mix with the
    // module's own controls.
    TadxCommandBarPopup bar;
    TadxRibbonGroup group;
    const struct {
        TadxControlType type;
        const char* kind;
    } kinds[] = {{adxButton, "RibbonButton"}, {adxEdit, "RibbonEditBox"}, {adxDropdown, "RibbonDropDown"},
                 {adxComboBox, "RibbonComboBox"}, {adxPopup, "RibbonMenu"}};
    for (const auto& k : kinds) {
        // Tag 7 and Visible false are set so that the checks below can tell values passed on from
        // values a new control has by itself.
        const TAdxAddedItem added =
            module.AddItem({bar.Controls(), nullptr, nullptr, group.Controls(), nullptr},
                           {.Caption = "Pick", .FaceId = 1, .TagPrefix = "pick", .ControlType = k.type, .Tag = 7, .Visible = false});
        // Checked with ASSERT because the following lines dereference both pointers. A place that
        // was not offered comes back as null, as InspectorBar shows.
        ASSERT_TRUE(added.ExplorerBar && added.Ribbon);
        EXPECT_EQ(added.InspectorBar, nullptr);
        EXPECT_EQ(added.ExplorerBar->ControlType(), k.type);
        EXPECT_EQ(added.ExplorerBar->Tag, 7);
        EXPECT_FALSE(added.ExplorerBar->Visible);
        EXPECT_EQ(added.Ribbon->Tag, 7);
        EXPECT_FALSE(added.Ribbon->Visible);
        EXPECT_THAT(added.Ribbon->Id, ::testing::StartsWith(std::string("kva") + k.kind + "0"));
        EXPECT_EQ(added.Ribbon->ScreenTip, "Pick");
    }
    // Face id 1 has no ribbon image: none, and a log line.
    EXPECT_EQ(dynamic_cast<const TadxRibbonButton&>(group.Controls()->Items(0)).ImageMso, "");
    // All five items were added with face id 1, yet two lines are expected, so the log does not
    // grow with each control placed.
    EXPECT_THAT(loggedMessages("!!!!!!!!!!!!! not implemented FaceIDToRibbonMSO"), SizeIs(2));
}

TEST_F(AdxAddInModuleTest, ADamagedSettingsDocumentIsReportedAndNeverWritten)
{
    const std::string path = theRegistration().userFolder() + "settings.kvr";
    // The text stops inside the Language element, so the document cannot be parsed. It must be
    // written before the first call of settings(), which is when the module reads it.
    std::ofstream(path) << "<settings><Language>Ger";
    EXPECT_THROW(module.settings(), ESettingsError);
    EXPECT_THAT(loggedMessages("error getting settings"), SizeIs(1));
    // The object stays, unloaded: it is answered again, and refuses to be saved over the file.
    TSettingsCommonOLK& again = module.settings();
    // The empty path stands for the default document, the damaged file itself. Saving would
    // replace it with defaults, so the object has to remember that its load failed.
    EXPECT_THROW(again.saveToFile({}), ESettingsError);
    EXPECT_EQ(test::ReadFile(path), "<settings><Language>Ger");
}

TEST_F(AdxAddInModuleTest, TheAddinIsCreatedOnceAndAgainAfterFinalisation)
{
    module.DoCreateAddin();
    // The second call finds the add-in created and returns without a log line; both messages below
    // are expected once.
    module.DoCreateAddin();
    EXPECT_THAT(loggedMessages("Attempting to create Addin"), SizeIs(1));
    EXPECT_THAT(loggedMessages("DoCreateAddin start"), SizeIs(1));
    // Finalisation clears the created state. The ribbon request that follows then creates the
    // add-in by itself, which gives the second "DoCreateAddin start".
    module.adxCOMAddInModuleAddInFinalize(&module);
    module.adxCOMAddInModuleRibbonBeforeCreate(&module, "Microsoft.Outlook.Explorer");
    EXPECT_THAT(loggedMessages("DoCreateAddin start"), SizeIs(2));
    EXPECT_EQ(module.ExplorerGroup().Count(), 2);
}

TEST_F(AdxAddInModuleTest, ALanguageTakenAtConnectionKeepsTheDocumentsRows)
{
    {
        auto document = New<TSettings>();
        document->loadFromFile({});
        document->AddRow(TTZRow::CreateF("Ann", "Oslo", "(UTC+01:00) Oslo", 0.375, 0.708, "EU"));
        document->AddRow(TTZRow::CreateF("Bo", "Lima", "(UTC-05:00) Lima", 0.333, 0.75, "DST OFF"));
        document->AddRow(TTZRow::CreateF("Cy", "Pune", "(UTC+05:30) Pune", 0.4, 0.8, "DST OFF"));
        // No language file matches this name, so DoCreateAddin has to pick another language and
        // store it, which is the write this test is about.
        document->SetLanguage("Klingon");
        document->saveToFile({});
    }
    // Asking for the language makes the module load the document now, with three rows. The order
    // is essential: the fourth row must be added after this load.
    EXPECT_EQ(module.language(), "Klingon");
    // The chart program adds a row after the add-in read the document: the add-in's copy is stale.
    {
        auto document = New<TSettings>();
        document->loadFromFile({});
        document->AddRow(TTZRow::CreateF("Di", "Kyiv", "(UTC+02:00) Kyiv", 0.375, 0.708, "EU"));
        document->saveToFile({});
    }
    module.DoCreateAddin();
    // The one dialog tells the user that the configured language was replaced.
    ASSERT_THAT(dialogs.shown, SizeIs(1));
    ReleaseInstanceMutexes();

    auto reread = New<TSettings>();
    reread->loadFromFile({});
    // The replacement was written to the file and agrees with what the module uses.
    EXPECT_EQ(reread->Language(), module.language());
    EXPECT_NE(reread->Language(), "Klingon");
    // Three rows plus the one added later. Had the add-in saved its own copy, "Di" would be gone
    // and three would remain.
    ASSERT_EQ(reread->RowCount(), 4);
    EXPECT_EQ(reread->Row(3).username, "Di");
}

TEST_F(AdxAddInModuleTest, TheConfiguredLanguageIsTakenOrReplacedByTheOneFound)
{
    const std::string languages = theRegistration().userFolder() + "Languages/";
    std::filesystem::create_directories(languages);
    // The files have locale codes for names, but the settings hold names such as "German -
    // Germany". The module has to match the two, and "English" alone is enough for the en-US file.
    std::ofstream(languages + "en-US.ini") << "[Strings]\n";
    std::ofstream(languages + "de-DE.ini") << "[Strings]\n";
    struct Case {
        std::string configured;
        bool told;
        // Left empty for the replaced language and not compared then: the test requires only that
        // it is no longer "Klingon".
        std::string languageAfter;
    };
    const Case cases[] = {
        {"German - Germany", false, "German - Germany"},
        {"English", false, "English"},  // the file's name begins with it
        {"Klingon", true, ""},           // no file: another language is taken, and kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        dialogs.shown.clear();
        {
            TUnitModule fresh;
            // ChangeLanguage stores the name in the document as well, so it is still there for the
            // second module below.
            fresh.settings().ChangeLanguage(c.configured);
            fresh.DoCreateAddin();
            ASSERT_THAT(dialogs.shown, SizeIs(c.told ? 1 : 0));
            if (c.told) {
                EXPECT_THAT(dialogs.shown[0].text, HasSubstr("Configured language name \"Klingon\" does not have an existing "
                                                             "corresponding language file. Using language \""));
                EXPECT_NE(fresh.language(), "Klingon");
            } else {
                EXPECT_EQ(fresh.language(), c.languageAfter);
            }
        }
        // The next start is told nothing: the document holds the language found.
        dialogs.shown.clear();
        // A second module stands for the next start of the mail program. It reads what the first
        // one stored, and a dialog here would mean that the replacement had not been kept.
        TUnitModule next;
        next.DoCreateAddin();
        EXPECT_THAT(dialogs.shown, IsEmpty());
        ReleaseInstanceMutexes();
    }
}

}  // namespace
}  // namespace kelvara
