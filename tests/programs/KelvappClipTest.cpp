// The chart program on a real X display: "/CLIP" with a sender from the mail add-in leaves the
// finished chart on the clipboard, where another program reads it, and the program ends with
// status 0 once another program takes the clipboard; with no participants it copies nothing and
// fails. And the whole road: the mail add-in in the mail host starts the chart program with a
// message's sender, who then stands in the chart.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include <gtest/gtest.h>

#include "CommonUtils/persistence/VersionedSerializableObject.h"
#include "KelvappHome.h"
#include "platform/NamedMutex.h"
#include "support/ChildProcess.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

// An ended process whose parent (the mail host, gone) has not been replaced by one that reaps it.
bool IsZombie(pid_t pid)
{
    const std::string stat = test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

const std::string Greenwich = "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London";

class KelvappClipTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        TempEnvironmentTest::SetUp();
        env().set("QT_QPA_PLATFORM", "xcb");
        // The X and D-Bus client libraries keep allocations until exit (tools/lsan.supp).
        env().set("LSAN_OPTIONS", "suppressions=" KELVARA_TEST_DATA_DIR "/../../tools/lsan.supp:print_suppressions=0");
    }

    std::string file(const char* name) { return (root().path() / name).string(); }

    // Another program takes the clipboard (xclip stays to serve it; its group goes with the object).
    void takeClipboard()
    {
        const std::string other = root().writeFile("other.txt", "something else").string();
        clipboardTaker = std::make_unique<test::ChildProcess>(std::vector<std::string>{"xclip", "-selection", "clipboard", "-i", other});
    }

    std::unique_ptr<test::ChildProcess> clipboardTaker;

    // What the clipboard offers as text/html, read by another program; empty when nothing.
    std::string readClipboard()
    {
        const std::string out = file("clipboard.html");
        test::ChildProcess xclip({"xclip", "-o", "-selection", "clipboard", "-t", "text/html"}, out, file("xclip.err"));
        if (xclip.wait(5000) != 0)
            return {};
        return test::ReadFile(out);
    }

    // The program stays while it holds the clipboard, and ends with status 0 once another program
    // takes it.
    void expectHoldsTheClipboardUntilTaken(test::ChildProcess& program)
    {
        EXPECT_FALSE(program.wait(500)) << "the program stays while it holds the clipboard";
        takeClipboard();
        EXPECT_EQ(program.wait(10000), 0) << test::ReadFile(file("err"));
    }

    // The user's folders of earlier runs with a default document of these rows.
    static void writeHome(std::vector<test::KelvappRow> rows)
    {
        test::KelvappHome home;
        home.rows = std::move(rows);
        home.write();
    }

    // A chart document of these rows at file(name), as the program writes documents (the home's
    // default document holds the same rows).
    std::string writeChart(const char* name, std::vector<test::KelvappRow> rows)
    {
        writeHome(std::move(rows));
        const std::string doc = file(name);
        std::filesystem::copy_file(root().path() / "home/Documents/Quorvane/Kelvara/settings.kvr", doc);
        return doc;
    }

    // xdotool with these arguments; whether it succeeded (its output goes to file("xdotool.out")).
    bool xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return test::ChildProcess(std::move(args), file("xdotool.out"), file("xdotool.err")).wait(10000) == 0;
    }

    // Keys one at a time, as a person types them: a menu opened by the first is up for the next.
    void keys(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            xdotool({"key", name});
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
    }

    // Waits for a window whose title matches the pattern to be on screen (mapped, not only made) and
    // gives it the keyboard, as a click would.
    bool focusWindow(const std::string& title)
    {
        return awaitCondition([&] { return xdotool({"search", "--onlyvisible", "--name", title, "windowfocus"}); });
    }

    // Waits up to about 20 s for done().
    template <typename Done>
    static bool awaitCondition(Done done)
    {
        for (int i = 0; i < 200; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done();
    }

    // Reads the clipboard until it holds `wanted` (for about 30 s), or until the program ends.
    std::string awaitClipboard(const std::string& wanted, test::ChildProcess* program = nullptr)
    {
        std::string copied;
        for (int i = 0; i < 150; ++i) {
            copied = readClipboard();
            if (copied.find(wanted) != std::string::npos || (program && program->wait(0))) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return copied;
    }
};

TEST_F(KelvappClipTest, CopiesTheFinishedChartAndEndsWhenAnotherProgramTakesTheClipboard)
{
    test::KelvappHome home;
    home.rows = {{"Ref", "London", Greenwich, "DST OFF"}};
    home.write();

    // "/CLIP" first: the chart is copied after the last parameter, with the sender in it.
    test::ChildProcess kelvapp({KELVAPP_PROGRAM, "/CLIP", "/TZ=+0530", "/NAME=Priya"}, file("out"), file("err"));
    const std::string golden = test::ReadFile(std::string(KELVARA_TEST_DATA_DIR) + "/chart/greenwich-calcutta.html");
    const std::string copied = awaitClipboard(golden, &kelvapp);
    EXPECT_EQ(copied, golden) << test::ReadFile(file("err"));
    expectHoldsTheClipboardUntilTaken(kelvapp);
}

// Every program of the maker keeps its items in the one application.info. An item of another
// program (a class this one does not know), with or without a property named like the registry's
// own list, stays as it was: the file is the same, byte for byte, after a start and a close.
TEST_F(KelvappClipTest, AnotherProgramsItemInTheSharedFileOutlivesAStartAndAClose)
{
    namespace fs = std::filesystem;
    const fs::path info = root().path() / "home/.local/share/Quorvane/Kelvara/application.info";
    for (const bool ownData : {false, true}) {
        SCOPED_TRACE(ownData ? "with its own Data" : "without a Data of its own");
        fs::remove(info);
        test::KelvappHome home;
        home.rows = {{"Ref", "London", Greenwich, "DST OFF"}};
        home.registryItems = [&](TFileRegistry& registry) {
            auto item = TSerializableObject::CreateAnonymous("TLintroveFormData",
                                                             TVersionedSerializableObject::StaticClass());
            static_cast<TVersionedSerializableObject&>(*item).OverrideVersion = 1;
            item->AddProperty("Window", svtString, "120,80,640,480");
            item->AddProperty("Theme", svtString, "Dark");
            if (ownData) item->AddProperty("Data", svtInteger, 7);
            registry.AddData(std::move(item));
        };
        home.write();
        const std::string before = test::ReadFile(info);
        ASSERT_NE(before.find("TLintroveFormData"), std::string::npos);

        for (int run = 1; run <= 2; ++run) {
            test::ChildProcess kelvapp({KELVAPP_PROGRAM, "/CLIP"}, file("out"), file("err"));
            EXPECT_NE(awaitClipboard(">Ref GMT", &kelvapp).find(">Ref GMT"), std::string::npos) << test::ReadFile(file("err"));
            expectHoldsTheClipboardUntilTaken(kelvapp);
            clipboardTaker.reset();
            EXPECT_EQ(test::ReadFile(info), before) << "run " << run;
        }
        EXPECT_TRUE(fs::exists(info));
        for (const fs::directory_entry& entry : fs::directory_iterator(info.parent_path()))
            EXPECT_EQ(entry.path().filename().string().find("_Backup_"), std::string::npos) << entry.path();
    }
}

// The program's own log files under the test's home, read together.
std::string ReadLogs(const std::filesystem::path& home)
{
    std::string text;
    for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.is_regular_file() && entry.path().extension() == ".log") text += test::ReadFile(entry.path());
    return text;
}

