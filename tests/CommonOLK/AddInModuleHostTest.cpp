// The add-in module in the mail host: a test add-in built on it is registered, loaded and driven by
// kvr-mailhost as Outlook would drive the real one, and the host prints its command bars and
// ribbon markup.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "support/ProgramRun.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using test::ProgramRun;
using test::WithoutUniqueIds;

// Each test runs the host as a separate process in a temporary folder of its own. What host and
// add-in did is seen from outside: by the exit code, the printed text, the add-in's log file and
// the registry.
class AddInModuleHostTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        // Points the registry of the test process at the folder under the temporary home, so that
        // it reads what the host wrote and the host finds what a test writes.
        platform::SetRegistryFolder((root() / "home/.config/kelvara/registry").string());
        // Registration comes first for each test, as the host has no add-in to load without it.
        const ProgramRun run = Host({"register", KVR_MODULE_TEST_ADDIN});
        ASSERT_EQ(run.code, 0) << run.err;
    }

    // Puts the host's path in front of the arguments, so callers pass just options and a command.
    ProgramRun Host(std::vector<std::string> args)
    {
        args.insert(args.begin(), KVR_MAILHOST);
        return test::RunProgram(std::move(args), root().path());
    }
    std::string Mail() { return std::string(KELVARA_TEST_DATA_DIR) + "/mailhost/rfc5322-a1-1.eml"; }
    std::string AddInLog() { return test::ReadFile(root() / "home/.local/share/Quorvane/Kelvara/logs/quorvane-kva.log"); }
};

// A text as the host prints it: a line end added where it has none.
std::string Printed(const std::string& text)
{
    // An empty text becomes a single line end, which is what the host prints when it has no bars
    // to show.
    return text.ends_with('\n') ? text : text + "\n";
}

// Outlook 2003: both bars; every command-bar control takes the next tag number, from 2.
constexpr char kBars2003[] = R"(explorer bar "Kelvara Test"
  button "Zone Info" tag=zone_2 face=611 style=3
  popup "Kelvara" tag=_4 begin-group
    button "Settings..." tag=settings_6 tooltip="The add-in's settings" face=3 style=3
    button "Help" tag=help_8 face=47 style=3
    button "Kelvara on the Web" tag=web_10 face=2083 style=3
    button "Quorvane on the Web" tag=home_12 style=3
    button "Check Web for Kelvara Updates" tag=update_14 style=3
    button "Change language" tag=language_16 style=3
    button "About..." tag=about_18 begin-group face=487 style=3
inspector bar "Kelvara Test"
  button "Zone Info" tag=zone_3 face=611 style=3
  popup "Kelvara" tag=_5 begin-group
    button "Settings..." tag=settings_7 tooltip="The add-in's settings" face=3 style=3
    button "Help" tag=help_9 face=47 style=3
    button "Kelvara on the Web" tag=web_11 face=2083 style=3
    button "Quorvane on the Web" tag=home_13 style=3
    button "Check Web for Kelvara Updates" tag=update_15 style=3
    button "Change language" tag=language_17 style=3
    button "About..." tag=about_19 begin-group face=487 style=3
)";

// Outlook 2007: the explorer's bar only (its item windows have ribbons).
constexpr char kBars2007[] = R"(explorer bar "Kelvara Test"
  button "Zone Info" tag=zone_2 face=611 style=3
  popup "Kelvara" tag=_3 begin-group
    button "Settings..." tag=settings_4 tooltip="The add-in's settings" face=3 style=3
    button "Help" tag=help_5 face=47 style=3
    button "Kelvara on the Web" tag=web_6 face=2083 style=3
    button "Quorvane on the Web" tag=home_7 style=3
    button "Check Web for Kelvara Updates" tag=update_8 style=3
    button "Change language" tag=language_9 style=3
    button "About..." tag=about_10 begin-group face=487 style=3
)";

