// The add-in library KvrOutlook in the mail host, as Outlook drives it: registered per user or
// machine-wide as its switch file says, loaded, its ribbons and command bars shown, its commands
// clicked, and unregistered. The library is installed as a link in a temporary install folder, so
// that the switch file it writes and the files it looks for lie there.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Registry.h"
#include "support/ProgramRun.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"
#include "support/UnitTrace.h"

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
    fs::path AddInLogFile() { return root() / "home/.local/share/Quorvane/Kelvara/logs/quorvane-kva.log"; }
    std::string AddInLog() { return test::ReadFile(AddInLogFile()); }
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
            EXPECT_THAT(run.out, HasSubstr("Registering the add-in for all users failed: "));
            EXPECT_THAT(run.out, HasSubstr("It registers for all users because the registration switch \"" +
                                           Switch().string() + "\" does not say"));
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
    // The list of products is installed in lower case.
    root().writeFile("Kelvara/products.txt", "Quorvane - Products");
    const ProgramRun products = Host({"--answer", "Other products", "click", "About..."});
    EXPECT_EQ(products.code, 0) << products.err;
    EXPECT_THAT(products.out, Not(HasSubstr("[message box]")));
    const std::vector<std::string> lines = test::ReadLines(opened);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], ::testing::StartsWith("https://"));
    EXPECT_THAT(lines[0], HasSubstr("/kelvapp.html?src="));
    EXPECT_THAT(lines[0], HasSubstr("&source=AddInKelvara"));
    EXPECT_EQ(lines[1], "file://" + (Install() / "kelvapp-help/contents.html").string());
    EXPECT_EQ(lines[2], (Install() / "products.txt").string());
}

// A host that ignores the file-size limit's signal (as kvr-mailhost does; the add-in leaves the
// host's signals alone) keeps the add-in working when its log and trace file are over the limit:
// their writes fail as on a full disk, with the limit named as the reason.
TEST_F(KvrOutlookHostTest, LogsOverTheFileSizeLimitFailWithoutEndingTheHost)
{
    Register();
    const std::string filler(256 * 1024, 'x');
    std::ofstream(AddInLogFile(), std::ios::app) << filler;
    root().writeFile("temp/Quorvane.log", filler);
    const fs::path script = root().writeFile("script.txt", "ribbon Microsoft.Outlook.Explorer\n");
    // Below the filled files, above what the host prints (ulimit counts 512 or 1024 bytes a block).
    const ProgramRun run = test::RunProgram(
        {"/bin/sh", "-c", "ulimit -f 128; exec \"$0\" \"$@\"", KVR_MAILHOST, "run", script.string()}, root().path());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("label=\"Zone Information...\""));
    EXPECT_THAT(run.err, HasSubstr(SysErrorMessage(EFBIG)));
    EXPECT_THAT(run.err, Not(HasSubstr(SysErrorMessage(ENOSPC))));
}

// Switched off and on again in one host process, the add-in starts its units anew and logs where
// it did before, with its commands back in the ribbon.
TEST_F(KvrOutlookHostTest, SwitchedOffAndOnItLogsToTheSamePlace)
{
    Register();
    fs::remove(AddInLogFile());
    const ProgramRun run = Script("reload\nribbon Microsoft.Outlook.Explorer\n");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("label=\"Zone Information...\""));
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(root() / "home/.local/share/Quorvane"))
        folders.push_back(entry.path().filename().string());
    EXPECT_EQ(folders, std::vector<std::string>{"Kelvara"});
    const std::string log = AddInLog();
    std::size_t starts = 0;
    for (auto at = log.find("KvrOutlook_IMPL - init - done"); at != std::string::npos;
         at = log.find("KvrOutlook_IMPL - init - done", at + 1))
        ++starts;
    EXPECT_EQ(starts, 2u);
}