// A "/CLIP" run holds the clipboard without a window: it is no running copy. A second start is not
// told that one runs; it takes the clipboard over, which ends the holder.
TEST_F(KelvappClipTest, AClipboardHolderIsNoRunningCopy)
{
    writeHome({{"Ref", "London", Greenwich, "DST OFF"}});
    test::ChildProcess holder({KELVAPP_PROGRAM, "/TZ=+0530", "/NAME=Hidden", "/CLIP"}, file("out"), file("err"));
    ASSERT_NE(awaitClipboard(">Hidden GMT+05:30</a>", &holder).find(">Hidden GMT+05:30</a>"), std::string::npos)
        << test::ReadFile(file("err"));
    {
        platform::NamedMutex probe("Kelvapp");
        EXPECT_FALSE(probe.AlreadyExisted()) << "the holder still holds the single-instance lock";
    }
    EXPECT_FALSE(holder.wait(0));

    test::ChildProcess second({KELVAPP_PROGRAM, "/TZ=-0800", "/NAME=Second", "/CLIP"}, file("out2"), file("err2"));
    EXPECT_NE(awaitClipboard(">Second GMT-08:00</a>", &second).find(">Second GMT-08:00</a>"), std::string::npos)
        << test::ReadFile(file("err2"));
    EXPECT_EQ(holder.wait(10000), 0) << "the holder ends once another program took the clipboard";
    expectHoldsTheClipboardUntilTaken(second);
    const std::string logs = ReadLogs(root().path() / "home");
    EXPECT_NE(logs.find("The chart is on the clipboard"), std::string::npos);
    EXPECT_EQ(logs.find("is already running"), std::string::npos);
}

