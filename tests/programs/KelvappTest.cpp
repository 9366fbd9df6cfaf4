#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FileVersion.h"
#include "platform/ModulePath.h"
#include "support/BuildStamp.h"
#include "support/ChildProcess.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"
#include "support/UnitTrace.h"

namespace kelvara {
namespace {

using KelvappTest = test::TempEnvironmentTest;

// Runs the program in the test's environment; answers its exit code and standard output.
std::pair<int, std::string> RunProgram(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
        out += buffer;
    }
    const int status = pipe ? ::pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// "/CLIP" runs the whole start-up and ends by itself: the offscreen clipboard keeps what is copied.
const std::string Clip = std::string(KELVAPP_PROGRAM) + " /CLIP";

TEST_F(KelvappTest, StartsUpAndEndsWithoutAnyWindowsNameSet)
{
    root().unsetWindowsFolders();
    const auto [code, out] = RunProgram(Clip);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "");
    // Its private TEMP was made under the (temporary) home.
    EXPECT_TRUE(std::filesystem::is_directory(root().path() / "home/.cache/kelvara-temp"));
}

// A "/CLIP" run that cannot copy says why on standard error and ends with status 1, whatever the
// order of its parameters: a document missing or damaged before "/CLIP" is read fails it as one
// after it does. (Nobody could close the window of such a run, every question of which is
// cancelled: a run that stays is killed when the wait ends.)
TEST_F(KelvappTest, AClipRunThatCannotCopyEndsWithTheReason)
{
    const std::string missing = (root().path() / "missing.kvr").string();
    const std::string damaged = root().writeFile("damaged.kvr", "<settings><tzrows><item").string();
    const struct {
        std::vector<std::string> args;
        std::string file;  // named in the reason
    } cases[] = {
        {{"/F=" + missing, "/CLIP"}, missing},
        {{"/F=" + damaged, "/CLIP"}, damaged},
        {{"/CLIP", "/F=" + missing}, missing},
        {{"/TZ=+0530", "/f=" + damaged, "/NAME=Priya", "/clip"}, damaged},
        {{missing, "/CLIP"}, missing},  // a document given by its path
    };
    const std::string errors = (root().path() / "err").string();
    for (const auto& c : cases) {
        std::vector<std::string> argv{KELVAPP_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        test::ChildProcess kelvapp(argv, (root().path() / "out").string(), errors);
        EXPECT_EQ(kelvapp.wait(60000), 1) << test::ReadFile(errors);
        const std::string err = test::ReadFile(errors);
        EXPECT_NE(err.find("kelvapp: Nothing was copied to the clipboard: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
    }
}

TEST_F(KelvappTest, InstallFilesLieInTheProgramFolder)
{
    const std::filesystem::path folder = std::filesystem::path(KELVAPP_PROGRAM).parent_path();
    // The language dialog of the first start lists what is copied from "Languages": at least English.
    for (const char* name : {"TIPS.TXT", "whatsnew.txt", "products.txt", "license.rtf", "aboutbanner.png", "kelvapp.png",
                             "Languages/English.ini"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
}

TEST_F(KelvappTest, UnitsInitialiseInLinkOrderAndFinaliseInReverse)
{
    ASSERT_EQ(RunProgram(Clip).first, 0);
    // The units that start before the logger trace into TEMP's trace file.
    std::ifstream in(root().path() / "temp/Quorvane.log", std::ios::binary);
    std::vector<std::string> traced;
    for (std::string line; std::getline(in, line);) {
        traced.push_back(line);
    }
    std::vector<std::string> expected;
    const std::vector<std::string> units = {"D6DLLSynchronizer", "logging_c", "CommonUtils", "serializable"};
    for (const auto& unit : units) {
        expected.push_back(unit + " - init\r");
        expected.push_back(unit + " - init - done\r");
    }
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        expected.push_back(*unit + " - finit\r");
        expected.push_back(*unit + " - finit - done\r");
    }
    EXPECT_EQ(traced, expected);
}

// The units that start after the logging facade log their lines: those made right after it,
// in their places between the facade's start-up lines and the next unit's, and in reverse at exit.
TEST_F(KelvappTest, UnitsAfterTheFacadeLogTheirLinesInPlace)
{
    ASSERT_EQ(RunProgram(Clip).first, 0);
    std::ifstream in(root().path() / "home/.local/share/Quorvane/Kelvara/logs/quorvane.log", std::ios::binary);
    std::vector<std::string> messages;
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(") ");
        if (at != std::string::npos) {
            messages.push_back(line.substr(at + 2, line.size() - at - 3));  // without the CR
        }
    }
    const auto contains = [&messages](const std::vector<std::string>& run) {
        return std::search(messages.begin(), messages.end(), run.begin(), run.end()) != messages.end();
    };
    // Right after the facade's start-up, and finalised just before it.
    EXPECT_TRUE(contains({"Current loglevel is: Info", "GUISynchronizableThread - init",
                          "GUISynchronizableThread - init - done", "sharepoint - init", "sharepoint - init - done"}));
    EXPECT_TRUE(contains({"sharepoint - finit", "sharepoint - finit - done", "GUISynchronizableThread - finit",
                          "GUISynchronizableThread - finit- done", "finalizing logging unit"}));
}

// Every unit that logs its start and end does both in order, and the units end in reverse.
TEST_F(KelvappTest, UnitsThatLogStartInOrderAndEndInReverse)
{
    ASSERT_EQ(RunProgram(Clip).first, 0);
    const test::UnitTrace logged =
        test::ReadUnitTrace(test::ReadLines(root().path() / "home/.local/share/Quorvane/Kelvara/logs/quorvane.log"));
    EXPECT_THAT(logged.problems, ::testing::IsEmpty());
    EXPECT_EQ(logged.started, (std::vector<std::string>{"GUISynchronizableThread", "sharepoint", "StdRegistry", "LangUtils"}));
    EXPECT_EQ(logged.ended, (std::vector<std::string>{"LoadStrings", "LangUtils", "StdRegistry", "sharepoint",
                                                      "GUISynchronizableThread", "RegistryStoredData"}));
}

// "/UNINSTALL" opens the uninstall page with the desktop's opener and ends before the window:
// nothing of a user is made, and the program ends cleanly.
TEST_F(KelvappTest, UninstallOpensThePageAndEndsBeforeTheWindow)
{
    const std::string opened = (root().path() / "opened").string();
    root().writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    std::filesystem::permissions(root().path() / "bin/xdg-open", std::filesystem::perms::owner_all);
    env().set("PATH", (root().path() / "bin").string() + ":/usr/bin:/bin");
    const auto [code, out] = RunProgram(std::string(KELVAPP_PROGRAM) + " /uninstall");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "");
    std::ifstream in(opened);
    std::string page;
    std::getline(in, page);
    EXPECT_NE(page.find("/templates/uninstall.html?"), std::string::npos) << page;
    EXPECT_NE(page.find("commandline"), std::string::npos) << page;
    EXPECT_FALSE(std::filesystem::exists(root().path() / "home/Documents/Quorvane/Kelvara/settings.kvr"));
}

TEST_F(KelvappTest, WithoutADisplaySaysThatOneIsNeeded)
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env().unset(name);
    const auto [code, out] = RunProgram(std::string(KELVAPP_PROGRAM) + " 2>&1");
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("the chart window needs a display"), std::string::npos) << out;
}

// A "/CLIP" run has nobody to see a box: a "/TZ=" value that is no offset is told on standard error.
TEST_F(KelvappTest, AClipRunTellsABadOffsetOnStandardError)
{
    const auto [code, out] = RunProgram(Clip + " /TZ=+05:30 /NAME=Priya 2>&1");
    EXPECT_NE(out.find("kelvapp: The command line's time zone \"/TZ=+05:30\" is no UTC offset"), std::string::npos)
        << out;
}

// A failure that stops start-up reaches standard error and the program's log (and, on a desktop,
// a box: see the screen tests), never standard error alone.
TEST_F(KelvappTest, AFailedStartIsReportedOnStandardErrorAndInTheLog)
{
    const auto [code, out] = RunProgram(std::string(KELVAPP_PROGRAM) + " -loglevel=bogus 2>&1");
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("kelvapp: EConvertError: LogLevel name \"llbogus\" is not valid."), std::string::npos) << out;
    bool logged = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root().path()))
        if (entry.path().parent_path().filename() == "logs" && entry.is_regular_file()) {
            std::ifstream in(entry.path());
            const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            logged = logged || log.find("the chart program could not start") != std::string::npos;
        }
    EXPECT_TRUE(logged);
}

