// The add-in library KvrOutlook in the mail host, as Outlook drives it: registered per user or
// machine-wide as its switch file says, loaded, its ribbons and command bars shown, its commands
// clicked, and unregistered. The library is installed as a link in a temporary install folder, so
// that the switch file it writes and the files it looks for lie there.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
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

constexpr char kAddInKey[] = "\\Software\\Microsoft\\Office\\Outlook\\AddIns\\KvrOutlook.KvrAddIn";
constexpr char kSwitchContent[] = "[Config] \r\nPrivileges=User \r\n";

using test::ProgramRun;
using test::WithoutUniqueIds;

class KvrOutlookHostTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        platform::SetRegistryFolder((root() / "home/.config/kelvara/registry").string());
        fs::create_directories(Install() / "x64");
        fs::create_hard_link(KVR_OUTLOOK_LIBRARY, Library());
        fs::create_hard_link(fs::path(KVR_OUTLOOK_LIBRARY).parent_path() / "Redemption64.so", Install() / "x64/Redemption64.so");
    }

    fs::path Install() { return root() / "Kelvara"; }
    fs::path Library() { return Install() / "x64/KvrOutlook64.so"; }
    fs::path Switch() { return Install() / "x64/KvrOutlook64.ini"; }
    std::string AddInLog() { return test::ReadFile(root() / "home/.local/share/Quorvane/Kelvara/logs/quorvane-kva.log"); }
    std::string Mail(const std::string& name) { return std::string(KELVARA_TEST_DATA_DIR) + "/mailhost/" + name; }

    // The chart program in the install folder: a script that records its argument vector.
    fs::path ChartProgramRecord()
    {
        fs::copy_file(fs::path(KELVARA_TEST_DATA_DIR) / "kelvapp-addin/kelvapp", Install() / "kelvapp");
        const fs::path record = root() / "kelvapp.args";
        env().set("KELVAPP_RECORD", record.string());
        return record;
    }

    ProgramRun Host(std::vector<std::string> args)
    {
        args.insert(args.begin(), KVR_MAILHOST);
        return test::RunProgram(std::move(args), root().path());
    }

    // The host's run of a script of commands.
    ProgramRun Script(const std::string& script, std::vector<std::string> options = {})
    {
        const fs::path file = root().writeFile("script.txt", script);
        options.push_back("run");
        options.push_back(file.string());
        return Host(std::move(options));
    }

    void Register()
    {
        const ProgramRun run = Host({"register", Library().string()});
        ASSERT_EQ(run.code, 0) << run.out << run.err;
    }

    static bool UserKeyExists()
    {
        platform::TRegistry registry(platform::KEY_READ);
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        return registry.KeyExists(kAddInKey);
    }
};

std::string Golden(const std::string& name)
{
    return test::ReadFile(fs::path(KELVARA_TEST_DATA_DIR) / "kelvapp-addin" / name);
}

TEST_F(KvrOutlookHostTest, FirstLoadWritesTheSwitchAndRegistersForTheUserAlone)
{
    ASSERT_FALSE(fs::exists(Switch()));
    Register();
    EXPECT_EQ(test::ReadFile(Switch()), kSwitchContent);
    const std::string log = AddInLog();
    EXPECT_THAT(log, HasSubstr("KvrOutlook_IMPL - init - done"));
    EXPECT_THAT(log, HasSubstr("Local Time Zone: "));
    EXPECT_THAT(log, HasSubstr("DllRegisterServer called"));
    EXPECT_THAT(log, HasSubstr("installing as regular user"));
    EXPECT_THAT(log, HasSubstr("  FactoryRegister done"));
    EXPECT_THAT(log, HasSubstr("DllRegisterServer partial result is S_OK? True"));

    platform::TRegistry registry(platform::KEY_READ);
    registry.SetRootKey(platform::HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKeyReadOnly(kAddInKey));
    EXPECT_EQ(registry.ReadString("FriendlyName"), "Kelvara for Outlook");
    EXPECT_TRUE(registry.ValueExists("Description"));
    EXPECT_EQ(registry.ReadInteger("LoadBehavior"), 3);
    EXPECT_EQ(registry.ReadInteger("CommandLineSafe"), 0);
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Classes\\KvrOutlook.KvrAddIn\\CLSID"));
    EXPECT_EQ(registry.ReadString(""), "{D514D0C5-88EE-4835-A411-12AD2CC46FD7}");
    platform::TRegistry machine(platform::KEY_READ);
    machine.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.KeyExists(kAddInKey));

    const ProgramRun unregister = Host({"unregister", Library().string()});
    EXPECT_EQ(unregister.code, 0) << unregister.err;
    EXPECT_FALSE(UserKeyExists());
    EXPECT_THAT(AddInLog(), HasSubstr("uninstalling as regular user"));
    EXPECT_THAT(AddInLog(), HasSubstr("DllUnregisterServer partial result is S_OK> True"));
}