// The update dialog stays open after its command (it has no owner); switched off and on again, the
// add-in closes it before its units end, and so it does when the host ends, in a mail program with
// command bars as in one with ribbons.
TEST_F(KvrOutlookHostTest, SwitchedOffOrEndedItClosesItsUpdateDialogFirst)
{
    Register();
    for (const char* version : {"12.0", "16.0"}) {
        SCOPED_TRACE(version);
        fs::remove(AddInLogFile());
        const ProgramRun run = Script("click Check Web for Kelvara Updates\nreload\nclick Check Web for Kelvara Updates\n",
                                      {"--version", version});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.err, Not(HasSubstr("kvr-mailhost: ")));
        std::vector<std::string> events;
        for (const std::string& line : test::ReadLines(AddInLogFile())) {
            for (const char* event : {"Closing the add-in's window \"updateForm\"", "KvrOutlook_IMPL - init - done",
                                      "KvrOutlook_IMPL - finit - done"}) {
                if (line.find(event) != std::string::npos) events.push_back(event);
            }
        }
        EXPECT_EQ(events, (std::vector<std::string>{"KvrOutlook_IMPL - init - done", "Closing the add-in's window \"updateForm\"",
                                                    "KvrOutlook_IMPL - finit - done", "KvrOutlook_IMPL - init - done",
                                                    "Closing the add-in's window \"updateForm\"",
                                                    "KvrOutlook_IMPL - finit - done"}));
    }
}

// Switched off and on in a mail program with command bars, the add-in takes its controls out of
// the host's bars and builds them anew: one menu per bar, with the tags of a first start, whose
// commands answer.
TEST_F(KvrOutlookHostTest, SwitchedOffAndOnInACommandBarHostItHasOneWorkingMenu)
{
    Register();
    struct Case {
        const char* version;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"11.0", {"--version", "11.0", "--inspector"}},  // both bars, the inspector's clicked first
        {"12.0", {"--version", "12.0"}},                 // the explorer's bar only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        fs::remove(AddInLogFile());
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--mail", Mail("rfc5322-a1-1.eml")});
        const ProgramRun run = Script("bars\nreload\nbars\nclick About...\nclick Zone Information...\n", options);
        ASSERT_EQ(run.code, 0) << run.err;
        const std::string head = "explorer bar \"Kelvara\"\n";
        const std::size_t first = run.out.find(head);
        const std::size_t second = run.out.find(head, first + 1);
        ASSERT_NE(second, std::string::npos) << run.out;
        const std::size_t end = run.out.find("\n[", second);
        ASSERT_NE(end, std::string::npos) << run.out;
        const std::string before = run.out.substr(first, second - first);
        const std::string after = run.out.substr(second, end + 1 - second);
        EXPECT_EQ(after, before);
        if (std::string(c.version) == "11.0") EXPECT_EQ(after, Golden("bars-2003.txt"));
        EXPECT_EQ(after.find("popup \"Kelvara\""), after.rfind("popup \"Kelvara\"", after.find("inspector bar")));
        EXPECT_THAT(run.out.substr(end), HasSubstr("[form] About Kelvara"));
        EXPECT_THAT(run.out.substr(end), HasSubstr("UTC-0600 (may contain DST. Select location to apply DST rules.)"));
        EXPECT_THAT(AddInLog(), Not(HasSubstr("refused")));
    }
}

// The user's registry store refuses to change, for root too: its lock file's name is taken by a
// folder. The unregistration fails and says why; the add-in stays registered and still loads.
TEST_F(KvrOutlookHostTest, UnregisteringFromAStoreThatCannotChangeFailsWithItsCause)
{
    Register();
    const fs::path lock = root() / "home/.config/kelvara/registry/HKEY_CURRENT_USER.reg.lock";
    fs::remove(lock);
    fs::create_directory(lock);
    const ProgramRun run = Host({"unregister", Library().string()});
    EXPECT_NE(run.code, 0);
    EXPECT_THAT(run.out, Not(HasSubstr("succeeded")));
    EXPECT_THAT(run.err, HasSubstr("DllUnregisterServer in \"" + Library().string() + "\" failed"));
    EXPECT_THAT(run.out, HasSubstr("[message box]"));
    EXPECT_THAT(run.out, HasSubstr("FactoryUnRegister failed: Cannot delete the registry key "
                                   "\"HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Outlook\\AddIns\\KvrOutlook.KvrAddIn\": "
                                   "Cannot open the lock file \"" +
                                   lock.string() + "\""));
    EXPECT_THAT(AddInLog(), HasSubstr("DllUnregisterServer partial result is S_OK> False"));
    EXPECT_TRUE(UserKeyExists());
    EXPECT_THAT(Host({"ribbon", "Microsoft.Outlook.Explorer"}).out, HasSubstr("label=\"Zone Information...\""));
    const ProgramRun reregister = Host({"register", Library().string()});
    EXPECT_NE(reregister.code, 0);
    EXPECT_THAT(reregister.err, HasSubstr("DllRegisterServer in \"" + Library().string() + "\" failed"));
    EXPECT_THAT(reregister.out, HasSubstr("FactoryRegister failed: Cannot write to the registry key "
                                          "\"HKEY_CURRENT_USER\\Software\\Classes\\KvrOutlook.KvrAddIn\\CLSID\": "
                                          "Failed to set data for '': Cannot open the lock file \"" +
                                          lock.string() + "\""));

    fs::remove(lock);
    const ProgramRun again = Host({"unregister", Library().string()});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_FALSE(UserKeyExists());
}

