/*
 * Runs the shell-open functions against a script named xdg-open in a temporary folder. SetUp
 * writes the script once, and exitWith() then changes its result through a separate status file.
 * An open leaves its arguments in the record file, which recordedArguments() reads back, so a test
 * can check both the returned code and what the opener received.
 */
#include "shell/ShellExc.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/ShellExecute.h"
#include "support/QtApplication.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// A stand-in xdg-open alone on PATH: it writes its arguments, each followed by a NUL byte, to a
// record file and exits with the status written in another file.
class ShellExcTest : public test::TempEnvironmentTest {
protected:
    // The base set-up comes first because the later steps write below root() and change env().
    void SetUp() override
    {
        test::TempEnvironmentTest::SetUp();
        test::EnsureQtApplication<QGuiApplication>();
        // The NUL after each argument keeps the record unambiguous even for arguments with spaces
        // or line breaks, as no argument can contain one. The redirection truncates the file, so
        // the record describes the latest call only.
        root().writeFile("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                                             record().string() + "'\nexit $(cat '" + (root() / "status").string() +
                                             "')\n");
        fs::permissions(root() / "bin/xdg-open", fs::perms::owner_all);
        env().set("PATH", (root() / "bin").string() + ":/usr/bin:/bin");
        exitWith(0);
    }
    fs::path record() { return root() / "argv"; }
    void exitWith(int status) { root().writeFile("status", std::to_string(status)); }
    std::vector<std::string> recordedArguments()
    {
        std::vector<std::string> args;
        const std::string bytes = test::ReadFile(record());
        // For the bytes "-v" and NUL, end is 2 and "-v" is stored; the next search from 3 finds
        // nothing and ends the loop. An empty file gives no arguments, and an empty argument gives
        // an empty string.
        for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(bytes.substr(start, end - start));
        return args;
    }
};

TEST_F(ShellExcTest, TheAddressReachesTheOpenerAsOneArgumentWhateverItHolds)
{
    const std::vector<std::string> files = {
        (root() / "a folder/it's \"quoted\" $(touch pwned); rm -rf x; `id` *.txt").string(),
        "https://example.com/p?a=1&b=two words#frag",
        "-v",
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ShellExecOpen(file, "/ignored parameters", "/tmp", SW_SHOW), platform::SHELL_OPEN_SUCCESS);
        EXPECT_EQ(recordedArguments(), std::vector<std::string>{file});
    }
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(ShellExcTest, TheOpenersExitStatusIsMappedToTheShellsResult)
{
    struct Case {
        int exitStatus;
        int result;
    };
    const Case cases[] = {
        {0, 42},  // success
        {1, 11},  // bad command line
        {2, 2},   // file not found
        {3, 31},  // no program for it
        {4, 29},  // the action failed
        {77, 29}, // anything else
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitStatus);
        exitWith(c.exitStatus);
        EXPECT_EQ(ShellExecOpen("/some/file.pdf"), c.result);
        EXPECT_EQ(TryShellExecOpen("/some/file.pdf"), c.result > 32);
    }
}

TEST_F(ShellExcTest, WithoutAnOpenerThereIsNoProgramForIt)
{
    // The folder "empty" is not created and the system folders are left out, so an installed
    // opener cannot be found either.
    env().set("PATH", (root() / "empty").string());
    EXPECT_EQ(ShellExecOpen("https://example.com/"), platform::SE_ERR_NOASSOC);
}

TEST_F(ShellExcTest, AHungOpenerNeitherBlocksTheEventLoopNorFails)
{
    // Three seconds exceed both the 300 ms limit and the 2000 ms bound below, so waiting for the
    // script's exit would fail the test.
    root().writeFile("bin/xdg-open", "#!/bin/sh\nexec sleep 3\n");
    int ticks = 0;
    QTimer timer;
    // About 30 ticks fit into 300 ms, so requiring more than 5 leaves room for a slow machine.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::ShellOpen("https://example.com/", std::chrono::milliseconds(300)),
              platform::SHELL_OPEN_SUCCESS);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    EXPECT_GT(ticks, 5);  // the timer kept running while the opener hung
}

TEST_F(ShellExcTest, AFailedOpenLeavesTheCommandOnTheClipboardAndRaises)
{
    const std::string address = "https://example.com/versions?name=a b&x=\"q\"";
    // A known text shows that a successful open leaves the clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_TRUE(ShellExecOrClipboard(address));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    exitWith(3);
    try {
        ShellExecOrClipboard(address);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Shell command failed. It has been copied to the clipboard.\r\n" + address);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), address);
    EXPECT_EQ(recordedArguments(), std::vector<std::string>{address});
}

}  // namespace
}  // namespace kelvara