// The switch decides per user only when it says so; otherwise the standard registration, which a
// user without rights to the machine's hive cannot complete. The file is never rewritten.
TEST_F(KvrOutlookHostTest, SwitchFileDecidesPerUserRegistration)
{
    struct Case {
        const char* content;
        bool perUser;
    };
    const Case cases[] = {
        {kSwitchContent, true},
        {"[CONFIG]\nPRIVILEGES=user\n", true},
        {"[config]\n  privileges =  User  \n", true},
        {"[Config]\r\nPrivileges=admin\r\n", false},
        {"[Other]\r\nPrivileges=User\r\n", false},
        {"Privileges=User\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Host({"unregister", Library().string()});
        fs::remove(root() / "home/.local/share/Quorvane/Kelvara/logs/quorvane-kva.log");
        root().writeFile("Kelvara/x64/KvrOutlook64.ini", c.content);
        const ProgramRun run = Host({"register", Library().string()});
        const std::string log = AddInLog();
        EXPECT_EQ(test::ReadFile(Switch()), c.content);
        if (c.perUser) {
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_THAT(log, HasSubstr("installing as regular user"));
            EXPECT_TRUE(UserKeyExists());
        } else {
            EXPECT_NE(run.code, 0);
            EXPECT_THAT(log, HasSubstr("installing as admin user"));
            EXPECT_THAT(log, HasSubstr("DllRegisterServer partial result is S_OK? False"));
            EXPECT_FALSE(UserKeyExists());
        }
    }
}

TEST_F(KvrOutlookHostTest, RibbonsAndCommandBarsOfTheAddIn)
{
    Register();
    const ProgramRun ribbons = Script("ribbon Microsoft.Outlook.Explorer\nribbon Microsoft.Outlook.Mail.Read\n");
    EXPECT_EQ(ribbons.code, 0) << ribbons.err;
    EXPECT_EQ(WithoutUniqueIds(ribbons.out), Golden("ribbons.txt"));

    const ProgramRun bars = Host({"--version", "11.0.0.0", "--inspector", "--mail", Mail("rfc5322-a1-1.eml"), "bars"});
    EXPECT_EQ(bars.code, 0) << bars.err;
    EXPECT_EQ(bars.out, Golden("bars-2003.txt"));
}

// Item windows without a tab of the add-in get no commands, and no error: the report window shows
// the form's empty tab, which the add-in gives no controls; the post and resend windows have none.
TEST_F(KvrOutlookHostTest, ItemWindowsWithoutATabGetNoCommands)
{
    Register();
    for (const char* ribbonId : {"Microsoft.Outlook.Report", "Microsoft.Outlook.Post.Read", "Microsoft.Outlook.Post.Compose",
                                 "Microsoft.Outlook.Resend", "Microsoft.Outlook.Task"}) {
        SCOPED_TRACE(ribbonId);
        const ProgramRun run = Host({"ribbon", ribbonId});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.out, Not(HasSubstr("<button")));
        EXPECT_THAT(run.out, Not(HasSubstr("[message box]")));
        EXPECT_EQ(run.out.find("customUI") != std::string::npos, std::string(ribbonId) == "Microsoft.Outlook.Report");
    }
    EXPECT_THAT(AddInLog(), Not(HasSubstr("ribbon tab for")));
}

