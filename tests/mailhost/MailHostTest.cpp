/*
 * Runs the mail host as a separate program and checks its exit code, standard output and error
 * output. Each test first fills a registry store in its temporary root, mostly by having the host
 * register the tests' add-in, and then starts one or more host sessions that read the same store.
 * The add-in writes "addin: " lines to the output it shares with the host, so one captured text
 * shows both the order of events and the results. Sessions share nothing but that root, so
 * registration has to come before the session that relies on it.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

// Declared at global scope because inside the namespace the name would mean another variable than
// the C library's.
extern char** environ;

namespace kelvara::mailhost {
namespace {

namespace fs = std::filesystem;

// The result of one finished program. The code stays -1 when the program could not be started or
// was ended by a signal, so no check for 0 or 1 passes by accident.
struct ProgramRun {
    int code = -1;
    std::string out, err;

    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
    bool HasError(const std::string& text) const { return err.find(text) != std::string::npos; }
};

// Runs a program in the test's environment with its output into files of the temporary root.
ProgramRun RunProgram(const test::TempRoot& root, std::vector<std::string> argv)
{
    // The same two files serve every run in a root. O_TRUNC empties them at each start and their
    // text is read into the result before returning, so an earlier ProgramRun stays valid after a
    // later run.
    const fs::path outFile = root / "out.txt";
    const fs::path errFile = root / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The spawn call wants a null-terminated array of writable char pointers. They point into
    // argv, which is taken by value and lives until the child has been waited for.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    ProgramRun run;
    // The child gets this process's environment as it is at this moment, which is how a variable
    // set by a test reaches the add-in inside the host.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        // Waiting comes before reading the files, since the output is complete only when the
        // program has ended.
        waitpid(pid, &status, 0);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = test::ReadFile(outFile);
    run.err = test::ReadFile(errFile);
    return run;
}

// Gives each test a root of its own and helpers to start the host and to write registrations. The
// registry folder set here is for this process, so that RegisterAddIn writes into the store the
// started programs read.
class MailHostTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        // Where the host and the add-in, started as programs, keep the registry store.
        platform::SetRegistryFolder((root() / "home/.config/kelvara/registry").string());
    }

    ProgramRun Host(std::vector<std::string> args)
    {
        args.insert(args.begin(), KVR_MAILHOST);
        return RunProgram(root(), std::move(args));
    }

    void RegisterTestAddIn()
    {
        // Registration goes through the host and the library's own DllRegisterServer, so this step
        // tests that path too. A failed ASSERT leaves only this helper, not the test that called
        // it.
        const ProgramRun run = Host({"register", KVR_TEST_ADDIN});
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.out, std::string("DllRegisterServer in \"") + KVR_TEST_ADDIN + "\" succeeded.\n");
    }

    // Registers an add-in for the user as a registration tool would write it.
    void RegisterAddIn(const std::string& progId, const std::string& classId, const std::string& library)
    {
        // Three entries make an add-in loadable: the Outlook add-in key names the ProgID, the
        // ProgID's CLSID key gives the class identifier, and that class's InprocServer32 key gives
        // the library. Neither the identifier nor the library is checked here, which lets a test
        // write broken ones.
        platform::TRegistry registry;
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("\\Software\\Microsoft\\Office\\Outlook\\AddIns\\" + progId, true));
        registry.WriteInteger("LoadBehavior", 3);
        ASSERT_TRUE(registry.OpenKey("\\Software\\Classes\\" + progId + "\\CLSID", true));
        registry.WriteString("", classId);
        ASSERT_TRUE(registry.OpenKey("\\Software\\Classes\\CLSID\\" + classId + "\\InprocServer32", true));
        registry.WriteString("", library);
    }

    std::string Mail(const std::string& name) { return std::string(KELVARA_TEST_DATA_DIR) + "/mailhost/" + name; }
};

// The add-in's trace lines, in order.
std::vector<std::string> Trace(const std::string& out)
{
    // Each line is kept without its seven-character "addin: " prefix: "addin: OnAddInsUpdate"
    // gives "OnAddInsUpdate". The host's own output between the lines is skipped. If the last line
    // has no line break, end is npos, the rest of the text is taken and the next search ends the
    // loop.
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while ((pos = out.find("addin: ", pos)) != std::string::npos) {
        const std::size_t end = out.find('\n', pos);
        lines.push_back(out.substr(pos + 7, end - pos - 7));
        pos = end;
    }
    return lines;
}

TEST_F(MailHostTest, RibbonRequestedBeforeStartupComplete)
{
    RegisterTestAddIn();
    const ProgramRun run = Host({"ribbon", "Microsoft.Outlook.Explorer"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The whole trace is compared, so an extra, missing or swapped event fails. "after ribbons"
    // shows that GetCustomUI came before OnStartupComplete, and the count of 0 at the end shows
    // that the host has let go of the add-in object by then.
    const std::vector<std::string> expected = {
        "OnConnection mode 1 version 16.0.0.0",
        "GetCustomUI Microsoft.Outlook.Explorer",
        "OnAddInsUpdate",
        "OnStartupComplete after ribbons",
        "OnBeginShutdown",
        "OnDisconnection mode 0",
        "DllCanUnloadNow 0 objects",
    };
    EXPECT_EQ(Trace(run.out), expected);
    EXPECT_TRUE(run.Has("<customUI xmlns=\"http://schemas.microsoft.com/office/2009/07/customui\"><ribbon>"));
    // The add-in builds the id from "testRibbonButton0", the context "rcExplorer" and a closing
    // "0".
    EXPECT_TRUE(run.Has("id=\"testRibbonButton0rcExplorer0\" label=\"Ask\""));
    // A ribbon the add-in has nothing for prints nothing.
    const ProgramRun none = Host({"ribbon", "Microsoft.Outlook.Task"});
    // An empty ribbon is a normal answer and no error: the add-in returns S_OK with an empty
    // string, so the exit code stays 0.
    EXPECT_EQ(none.code, 0);
    EXPECT_TRUE(none.Has("GetCustomUI Microsoft.Outlook.Task"));
    EXPECT_FALSE(none.Has("<customUI"));
}

TEST_F(MailHostTest, RibbonRequestedAfterStartupCompleteAndOlderOutlookWithout)
{
    RegisterTestAddIn();
    const ProgramRun after = Host({"--ribbons-after-startup", "bars"});
    EXPECT_EQ(after.code, 0) << after.err;
    std::vector<std::string> afterTrace = Trace(after.out);
    // Only the first four events matter here. Were there fewer, resize would add empty strings and
    // the comparison would fail instead of reading past the end.
    afterTrace.resize(4);
    EXPECT_EQ(afterTrace, (std::vector<std::string>{"OnConnection mode 1 version 16.0.0.0", "OnAddInsUpdate",
                                                    "OnStartupComplete without ribbons",
                                                    "GetCustomUI Microsoft.Outlook.Explorer"}));

    // Outlook 2003 asks for no ribbon: the add-in's command bar, as a tree.
    const ProgramRun old = Host({"--version", "11.0.5604", "bars"});
    EXPECT_EQ(old.code, 0) << old.err;
    EXPECT_FALSE(old.Has("GetCustomUI"));
    EXPECT_TRUE(old.Has("OnConnection mode 1 version 11.0.5604"));
    // Controls appear in the order in which they were added, with the pop-up's buttons indented
    // below it, so the pop-up precedes "&Sender". A face shows only for the buttons given a number
    // other than 0, here 487 and 47, and begin-group only where it was set.
    EXPECT_TRUE(old.Has("explorer bar \"Test\"\n"
                        "  popup \"Test\"\n"
                        "    button \"Ask...\" tag=ask_3 style=3\n"
                        "    button \"Throw\" tag=throw_4 begin-group face=487 style=3\n"
                        "    button \"Compose\" tag=compose_5 style=3\n"
                        "  button \"&Sender\" tag=sender_2 begin-group face=47 style=3\n"))
        << old.out;
}

TEST_F(MailHostTest, ClickedCommandsReadTheSelectedMessage)
{
    RegisterTestAddIn();
    const std::string mail = Mail("rfc5322-a4.eml");
    // A command-bar button by caption (without its "&") ...
    ProgramRun run = Host({"--version", "12.0", "--mail", mail, "--mail", Mail("rfc5322-a1-1.eml"), "click", "Sender"});
    EXPECT_EQ(run.code, 0) << run.err;
    // Both messages are selected, but the add-in reads only the first, so the order of the --mail
    // options decides which sender appears. The header text is longer than 40 characters, so its
    // trace stops at the first line break.
    EXPECT_TRUE(run.Has("addin: clicked sender_2\n"
                        "addin: selection count 2\n"
                        "addin: class 43\n"
                        "addin: sender John Doe\n"
                        "addin: headers Received: from x.y.test\n"))
        << run.out;
    // ... or by tag; an item of another class, without transport headers.
    run = Host({"--version", "12.0", "--mail", mail, "--class", "46", "--no-headers", "click", "sender_2"});
    // With --no-headers the property is not found, which the add-in prints as "(none)". The submit
    // time is a number printed with six decimals, and the check stops at the point so that only
    // the whole part counts.
    EXPECT_TRUE(run.Has("addin: class 46\naddin: sender John Doe\naddin: headers (none)\naddin: submit 35755."))
        << run.out;
    // A ribbon control by label, in an open inspector's ribbon.
    run = Host({"--inspector", "--mail", mail, "click", "testSender0rcRead0"});
    // The id ends in "rcRead0", so this button exists only in the ribbon for an opened message.
    // "in inspector" then shows that the host passed the inspector as the control's context.
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.Has("GetCustomUI Microsoft.Outlook.Mail.Read"));
    EXPECT_TRUE(run.Has("addin: OnSender id testSender0rcRead0 tag sender in inspector\naddin: class 43\naddin: sender John Doe"))
        << run.out;
    run = Host({"click", "No such control"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.HasError("no command-bar button or ribbon control \"No such control\"")) << run.err;
}

TEST_F(MailHostTest, MessageBoxesArePrintedAndAnsweredFromTheScript)
{
    RegisterTestAddIn();
    // The answer is queued before the click because the message box opens within the click and
    // takes its answer there.
    ProgramRun run = Host({"--answer", "Yes", "click", "Ask"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.Has("addin: OnAsk id testRibbonButton0rcExplorer0 tag ask in explorer\n"
                        "[message box] Test add-in\n"
                        "Ask the sender?\n"))
        << run.out;
    EXPECT_TRUE(run.Has("[answer] Yes\naddin: answer yes\n")) << run.out;
    EXPECT_TRUE(run.Has("[Yes]") && run.Has("[No]"));

    // Without a queued answer the box is closed, and the add-in treats anything but Yes as no.
    run = Host({"click", "Ask"});
    EXPECT_TRUE(run.Has("[answer] none scripted: closed\naddin: answer no\n")) << run.out;

    // A session from a script file, the answer queued in it.
    const fs::path script = root().writeFile("session.txt", "# a person's try\n"
                                                            "answer No\n"
                                                            "click Ask\n"
                                                            "ribbon Microsoft.Outlook.Explorer\n");
    run = Host({"run", script.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    // The three lines must follow each other directly: the script's commands run in order, and the
    // ribbon command prints XML already fetched, with no further GetCustomUI trace between.
    EXPECT_TRUE(run.Has("[answer] No\naddin: answer no\n<customUI")) << run.out;

    // A "click" that names no control is refused with the script's path and the offending line.
    const fs::path bad = root().writeFile("bad.txt", "click\n");
    run = Host({"run", bad.string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.HasError("\"" + bad.string() + "\": \"click\" is no command of a script")) << run.err;
}

TEST_F(MailHostTest, NewMailItemsAreSavedAndDisplayedAsText)
{
    RegisterTestAddIn();
    const ProgramRun run = Host({"--version", "11.0", "click", "compose_5"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The same text is expected twice, since the add-in saves the item first and then displays it
    // unchanged. The sender is empty and both times are "-", as the item is new and was never
    // sent.
    const std::string item = "class: 43\n"
                             "sender: \n"
                             "subject: Kelvara application support request\n"
                             "submit: -\n"
                             "delivery: -\n"
                             "to: support@example.com\n"
                             "attachment: /tmp/settings.xml\n"
                             "body: Please describe.\n";
    EXPECT_TRUE(run.Has("[mail item saved to the drafts]\n" + item + "[mail item displayed]\n" + item)) << run.out;
}

TEST_F(MailHostTest, AnExceptionOutOfTheAddInIsReportedAndTheHostGoesOn)
{
    RegisterTestAddIn();
    const ProgramRun run = Host({"--version", "11.0", "click", "Throw"});
    // The exception's text reaches the report and the exit code becomes 1, yet OnDisconnection
    // still arrives, so one failed click does not cut the session short.
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.HasError("click on \"Throw\" failed: 0x80004005 (the test add-in broke the rule)")) << run.err;
    EXPECT_TRUE(run.Has("addin: OnDisconnection mode 0")) << run.out;
}

TEST_F(MailHostTest, AFailedEventIsReportedAndTheSessionGoesOn)
{
    RegisterTestAddIn();
    // The two events fail in different ways. OnConnection returns a failure code, so its report
    // has only the number. OnStartupComplete throws, so the exception's text follows in brackets.
    // In both cases the ribbon is still printed and the add-in is disconnected.
    for (const auto& [event, report] : {std::pair{"OnConnection", "KvrTest.TestAddIn: OnConnection failed: 0x80004005\n"},
                                        std::pair{"OnStartupComplete", "KvrTest.TestAddIn: OnStartupComplete failed: 0x80004005 (start-up broke)\n"}}) {
        SCOPED_TRACE(event);
        // Set before the host starts, since the add-in reads the variable in the host's process.
        // The second round replaces the first event's name.
        root().environment().set("KVR_TEST_ADDIN_FAIL", event);
        const ProgramRun run = Host({"ribbon", "Microsoft.Outlook.Explorer"});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.HasError(std::string("kvr-mailhost: ") + report)) << run.err;
        EXPECT_TRUE(run.Has("<customUI")) << run.out;
        EXPECT_TRUE(run.Has("addin: OnDisconnection mode 0")) << run.out;
    }
}

TEST_F(MailHostTest, UnregisteredAddInIsNotLoaded)
{
    RegisterTestAddIn();
    ProgramRun run = Host({"unregister", KVR_TEST_ADDIN});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, std::string("DllUnregisterServer in \"") + KVR_TEST_ADDIN + "\" succeeded.\n");
    run = Host({"bars"});
    EXPECT_EQ(run.code, 0);
    // With no add-in loaded there is no bar to show and no trace line, only the line break.
    EXPECT_EQ(run.out, "\n");

    // The probe library can be loaded but has no registration entry point, so the report names the
    // missing function and not a loading failure.
    run = Host({"register", KVR_PROBE_LIBRARY});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.HasError(std::string("\"") + KVR_PROBE_LIBRARY + "\": the library does not export DllRegisterServer"));
}

TEST_F(MailHostTest, BrokenRegistrationsAreReportedWithTheirPathAndTheOthersLoad)
{
    RegisterTestAddIn();
    const std::string missing = (root() / "opt/Missing.so").string();
    const fs::path text = root().writeFile("opt/Text.so", "not a library");
    // Each registration breaks a different step of loading: no file, a file that is no library, a
    // library without DllGetClassObject, a class it does not serve, an object without the add-in
    // interface, and a malformed class identifier.
    RegisterAddIn("Broken.Missing", "{11111111-2222-3333-4444-555555555555}", missing);
    RegisterAddIn("Broken.NotALibrary", "{11111111-2222-3333-4444-555555555556}", text.string());
    RegisterAddIn("Broken.NoEntry", "{11111111-2222-3333-4444-555555555557}", KVR_PROBE_LIBRARY);
    RegisterAddIn("Broken.NoClass", "{11111111-2222-3333-4444-555555555558}", KVR_TEST_ADDIN);
    // This is kPlainClass of the test add-in: its library serves the class, but the object made
    // does not implement IDTExtensibility2.
    RegisterAddIn("Broken.NotAnAddIn", "{9FE2266F-7077-464B-A257-94D699DED1AE}", KVR_TEST_ADDIN);
    RegisterAddIn("Broken.BadClassId", "not a class id", KVR_TEST_ADDIN);

    const ProgramRun run = Host({"bars"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.HasError("Broken.Missing (" + missing + "): not loaded: " + missing)) << run.err;
    // The check ends at "not loaded: " and leaves the wording of the reason open.
    EXPECT_TRUE(run.HasError("Broken.NotALibrary (" + text.string() + "): not loaded: ")) << run.err;
    EXPECT_TRUE(run.HasError(std::string("Broken.NoEntry (") + KVR_PROBE_LIBRARY + "): not loaded: the library does not export DllGetClassObject"))
        << run.err;
    EXPECT_TRUE(run.HasError(std::string("Broken.NoClass (") + KVR_TEST_ADDIN + "): not loaded: DllGetClassObject returned 0x80040111"))
        << run.err;
    EXPECT_TRUE(run.HasError(std::string("Broken.NotAnAddIn (") + KVR_TEST_ADDIN + "): not loaded: the object is no add-in"))
        << run.err;
    // The identifier fails before a library is looked up, so this report carries no path, unlike
    // the others.
    EXPECT_TRUE(run.HasError("Broken.BadClassId: not loaded: the ProgID's class identifier \"not a class id\" is not one"))
        << run.err;
    // The registered test add-in runs all the same.
    EXPECT_TRUE(run.Has("addin: OnConnection mode 1")) << run.out;
    EXPECT_TRUE(run.Has("addin: OnDisconnection mode 0")) << run.out;
}

TEST_F(MailHostTest, BrokenMessagesAreReportedAndTheOthersSelected)
{
    RegisterTestAddIn();
    std::vector<std::string> args = {"--version", "11.0"};
    std::vector<std::string> files;
    // The lengths are given because the contents hold NUL bytes: built from the literal alone, the
    // string would end at the first one. "nul.eml" is 15 bytes of From line, 9 of "Subject: ", the
    // NUL and two line breaks, 27 in all. The large file is 50 MiB of a single control byte.
    const std::pair<const char*, std::string> broken[] = {
        {"empty.eml", ""},
        {"binary.eml", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
        {"nul.eml", std::string("From: a@b.test\nSubject: \0\n\n", 27)},
        {"large.eml", std::string(50 * 1024 * 1024, '\x01')},
    };
    for (const auto& [name, content] : broken) {
        files.push_back(root().writeFile(name, content).string());
        args.insert(args.end(), {"--mail", files.back()});
    }
    // The good message comes last, so it is selected only if the host goes on after each of the
    // four broken ones.
    args.insert(args.end(), {"--mail", Mail("rfc5322-a1-1.eml"), "click", "Sender"});
    const ProgramRun run = Host(args);
    EXPECT_EQ(run.code, 1);
    for (const std::string& file : files) EXPECT_TRUE(run.HasError("\"" + file + "\" is not a readable e-mail message: ")) << file;
    // The count is 1 although five files were given: the rejected ones take no place in the
    // selection.
    EXPECT_TRUE(run.Has("addin: selection count 1\naddin: class 43\naddin: sender John Doe\n")) << run.out;
}

TEST_F(MailHostTest, MessagesReadAsPythonsEmailPackageReadsThem)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(KELVARA_TEST_DATA_DIR "/mailhost")) {
        // Python takes the obsolete "From  :" of that example for a mailbox separator line.
        if (entry.path().filename() != "rfc5322-a6-3.eml") files.push_back(entry.path());
    }
    // Checked first, because directory_iterator throws when the directory does not exist, and this
    // message says how to get it.
    ASSERT_TRUE(fs::is_directory(KVR_PYTHON_EMAIL_DATA)) << "tools/setup.sh installs Python's e-mail test messages";
    for (const auto& entry : fs::directory_iterator(KVR_PYTHON_EMAIL_DATA)) {
        // Two are no messages for a mail program: a body part without header fields, and header
        // fields running into the body without the empty line.
        const std::string name = entry.path().filename().string();
        if (name.starts_with("msg_") && name != "msg_19.txt" && name != "msg_35.txt") files.push_back(entry.path());
    }
    // Guards against a nearly empty data directory, where two short outputs would agree and prove
    // little.
    ASSERT_GT(files.size(), 40u);
    // All in one run of each, since a start of the host costs more than its reading.
    std::vector<std::string> python = {"python3", KVR_EML_EXPECTED};
    std::vector<std::string> host;
    // Both command lines are filled in one loop, so the two programs print the messages in the
    // same order. The order of a directory listing is not specified and must not matter.
    for (const fs::path& file : files) {
        python.push_back(file.string());
        host.insert(host.end(), {"--mail", file.string()});
    }
    host.push_back("items");
    const ProgramRun expected = RunProgram(root(), python);
    ASSERT_EQ(expected.code, 0) << expected.err;
    const ProgramRun actual = Host(host);
    ASSERT_EQ(actual.code, 0) << actual.err;
    EXPECT_EQ(actual.out, expected.out);
    // The two files left out above are each given to the host alone, to show that it rejects them
    // for their header block.
    for (const char* name : {"msg_19.txt", "msg_35.txt"}) {
        const ProgramRun host = Host({"--mail", std::string(KVR_PYTHON_EMAIL_DATA) + "/" + name, "items"});
        EXPECT_EQ(host.code, 1);
        EXPECT_TRUE(host.HasError("a line of its header block is no header field")) << host.err;
    }
}

}  // namespace
}  // namespace kelvara::mailhost