// The test process looks the key up under the current user, which shows where the host's register
// command put it; after unregister the key must be gone.
TEST_F(AddInModuleHostTest, RegistrationIsTheUsersAndGoesAgain)
{
    platform::TRegistry registry;
    registry.SetRootKey(platform::HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Microsoft\\Office\\Outlook\\AddIns\\KvrTest.ModuleTestAddIn"));
    EXPECT_EQ(registry.ReadString("FriendlyName"), "Kelvara module test add-in");
    EXPECT_EQ(registry.ReadInteger("LoadBehavior"), 3);
    registry.CloseKey();

    const ProgramRun run = Host({"unregister", KVR_MODULE_TEST_ADDIN});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(registry.KeyExists("\\Software\\Microsoft\\Office\\Outlook\\AddIns\\KvrTest.ModuleTestAddIn"));
    // With the add-in unregistered nothing builds bars, so the output is the bare line end.
    EXPECT_EQ(Host({"bars"}).out, "\n");
}

// The host may ask for ribbons before or after the add-in's start-up. For a given version the bars
// must come out the same both ways, down to the tag numbers.
TEST_F(AddInModuleHostTest, CommandBarsInEitherOrderOfEvents)
{
    struct Case {
        std::string version;
        bool ribbonsAfterStartup;
        std::string bars;
    };
    const Case cases[] = {
        {"11.0.0.0", false, kBars2003},
        {"11.0.0.0", true, kBars2003},
        // Also when the read window's ribbon was asked for before the add-in was initialised.
        {"12.0.0.0", false, kBars2007},
        {"12.0.0.0", true, kBars2007},
        // Later versions: ribbons only.
        {"16.0.0.0", false, ""},
        {"16.0.0.0", true, ""},
        // A version text that names no number leaves the version unknown (0): command bars.
        {"garbage", false, kBars2003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version + (c.ribbonsAfterStartup ? " ribbons after start-up" : " ribbons first"));
        // The open mail window is what makes an inspector bar possible; without it the 2003 rows
        // could not show both bars.
        std::vector<std::string> args = {"--version", c.version, "--inspector", "--mail", Mail(), "bars"};
        // Options have to stand before the command, so this one goes in at the front.
        if (c.ribbonsAfterStartup) args.insert(args.begin(), "--ribbons-after-startup");
        const ProgramRun run = Host(args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, Printed(c.bars));
    }
    // Comes from the garbage row: the text that is no version is logged, yet the run still ends
    // with code 0 and builds the bars.
    EXPECT_THAT(AddInLog(), HasSubstr("Error setting outlook version"));
}

// Switched off, the module takes its controls and the bar it added out of the host's windows;
// switched on again it builds them as at a first start (tags from 2 again), and they answer.
TEST_F(AddInModuleHostTest, SwitchedOffAndOnTheCommandBarsAreBuiltOnce)
{
    // The bars are printed after the reload, so they show the second build; the click then proves
    // that the rebuilt button is connected.
    const fs::path script = root().writeFile("script.txt", "reload\nbars\nclick Zone Info\n");
    for (const auto& [version, bars] : {std::pair{"11.0.0.0", kBars2003}, std::pair{"12.0.0.0", kBars2007}}) {
        SCOPED_TRACE(version);
        const ProgramRun run = Host({"--version", version, "--inspector", "--mail", Mail(), "run", script.string()});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.out, ::testing::StartsWith(bars));
        // The rest of the output must be this one line. A handler left connected from before the
        // reload would answer as well and print it twice.
        EXPECT_EQ(run.out.substr(std::string(bars).size()), "addin: zone info from a command bar\n");
    }
    EXPECT_THAT(AddInLog(), Not(HasSubstr("refused")));
}