// "Zone Information..." on a message in the mail host, then "Generate Chart": the chart program
// that the add-in finds beside it gets the sender's offset and name, and its chart (copied by
// "/CLIP", which a stand-in of the installed program adds before them) has the sender's row.
TEST_F(KelvappClipTest, TheMailAddInsGenerateChartAddsTheSendersRow)
{
    namespace fs = std::filesystem;
    test::KelvappHome home;
    home.rows = {{"Ref", "London", Greenwich, "DST OFF"}};
    home.write();

    const fs::path install = root().path() / "Kelvara";
    fs::create_directories(install / "x64");
    fs::create_hard_link(KVR_OUTLOOK_LIBRARY, install / "x64/KvrOutlook64.so");
    fs::create_hard_link(fs::path(KVR_OUTLOOK_LIBRARY).parent_path() / "Redemption64.so", install / "x64/Redemption64.so");
    // The stand-in leaves its process number, so that a chart program left behind is ended.
    const std::string pidFile = file("kelvapp.pid");
    root().writeFile("Kelvara/kelvapp", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec '" KELVAPP_PROGRAM "' /CLIP \"$@\" 2> '" +
                                            file("kelvapp.err") + "'\n");
    fs::permissions(install / "kelvapp", fs::perms::owner_all);

    const std::string library = (install / "x64/KvrOutlook64.so").string();
    test::ChildProcess registration({KVR_MAILHOST, "register", library}, file("register.out"), file("register.err"));
    ASSERT_EQ(registration.wait(30000), 0) << test::ReadFile(file("register.err"));
    test::ChildProcess host({KVR_MAILHOST, "--mail", KELVARA_TEST_DATA_DIR "/mailhost/rfc5322-a1-1.eml", "--answer",
                             "Generate Chart", "click", "Zone Information..."},
                            file("host.out"), file("host.err"));
    // Waited for without a limit: a limited wait ends the host's process group, the chart program with it.
    ASSERT_EQ(host.wait(), 0) << test::ReadFile(file("host.err"));
    ASSERT_NE(test::ReadFile(file("host.out")).find("[answer] Generate Chart"), std::string::npos)
        << test::ReadFile(file("host.out"));

    const std::string copied = awaitClipboard("John Doe");
    EXPECT_NE(copied.find(">John Doe GMT-06:00</a>"), std::string::npos)
        << copied << test::ReadFile(file("host.out")) << test::ReadFile(file("host.err"))
        << "chart program: " << test::ReadFile(file("kelvapp.err"));
    EXPECT_NE(copied.find(">Ref GMT</a>"), std::string::npos) << copied;

    // The chart program ends once another program takes the clipboard.
    takeClipboard();
    const pid_t chart = static_cast<pid_t>(std::atol(test::ReadFile(pidFile).c_str()));
    bool ended = false;
    for (int i = 0; i < 100 && chart > 0 && !ended; ++i) {
        ended = ::kill(chart, 0) != 0 || IsZombie(chart);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended && chart > 0) ::kill(chart, SIGKILL);
    EXPECT_TRUE(ended) << "the chart program stays after another program took the clipboard";
}