// The files that a save left half-written below folder: the temporary files beside their targets
// (".name.XXXXXX", QSaveFile's "name.XXXXXX").
std::vector<std::string> HalfWrittenFiles(const std::filesystem::path& folder)
{
    static const std::regex temporary(R"(\.?.+\.[A-Za-z0-9]{6})");
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), temporary))
            found.push_back(entry.path().string());
    return found;
}

// Under a file-size limit (ulimit -f) a write past it fails as one to a full disk does, and is
// told with its own reason: the start goes on and the program ends cleanly, on a fresh home as
// with a trace file already over the limit, leaving no half-written file.
TEST_F(KelvappTest, AFileSizeLimitFailsWritesWithoutEndingTheProgram)
{
    const struct {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"a fresh home", [] {}},
        {"a trace file over the limit", [this] { root().writeFile("temp/Quorvane.log", std::string(16384, 't')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const auto [code, out] = RunProgram("ulimit -f 4; exec " + Clip + " 2>&1");
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(out.find(SysErrorMessage(EFBIG)), std::string::npos) << out;
        EXPECT_EQ(out.find(SysErrorMessage(ENOSPC)), std::string::npos) << out;
        EXPECT_THAT(HalfWrittenFiles(root().path()), ::testing::IsEmpty());
    }
}

// A read-only per-user file (the window's values; its mode refuses root too) is refused and the
// start goes on: the program ends cleanly, the refusal in its log, the file as it was, and the
// user profile saved all the same.
TEST_F(KelvappTest, AReadOnlyPerUserFileEndsNoStart)
{
    const std::filesystem::path folder = root().path() / "home/.local/share/Quorvane/Kelvara";
    const std::filesystem::path info = folder / "application.info";
    ASSERT_EQ(RunProgram(Clip).first, 0);
    const std::string before = test::ReadFile(info);
    std::filesystem::permissions(info, std::filesystem::perms::owner_read);
    std::filesystem::remove(folder / "application.data");
    const auto [code, out] = RunProgram(Clip + " 2>&1");
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(test::ReadFile(info), before);
    EXPECT_TRUE(std::filesystem::exists(folder / "application.data"));
    const std::string log = test::ReadFile(folder / "logs/quorvane.log");
    EXPECT_NE(log.find("Cannot create file \"" + info.string() + "\". " + SysErrorMessage(EACCES)), std::string::npos)
        << log;
}

TEST(Kelvapp, CarriesTheBuildVersion)
{
    EXPECT_EQ(platform::ReadFileVersion(KELVAPP_PROGRAM), platform::BuildVersion());
}

TEST(Kelvapp, RecordsWhenItWasBuilt)
{
    test::ExpectBuildTimeRecorded(KELVAPP_PROGRAM);

    // Test programs record none, nor does a file that is not a program.
    EXPECT_EQ(platform::ReadBuildTime(platform::ProgramPath()), std::nullopt);
    EXPECT_EQ(platform::ReadBuildTime(KELVARA_TEST_DATA_DIR "/shell/versions/typical.txt"), std::nullopt);
}

}  // namespace
}  // namespace kelvara