// An install folder nobody may write, root included (mounted read only in a namespace of the
// host's own): the library cannot write its switch, so it registers for all users, which the
// machine's store refuses; the failure names both causes in words.
TEST_F(KvrOutlookHostTest, RegisteringFromAnInstallFolderThatCannotBeWrittenFailsWithItsCause)
{
    const auto readOnly = [&](const fs::path& folder, std::vector<std::string> args) {
        args.insert(args.begin(), {"unshare", "--map-root-user", "--mount", "sh", "-c",
                                   "mount --bind -o ro \"$1\" \"$1\" && shift && exec \"$@\"", "sh", folder.string(),
                                   KVR_MAILHOST});
        return test::RunProgram(std::move(args), root().path());
    };
    if (readOnly(Install() / "x64", {"bars"}).code != 0) GTEST_SKIP() << "no namespace of its own to mount a folder read only";

    const ProgramRun run = readOnly(Install() / "x64", {"register", Library().string()});
    EXPECT_NE(run.code, 0);
    EXPECT_FALSE(fs::exists(Switch()));
    EXPECT_THAT(run.err, HasSubstr("DllRegisterServer in \"" + Library().string() + "\" failed: 0x80040201"));
    EXPECT_THAT(run.out, HasSubstr("[message box]"));
    EXPECT_THAT(run.out, HasSubstr("Registering the add-in for all users failed: Cannot create the registry key "
                                   "\"HKEY_LOCAL_MACHINE\\Software\\Classes\\KvrOutlook.KvrAddIn\\CLSID\": "
                                   "The registry hive HKEY_LOCAL_MACHINE is read only."));
    EXPECT_THAT(run.out, HasSubstr("It registers for all users because the registration switch \"" + Switch().string() +
                                   "\" does not exist: it cannot be written: "));
    EXPECT_FALSE(UserKeyExists());
}

// The add-in's units start when the host loads it and end when the host is done with it: those
// before the logger in the trace file, the others in the add-in's log, each unit's lines in order
// and every unit ended in reverse.
TEST_F(KvrOutlookHostTest, UnitsStartInOrderAndEndInReverse)
{
    Register();
    const fs::path traceFile = root() / "temp/Quorvane.log";
    fs::remove(traceFile);
    fs::remove(AddInLogFile());
    const ProgramRun run = Host({"ribbon", "Microsoft.Outlook.Explorer"});
    ASSERT_EQ(run.code, 0) << run.err;

    const test::UnitTrace traced = test::ReadUnitTrace(test::ReadLines(traceFile));
    EXPECT_THAT(traced.problems, ::testing::IsEmpty());
    EXPECT_EQ(traced.started, (std::vector<std::string>{"D6DLLSynchronizer", "logging_c", "CommonUtils", "serializable"}));
    const test::UnitTrace logged = test::ReadUnitTrace(test::ReadLines(AddInLogFile()));
    EXPECT_THAT(logged.problems, ::testing::IsEmpty());
    EXPECT_EQ(logged.started, (std::vector<std::string>{"GUISynchronizableThread", "sharepoint", "StdRegistry",
                                                        "LangUtils", "KvrOutlook_IMPL"}));
    EXPECT_EQ(logged.ended,
              (std::vector<std::string>{"KvrOutlook_IMPL", "LoadStrings", "LangUtils", "StdRegistry", "sharepoint",
                                        "GUISynchronizableThread", "RegistryStoredData"}));
}