// The add-in may start the chart program on a machine where it never ran: no language chosen, the
// user still "Me", the manual due on the first day. Nobody is there to answer, so none of that may
// wait for an answer; the chart is copied all the same.
TEST_F(KelvappClipTest, AFirstRunAsksNothingAndCopiesTheChart)
{
    test::ChildProcess kelvapp({KELVAPP_PROGRAM, "/CLIP", "/TZ=+0530", "/NAME=Priya"}, file("out"), file("err"));
    const std::string copied = awaitClipboard(">Priya GMT+05:30</a>", &kelvapp);
    EXPECT_NE(copied.find(">Priya GMT+05:30</a>"), std::string::npos) << copied << test::ReadFile(file("err"));
    EXPECT_NE(copied.find(">Me GMT"), std::string::npos) << "the first row is the user's";
    expectHoldsTheClipboardUntilTaken(kelvapp);
}

// A "/CLIP" run that holds the chart for another program, hidden, while the user works in a copy
// of their own: the hidden run serves no DDE socket, the user's copy does (a document sent to the
// running program opens in the user's window, as a desktop script would send it, with socat); what
// the user saves meanwhile (User Information, the recent files, the placement) stays when the
// hidden run ends.
TEST_F(KelvappClipTest, AClipRunWaitingBesideTheUsersCopyLeavesItTheSocketAndItsValues)
{
    namespace fs = std::filesystem;
    const std::string doc = writeChart("Team chart.kvr", {{"Ref", "London", Greenwich, "DST OFF"}});
    const fs::path user = root().path() / "home/.local/share/Quorvane/Kelvara";
    const std::string socket = (root().path() / "run/kelvapp.AppDDE").string();

    test::ChildProcess holder({KELVAPP_PROGRAM, "/TZ=+0100", "/NAME=Fetched", "/CLIP"}, file("out"), file("err"));
    ASSERT_NE(awaitClipboard(">Fetched GMT+01:00</a>", &holder).find(">Fetched GMT+01:00</a>"), std::string::npos)
        << test::ReadFile(file("err"));
    EXPECT_FALSE(fs::exists(socket)) << "the hidden run serves the DDE socket";

    test::ChildProcess kelvapp({KELVAPP_PROGRAM}, file("out2"), file("err2"));
    ASSERT_TRUE(focusWindow("^Untitled - Kelvara$")) << test::ReadFile(file("err2"));
    ASSERT_TRUE(awaitCondition([&] { return fs::exists(socket); })) << "the user's copy serves no DDE socket";
    EXPECT_EQ(fs::status(socket).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    keys({"alt+o", "Return"});  // Options > Set user information...
    ASSERT_TRUE(focusWindow("^User Information$")) << test::ReadFile(file("err2"));
    keys({"alt+n", "ctrl+a"});
    xdotool({"type", "Zed"});
    keys({"alt+l", "ctrl+a"});
    xdotool({"type", "Paris"});
    keys({"Return"});

    test::ChildProcess client({"sh", "-c", "printf '[FileOpen(\"%s\")]' \"$1\" | socat - UNIX-CONNECT:\"$2\"", "sh",
                               doc, socket},
                              file("socat.out"), file("socat.err"));
    ASSERT_EQ(client.wait(10000), 0) << test::ReadFile(file("socat.err"));
    EXPECT_TRUE(focusWindow("^Team chart.kvr - Kelvara$")) << test::ReadFile(file("err2"));
    keys({"alt+f", "x"});
    ASSERT_EQ(kelvapp.wait(20000), 0) << test::ReadFile(file("err2"));
    const std::string info = test::ReadFile(user / "application.info");
    EXPECT_NE(info.find("Zed"), std::string::npos) << info;
    EXPECT_NE(info.find("Paris"), std::string::npos) << info;
    EXPECT_NE(info.find(doc), std::string::npos) << "the document is not among the recent files\n" << info;
    const std::string identity = test::ReadFile(user / "application.data");
    const std::string placement = test::ReadFile(user / "FormInfos.xml");

    takeClipboard();
    EXPECT_EQ(holder.wait(10000), 0) << test::ReadFile(file("err"));
    EXPECT_EQ(test::ReadFile(user / "application.info"), info);
    EXPECT_EQ(test::ReadFile(user / "application.data"), identity);
    EXPECT_EQ(test::ReadFile(user / "FormInfos.xml"), placement);
}

// The desktop session ends the program with SIGTERM at logout and shutdown: the program keeps what
// closing keeps, and its units end as at a normal end. A first start on a fresh home: the language
// chosen, then the signal while User Information waits with a name typed but not confirmed (not
// taken: the next start asks again); answered at the next start, the answer outlives the signal,
// and the start after that asks nothing.
TEST_F(KelvappClipTest, ASigtermAtLogoutKeepsWhatClosingKeeps)
{
    namespace fs = std::filesystem;
    // The manual that the first day opens goes to the desktop's opener: none here.
    root().writeFile("bin/xdg-open", "#!/bin/sh\nexit 0\n");
    fs::permissions(root().path() / "bin/xdg-open", fs::perms::owner_all);
    env().set("PATH", (root().path() / "bin").string() + ":/usr/bin:/bin");
    const fs::path user = root().path() / "home/.local/share/Quorvane/Kelvara";
    const fs::path defaults = root().path() / "home/Documents/Quorvane/Kelvara/settings.kvr";
    const auto count = [](const std::string& text, const std::string& line) {
        std::size_t n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    };
    // Ends the program as the session does; its exit status. Every unit that started has ended.
    const auto logout = [&](test::ChildProcess& kelvapp) {
        ::kill(kelvapp.pid(), SIGTERM);
        const std::optional<int> status = kelvapp.wait(30000);
        const std::string logs = ReadLogs(root().path() / "home");
        EXPECT_GT(count(logs, "LangUtils - init - done"), 0u);
        EXPECT_EQ(count(logs, "LangUtils - finit - done"), count(logs, "LangUtils - init - done"));
        EXPECT_EQ(count(logs, "RegistryStoredData - finit - done"), count(logs, "LangUtils - init - done"));
        const std::string trace = test::ReadFile(root().path() / "temp/Quorvane.log");
        EXPECT_EQ(count(trace, "serializable - finit - done"), count(trace, "serializable - init - done"));
        EXPECT_NE(logs.find("SIGTERM received: the program saves what closing saves"), std::string::npos);
        return status ? *status : -2;
    };
    const auto typeInto = [&](const char* field, const char* text) {
        keys({field, "ctrl+a"});
        xdotool({"type", text});
    };

    {
        test::ChildProcess kelvapp({KELVAPP_PROGRAM}, file("out"), file("err"));
        ASSERT_TRUE(focusWindow("^Options$")) << "no language dialog\n" << test::ReadFile(file("err"));
        keys({"Return"});
        ASSERT_TRUE(focusWindow("^User Information$")) << test::ReadFile(file("err"));
        typeInto("alt+n", "Half typed");
        EXPECT_EQ(logout(kelvapp), 0) << test::ReadFile(file("err"));
        const std::string info = test::ReadFile(user / "application.info");
        EXPECT_EQ(info.find("Half typed"), std::string::npos) << info;
        EXPECT_NE(info.find("English"), std::string::npos) << "the language chosen is lost\n" << info;
        EXPECT_TRUE(fs::exists(defaults));
    }
    {
        test::ChildProcess kelvapp({KELVAPP_PROGRAM}, file("out"), file("err"));
        ASSERT_TRUE(focusWindow("^User Information$")) << "not asked again\n" << test::ReadFile(file("err"));
        typeInto("alt+n", "Zoe Adams");
        typeInto("alt+l", "Oslo");
        keys({"Return"});
        ASSERT_TRUE(awaitCondition([&] { return !xdotool({"search", "--onlyvisible", "--name", "^User Information$"}); }));
        EXPECT_EQ(logout(kelvapp), 0) << test::ReadFile(file("err"));
        const std::string info = test::ReadFile(user / "application.info");
        EXPECT_NE(info.find("Zoe Adams"), std::string::npos) << info;
        EXPECT_NE(info.find("Oslo"), std::string::npos) << info;
        EXPECT_NE(test::ReadFile(defaults).find("Zoe Adams"), std::string::npos) << "the user's own row";
        EXPECT_TRUE(fs::exists(user / "FormInfos.xml"));
    }
    {
        test::ChildProcess kelvapp({KELVAPP_PROGRAM}, file("out"), file("err"));
        ASSERT_TRUE(focusWindow("^Untitled - Kelvara$")) << test::ReadFile(file("err"));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_FALSE(xdotool({"search", "--onlyvisible", "--name", "^User Information$"})) << "asked again";
        EXPECT_EQ(logout(kelvapp), 0) << test::ReadFile(file("err"));
    }
}

// Help > About > "Other products", by keyboard: the products text shipped beside the program opens.
// Then the opener fails: each click shows the failure in a box and the program goes on, twice;
// File > Exit afterwards still saves the per-user values, the default document and the placement.
TEST_F(KelvappClipTest, AFailingCommandIsShownAndTheProgramGoesOn)
{
    namespace fs = std::filesystem;
    writeHome({{"Ref", "London", Greenwich, "DST OFF"}});
    const std::string opened = file("opened.txt"), failing = file("fail");
    root().writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n[ -e '" + failing +
                                         "' ] && exit 3\nexit 0\n");
    fs::permissions(root().path() / "bin/xdg-open", fs::perms::owner_all);
    env().set("PATH", (root().path() / "bin").string() + ":/usr/bin:/bin");
    // Qt's GUI and widget libraries are built without exception support: an error that unwinds
    // through them to the application's guard leaves their small allocations for the event behind.
    root().writeFile("lsan.supp", test::ReadFile(KELVARA_TEST_DATA_DIR "/../../tools/lsan.supp") +
                                      "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
                                      "leak:QMutableEventPoint::detach\n");
    env().set("LSAN_OPTIONS", "suppressions=" + file("lsan.supp") + ":print_suppressions=0");
    const auto lines = [&] { return test::ReadLines(opened).size(); };
    const auto focusMainWindow = [&] { return focusWindow("^Untitled - Kelvara$"); };
    // How many windows of the program are on screen (the main window, the About box, a box on it).
    std::string pid;
    const auto shownWindows = [&] {
        xdotool({"search", "--onlyvisible", "--pid", pid});
        return test::ReadLines(file("xdotool.out")).size();
    };
    const fs::path user = root().path() / "home/.local/share/Quorvane/Kelvara";
    fs::remove(user / "FormInfos.xml");

    test::ChildProcess kelvapp({KELVAPP_PROGRAM}, file("out"), file("err"));
    pid = std::to_string(kelvapp.pid());
    ASSERT_TRUE(focusMainWindow()) << test::ReadFile(file("err"));
    // Read at start-up; written anew at the end only if closing saves them.
    const fs::path defaults = root().path() / "home/Documents/Quorvane/Kelvara/settings.kvr";
    fs::remove(defaults);
    fs::remove(user / "application.info");
    keys({"alt+h", "a"});
    ASSERT_TRUE(awaitCondition([&] { return xdotool({"search", "--onlyvisible", "--name", "^About Kelvara$"}); }))
        << test::ReadFile(file("err"));
    keys({"alt+p"});
    ASSERT_TRUE(awaitCondition([&] { return lines() == 1; }));
    EXPECT_EQ(test::ReadLines(opened)[0], (fs::path(KELVAPP_PROGRAM).parent_path() / "products.txt").string());

    root().writeFile("fail", "");
    for (std::size_t click = 2; click <= 3; ++click) {
        keys({"alt+p"});
        ASSERT_TRUE(awaitCondition([&] { return lines() == click; })) << "click " << click;
        EXPECT_TRUE(awaitCondition([&] { return shownWindows() == 3; })) << "no box at click " << click;
        EXPECT_FALSE(kelvapp.wait(0)) << "the program ended at click " << click << ": " << test::ReadFile(file("err"));
        keys({"Return"});  // closes the box
        EXPECT_TRUE(awaitCondition([&] { return shownWindows() == 2; })) << "the box stays at click " << click;
    }
    keys({"alt+a"});
    EXPECT_TRUE(awaitCondition([&] { return shownWindows() == 1; }));
    EXPECT_FALSE(kelvapp.wait(0)) << test::ReadFile(file("err"));

    ASSERT_TRUE(focusMainWindow());
    keys({"alt+f", "x"});
    EXPECT_EQ(kelvapp.wait(20000), 0) << test::ReadFile(file("err"));
    EXPECT_TRUE(fs::exists(user / "FormInfos.xml")) << "the placement was not saved";
    EXPECT_NE(test::ReadFile(defaults).find("London"), std::string::npos);
    EXPECT_NE(test::ReadFile(user / "application.info").find("Ref Person"), std::string::npos);
}

// The update check's dialog is open (the check was due at the start) when the main window is closed:
// the dialog goes with it, and the program ends and saves as closing its window does.
TEST_F(KelvappClipTest, ClosingTheMainWindowEndsTheProgramWithItsUpdateDialog)
{
    namespace fs = std::filesystem;
    test::KelvappHome home;
    home.rows = {{"Ref", "London", Greenwich, "DST OFF"}};
    home.updateCheckDue = true;
    home.write();
    const fs::path user = root().path() / "home/.local/share/Quorvane/Kelvara";
    const fs::path defaults = root().path() / "home/Documents/Quorvane/Kelvara/settings.kvr";

    test::ChildProcess kelvapp({KELVAPP_PROGRAM}, file("out"), file("err"));
    // Activated, the window opens the update dialog.
    ASSERT_TRUE(focusWindow("^Untitled - Kelvara$")) << test::ReadFile(file("err"));
    ASSERT_TRUE(awaitCondition([&] { return xdotool({"search", "--onlyvisible", "--name", "^Kelvara update$"}); }))
        << test::ReadFile(file("err"));
    // Written anew at the end only if closing saves them.
    fs::remove(defaults);
    fs::remove(user / "application.info");
    ASSERT_TRUE(focusWindow("^Untitled - Kelvara$"));
    keys({"alt+f", "x"});
    EXPECT_EQ(kelvapp.wait(20000), 0) << "the program stays after its window closed\n" << test::ReadFile(file("err"));
    EXPECT_NE(test::ReadFile(defaults).find("London"), std::string::npos);
    EXPECT_NE(test::ReadFile(user / "application.info").find("Ref Person"), std::string::npos);
}

// A start that fails (here a log level the logging does not know) is shown in a box on the desktop,
// where nobody reads standard error; the program ends once it is closed.
TEST_F(KelvappClipTest, AFailedStartIsShownInABox)
{
    test::ChildProcess kelvapp({KELVAPP_PROGRAM, "-loglevel=bogus"}, file("out"), file("err"));
    const std::string pid = std::to_string(kelvapp.pid());
    ASSERT_TRUE(awaitCondition([&] { return xdotool({"search", "--onlyvisible", "--pid", pid, "windowfocus"}); }))
        << "no window\n" << test::ReadFile(file("err"));
    EXPECT_FALSE(kelvapp.wait(500)) << "the box waits for the person";
    xdotool({"key", "Return"});
    EXPECT_EQ(kelvapp.wait(20000), 1);
    EXPECT_NE(test::ReadFile(file("err")).find("LogLevel name \"llbogus\" is not valid."), std::string::npos)
        << test::ReadFile(file("err"));
}

// A document passed by its absolute path, as a file manager or a shell passes it: the chart shows
// its participants (copied by "/CLIP" before them).
TEST_F(KelvappClipTest, ADocumentGivenByItsAbsolutePathIsOpened)
{
    const std::string doc = writeChart("team.kvr", {{"Sam", "Austin", Greenwich, "DST OFF"}});
    writeHome({{"Ref", "London", Greenwich, "DST OFF"}});

    test::ChildProcess kelvapp({KELVAPP_PROGRAM, "/CLIP", doc}, file("out"), file("err"));
    const std::string copied = awaitClipboard(">Sam GMT</a>", &kelvapp);
    EXPECT_NE(copied.find(">Sam GMT</a>"), std::string::npos) << copied << test::ReadFile(file("err"));
    EXPECT_EQ(copied.find(">Ref GMT</a>"), std::string::npos) << "the default document was replaced";
    expectHoldsTheClipboardUntilTaken(kelvapp);
}

// A language file read for the first time is examined for its character set (one in a code page:
// UTF-8 needs no detector), which takes a while for a large one: meanwhile a notice in a window of
// its own says so.
TEST_F(KelvappClipTest, ALargeLanguageFileIsReadUnderANotice)
{
    namespace fs = std::filesystem;
    writeHome({{"Ref", "London", Greenwich, "DST OFF"}});
    const fs::path languages = root().path() / "home/Documents/Quorvane/Kelvara/Languages";
    fs::remove(languages / "encodings.cfg");
    {
        std::ofstream ini(languages / "English.ini", std::ios::binary);
        ini << "[global]\n";
        for (int i = 0; i < 200000; ++i)
            ini << 100000 + i << "=\xDCbersetzung Nummer " << i << " f\xFCr die Zeitzonen-Tabelle\n";  // Windows-1252
    }

    test::ChildProcess kelvapp({KELVAPP_PROGRAM, "/CLIP"}, file("out"), file("err"));
    bool noticed = false;
    for (int i = 0; i < 3000 && !noticed && !kelvapp.wait(0); ++i) {
        test::ChildProcess search({"xdotool", "search", "--classname", "TRVSplashThread_wnd"}, file("search.out"),
                                  file("search.err"));
        noticed = search.wait(5000) == 0 && !test::ReadFile(file("search.out")).empty();
        if (!noticed && i % 20 == 19 && !readClipboard().empty()) break;  // start-up is over
    }
    EXPECT_TRUE(noticed) << "no notice window while the language file was read\n" << test::ReadFile(file("err"));
    const std::string copied = awaitClipboard(">Ref GMT</a>", &kelvapp);
    EXPECT_NE(copied.find(">Ref GMT</a>"), std::string::npos) << test::ReadFile(file("err"));
    expectHoldsTheClipboardUntilTaken(kelvapp);
    EXPECT_NE(test::ReadFile(languages / "encodings.cfg").find("English.ini="), std::string::npos);
}

TEST_F(KelvappClipTest, WithoutParticipantsNothingIsCopiedAndTheProgramFails)
{
    test::KelvappHome home;  // a document saved with no rows
    home.write();
    test::ChildProcess kelvapp({KELVAPP_PROGRAM, "/CLIP"}, file("out"), file("err"));
    EXPECT_EQ(kelvapp.wait(30000), 1);
    EXPECT_NE(test::ReadFile(file("err")).find("the chart has no participants"), std::string::npos)
        << test::ReadFile(file("err"));
    EXPECT_EQ(readClipboard(), "");
    // And the program's log says so too.
    EXPECT_NE(ReadLogs(root().path() / "home").find("Nothing was copied to the clipboard"), std::string::npos)
        << "no log entry";
}

}  // namespace
}  // namespace kelvara