// The markup with each control's unique id replaced by <id>, as WithoutUniqueIds leaves it. Where
// a control has a tooltip, screentip carries it, as for Settings; otherwise the label is repeated.
// The description attribute stands on the buttons inside the menu, not on Zone Info. The text is
// compared whole, so attribute order and indentation count.
constexpr char kExplorerRibbon[] = R"(<?xml version="1.0"?>
<customUI xmlns="http://schemas.microsoft.com/office/2009/07/customui">
  <ribbon>
    <tabs>
      <tab id="adx_rbExplorer" label="Kelvara Test">
        <group id="adx_rbExplorerGroup" label="Kelvara" autoScale="true">
          <button id="kvaRibbonButton0rcExplorer0<id>" label="Zone Info" tag="0" screentip="Zone Info" supertip="Zone Info" size="large" imageMso="ControlsGallery" onAction="adxOnAction" />
          <menu id="kvaRibbonMenu0rcExplorer0<id>" label="Kelvara" tag="0" screentip="Kelvara" size="normal">
            <button id="kvaRibbonButton0rcExplorer0<id>" label="Settings..." tag="0" screentip="The add-in's settings" supertip="The add-in's settings" imageMso="SaveAttachments" description="The add-in's settings" onAction="adxOnAction" />
            <button id="kvaRibbonButton0rcExplorer0<id>" label="Help" tag="0" screentip="Help" supertip="Help" getImage="adxGetImage" description="Help" onAction="adxOnAction" />
            <button id="kvaRibbonButton0rcExplorer0<id>" label="Kelvara on the Web" tag="0" screentip="Kelvara on the Web" supertip="Kelvara on the Web" imageMso="ViewOnlineConnection" description="Kelvara on the Web" onAction="adxOnAction" />
            <button id="kvaRibbonButton0rcExplorer0<id>" label="Quorvane on the Web" tag="0" screentip="Quorvane on the Web" supertip="Quorvane on the Web" description="Quorvane on the Web" onAction="adxOnAction" />
            <button id="kvaRibbonButton0rcExplorer0<id>" label="Check Web for Kelvara Updates" tag="0" screentip="Check Web for Kelvara Updates" supertip="Check Web for Kelvara Updates" description="Check Web for Kelvara Updates" onAction="adxOnAction" />
            <button id="kvaRibbonButton0rcExplorer0<id>" label="Change language" tag="0" screentip="Change language" supertip="Change language" getImage="adxGetImage" description="Change language" onAction="adxOnAction" />
            <button id="kvaRibbonButton0rcExplorer0<id>" label="About..." tag="0" screentip="About..." supertip="About..." getImage="adxGetImage" description="About..." onAction="adxOnAction" />
          </menu>
        </group>
      </tab>
    </tabs>
  </ribbon>
</customUI>
)";

TEST_F(AddInModuleHostTest, RibbonMarkupPerContext)
{
    // The markup must not depend on whether the host asks for it before or after start-up.
    for (const bool afterStartup : {false, true}) {
        SCOPED_TRACE(afterStartup);
        std::vector<std::string> args = {"--inspector", "--mail", Mail(), "ribbon", "Microsoft.Outlook.Explorer"};
        if (afterStartup) args.insert(args.begin(), "--ribbons-after-startup");
        const ProgramRun run = Host(args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(WithoutUniqueIds(run.out), kExplorerRibbon);
    }

    // The read window has a tab of its own, its ids naming its context.
    const ProgramRun read = Host({"--inspector", "--mail", Mail(), "ribbon", "Microsoft.Outlook.Mail.Read"});
    // Derives the read window's markup from the explorer's: rcExplorer0 becomes rcRead0 in the
    // control ids, and adx_rbExplorerGroup becomes adx_rbReadGroup. Beyond these names the two
    // differ just in autoScale, which is replaced below.
    const std::string expectedRead = std::regex_replace(
        std::regex_replace(std::string(kExplorerRibbon), std::regex("rcExplorer"), "rcRead"), std::regex("rbExplorer"), "rbRead");
    EXPECT_EQ(WithoutUniqueIds(read.out), std::regex_replace(expectedRead, std::regex("autoScale=\"true\""), "autoScale=\"false\""));

    // Well-formed for an XML parser of the system.
    const fs::path markup = root() / "customUI.xml";
    {
        const ProgramRun run = Host({"ribbon", "Microsoft.Outlook.Explorer"});
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before xmllint opens it.
        std::ofstream(markup) << run.out;
    }
    EXPECT_EQ(test::RunProgram({"xmllint", "--noout", markup.string()}, root().path()).code, 0);

    // A ribbon without controls: nothing. One whose tab the add-in lacks is a fault of the add-in,
    // reported to the user; the host gets no markup either.
    const ProgramRun task = Host({"ribbon", "Microsoft.Outlook.Task"});
    EXPECT_EQ(task.code, 0) << task.err;
    EXPECT_EQ(task.out, "\n");
    const ProgramRun compose = Host({"ribbon", "Microsoft.Outlook.Mail.Compose"});
    EXPECT_EQ(compose.code, 0) << compose.err;
    EXPECT_THAT(compose.out, HasSubstr("adxCOMAddInModuleRibbonBeforeCreate ENotImplemented: Not implemented: ribbon tab for: rcCompose"));
    // No answer was scripted for the message box, so the host closes it; the last line end is the
    // empty markup, as for the task ribbon.
    EXPECT_THAT(compose.out, ::testing::EndsWith("[answer] none scripted: closed\n\n"));
}

TEST_F(AddInModuleHostTest, ARibbonIdOfTenThousandCharactersGetsNothingAndALogLine)
{
    // Long enough to show that neither the host's command nor the log line cuts the id short: the
    // log must hold it whole.
    const std::string huge(10000, 'R');
    const ProgramRun run = Host({"ribbon", huge});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "\n");
    EXPECT_THAT(AddInLog(), HasSubstr("Ribbon " + huge + " not implemented"));
}