// The arguments a run of the recording chart program wrote, after its own path; none until it ran.
std::vector<std::string> RecordedArguments(const fs::path& record)
{
    for (int i = 0; i < 200 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> arguments;
    const std::string text = test::ReadFile(record);
    for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(text.substr(start, end - start));
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

// "Zone Information..." in each place the mail program shows it, on the sample message: the time
// form opens with the sender's offset, and "Generate Chart" starts the chart program of the
// install folder with the offset and the name as two arguments.
TEST_F(KvrOutlookHostTest, ZoneInformationStartsTheChartProgramWithTheSender)
{
    Register();
    struct Case {
        const char* place;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"explorer ribbon", {}},
        {"read window ribbon", {"--version", "12.0.0.0", "--inspector"}},
        {"explorer command bar", {"--version", "11.0.0.0"}},
        {"inspector command bar", {"--version", "11.0.0.0", "--inspector"}},
    };
    const fs::path record = ChartProgramRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        fs::remove(record);
        std::vector<std::string> args = c.options;
        for (const char* arg : {"--mail", "", "--answer", "Generate Chart", "click", "Zone Information..."}) args.push_back(arg);
        args[c.options.size() + 1] = Mail("rfc5322-a1-1.eml");
        const ProgramRun run = Host(args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("UTC-0600 (may contain DST. Select location to apply DST rules.)"));
        // The form stays open for the user to close.
        EXPECT_THAT(run.out, HasSubstr("[answer] Generate Chart\n[form] Kelvara\n"));
        EXPECT_THAT(run.out, HasSubstr("[answer] none scripted: closed"));
        EXPECT_EQ(RecordedArguments(record), (std::vector<std::string>{"/TZ=-0600", "/NAME=John Doe"}));
    }
}

TEST_F(KvrOutlookHostTest, ZoneInformationWithoutASelectionSaysSo)
{
    Register();
    const ProgramRun run = Host({"click", "Zone Information..."});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("[message box]"));
    EXPECT_THAT(run.out, HasSubstr("No email selected."));
}

// The standard commands open the framework's windows inside the host (printed and closed by it),
// and the web commands hand their address to the desktop's opener.
TEST_F(KvrOutlookHostTest, StandardCommandsInTheHost)
{
    Register();
    const fs::path bin = root() / "bin";
    const fs::path opened = root() / "opened.txt";
    root().writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + opened.string() + "\"\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    env().set("PATH", bin.string() + ":" + std::getenv("PATH"));

    const ProgramRun about = Host({"click", "About..."});
    EXPECT_EQ(about.code, 0) << about.err;
    EXPECT_THAT(about.out, HasSubstr("[form] About Kelvara"));
    EXPECT_THAT(about.out, HasSubstr("[buttons] [Web site] [Other products] [I Agree] [Quit]"));

    // The update dialog is not modal: it opens and the host ends with it.
    const ProgramRun update = Host({"click", "Check Web for Kelvara Updates"});
    EXPECT_EQ(update.code, 0) << update.err;
    EXPECT_THAT(update.out, Not(HasSubstr("[message box]")));

    const ProgramRun language = Host({"--answer", "Cancel", "click", "Change language"});
    EXPECT_EQ(language.code, 0) << language.err;
    EXPECT_THAT(language.out, HasSubstr("[answer] Cancel"));
    EXPECT_THAT(language.out, Not(HasSubstr("You must exit")));

    const ProgramRun web = Host({"click", "Kelvara on the Web"});
    EXPECT_EQ(web.code, 0) << web.err;
    const ProgramRun help = Host({"click", "Help"});
    EXPECT_EQ(help.code, 0) << help.err;
    const std::vector<std::string> lines = test::ReadLines(opened);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::StartsWith("https://"));
    EXPECT_THAT(lines[0], HasSubstr("/kelvapp.html?src="));
    EXPECT_THAT(lines[0], HasSubstr("&source=AddInKelvara"));
    EXPECT_EQ(lines[1], "file://" + (Install() / "kelvapp-help/contents.html").string());
}

}  // namespace
}  // namespace kelvara