// The add-in's dialogs keep their placement in the product's folder, one entry per dialog however
// often it opens, and open again with the size they were left at.
TEST_F(KvrOutlookHostTest, DialogsKeepOnePlacementEntryInTheProductsFolder)
{
    Register();
    const fs::path file = root() / "home/.local/share/Quorvane/Kelvara/FormInfos.xml";
    const auto entries = [&](const std::string& name) {
        const std::string text = test::ReadFile(file);
        std::size_t count = 0;
        for (std::size_t at = text.find(">" + name + "<"); at != std::string::npos; at = text.find(">" + name + "<", at + 1))
            ++count;
        return count;
    };
    for (int i = 0; i < 3; ++i) {
        const ProgramRun run = Host({"--answer", "OK", "click", "Change language"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("[answer] OK"));
    }
    EXPECT_EQ(entries("langform"), 1u) << test::ReadFile(file);
    EXPECT_FALSE(fs::exists(root() / "home/.local/share/Quorvane/KvrOutlook64"));

    // A size the user left the dialog at comes back, and is what the dialog keeps when it closes.
    const auto bound = [](const std::string& name) {
        return std::regex("(<PropName>" + name + "</PropName>[\\s\\S]*?<PropValue>)([0-9]+)</PropValue>");
    };
    const auto value = [&](const std::string& text, const std::string& name) {
        std::smatch match;
        return std::regex_search(text, match, bound(name)) ? match[2].str() : std::string();
    };
    std::string text = test::ReadFile(file);
    text = std::regex_replace(text, bound("Width"), "$01361</PropValue>", std::regex_constants::format_first_only);
    text = std::regex_replace(text, bound("Height"), "$01251</PropValue>", std::regex_constants::format_first_only);
    ASSERT_EQ(value(text, "Width"), "361");
    root().writeFile("home/.local/share/Quorvane/Kelvara/FormInfos.xml", text);
    const ProgramRun again = Host({"--answer", "Cancel", "click", "Change language"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(entries("langform"), 1u);
    const std::string kept = test::ReadFile(file);
    EXPECT_EQ(value(kept, "Width"), "361");
    EXPECT_EQ(value(kept, "Height"), "251");
}

// What the sender's offset is read from: fields by their whole name, blanks allowed before the
// colon, and offsets that exist. The headless host prints the time form's tab (the sender's name)
// and its list of zones.
TEST_F(KvrOutlookHostTest, TheSendersOffsetFromHeaderFields)
{
    Register();
    const struct {
        const char* name;
        const char* headers;
        const char* shown;  // in the host's output
    } cases[] = {
        {"x-received",
         "Received: from a.example by b.example; Tue, 3 Nov 2015 10:20:31 +0100\r\n"
         "Received: from nz.example by a.example; Tue, 3 Nov 2015 21:20:30 +1200\r\n"
         "X-Received: by 10.1.2.3 with SMTP id p2;\r\n        Tue, 03 Nov 2015 01:20:32 -0700 (PDT)\r\n",
         "UTC+1200"},
        {"blanks-before-colon", "Date  : Tue, 3 Nov 2015 15:50:30 +0530\r\n", "[list] Asia/Kolkata"},
        {"offset-beyond-14-hours",
         "Received: from a.example by b.example; Tue, 3 Nov 2015 11:20:30 +0200\r\n"
         "Date: Tue, 3 Nov 2015 11:20:30 +9959\r\n",
         "UTC+0200"},
        {"offset-beyond-14-hours-alone", "Date: Tue, 3 Nov 2015 11:20:30 +9959\r\n",
         "No mail selected or headers not understood. Headers logged to file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path mail = root().writeFile(std::string(c.name) + ".eml",
                                               std::string(c.headers) + "From: Ann Lee <ann@example.com>\r\n"
                                                                        "Subject: Hello\r\n\r\nBody\r\n");
        const ProgramRun run = Host({"--mail", mail.string(), "click", "Zone Information..."});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr(c.shown));
        EXPECT_THAT(run.out, Not(HasSubstr("UTC-0700")));
        EXPECT_THAT(run.out, Not(HasSubstr("9959")));
        if (std::string(c.shown).starts_with("No mail")) continue;
        EXPECT_THAT(run.out, HasSubstr("[form] Kelvara\n[tab] Time Zone Information for Ann Lee\nTime zone\n"));
        EXPECT_THAT(run.out, HasSubstr("[list] "));
    }
}

}  // namespace
}  // namespace kelvara