TEST_F(AddInModuleHostTest, ACommandKnowsWhereItWasClicked)
{
    // Without a version option the host offers ribbons, and the button is found by its label. The
    // handler learns the window and the ribbon context.
    const ProgramRun ribbon = Host({"click", "Zone Info"});
    EXPECT_EQ(ribbon.code, 0) << ribbon.err;
    EXPECT_THAT(ribbon.out, HasSubstr("addin: zone info found in explorer, context rcExplorer\n"));

    // Version 11 has command bars, where the button is found by its tag instead. In kBars2003
    // zone_2 is the explorer's Zone Info button, and zone_3 would be the inspector's.
    const ProgramRun bar = Host({"--version", "11.0.0.0", "click", "zone_2"});
    EXPECT_EQ(bar.code, 0) << bar.err;
    EXPECT_THAT(bar.out, HasSubstr("addin: zone info from a command bar\n"));
}

// The windows of the standard commands come with the units every add-in on the module starts.
TEST_F(AddInModuleHostTest, TheStandardCommandsOpenTheFrameworksWindows)
{
    // Kelvara recorded as installed, so that the About box finds its texts without asking.
    root().writeFile("Kelvara/KvrOutlook64.so", "");
    {
        // Lives in a block of its own, so that the registry object is gone before the host starts
        // and reads the value.
        platform::TRegistry registry;
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\Quorvane\\Kelvara", true));
        registry.WriteString("rootDir", (root() / "Kelvara").string());
    }
    const ProgramRun about = Host({"click", "About..."});
    EXPECT_EQ(about.code, 0) << about.err;
    EXPECT_THAT(about.out, HasSubstr("[form] About Kelvara"));
    const ProgramRun update = Host({"click", "Check Web for Kelvara Updates"});
    EXPECT_EQ(update.code, 0) << update.err;
    // The answer is scripted because the language window waits for one; the echoed answer below
    // proves that the window was opened.
    const ProgramRun language = Host({"--answer", "Cancel", "click", "Change language"});
    EXPECT_EQ(language.code, 0) << language.err;
    EXPECT_THAT(language.out, HasSubstr("[answer] Cancel"));
    // A message box in any of the three runs would mean that a command reported a problem instead
    // of opening its window.
    for (const ProgramRun* run : {&about, &update, &language}) {
        EXPECT_THAT(run->out, Not(HasSubstr("[message box]"))) << run->out;
    }
    // The log is checked as well, since the update run has no expected output that would show a
    // missing window.
    EXPECT_THAT(AddInLog(), Not(HasSubstr("windows are not installed")));
}

}  // namespace
}  // namespace kelvara
