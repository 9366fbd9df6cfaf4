/*
 * Checks how a command line is expanded, sorted into actions and scanned ahead. The fixture's
 * steps() expands the response files, classifies each resulting parameter and writes the outcome
 * as text, so that a table row can state the whole expected sequence. The same rows run the
 * pre-scan and the switch lookup on the raw arguments, before any expansion. Two further tests
 * cover the length limit of a document name and response files that cannot be read.
 */
#include "shell/CommandLineParams.h"

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/FileStream.h"
#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

using ::testing::HasSubstr;

class CommandLineParamsTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        start_ = (root() / "start").string();
        // Mixes a byte order mark, an empty line, LF, CRLF and a lone CR at the end. The table
        // expects just "maximize", inner.kvr and plain from it, so none of these may leave a trace
        // in a parameter.
        root().writeFile("start/resp.txt", "\xEF\xBB\xBF/MAXIMIZED\n\n/f=inner.kvr\r\nplain\r");
        // A response file that names another one: the inner /Z is not expanded but ends up as an
        // invalid parameter.
        root().writeFile("start/nested.txt", "/Z=resp.txt\n");
    }

    // What the shell does with each parameter of a command line, in order, as text.
    std::vector<std::string> steps(const std::vector<std::string>& args)
    {
        std::vector<std::string> out;
        // Relative names, of response files as well as documents, are resolved against the start
        // folder passed in, not the folder the test runs in.
        for (const std::string& param : ExpandCommandLine(args, start_, DefaultResponseFileReader())) {
            const TCommandLineParam p = ClassifyCommandLineParam(param, start_);
            switch (p.action) {
            case TCommandLineAction::OpenFile: out.push_back("open " + p.fileName); break;
            // Recorded like the other actions; the loop goes on with the parameters after it.
            case TCommandLineAction::Uninstall: out.push_back("end"); break;
            case TCommandLineAction::Maximize: out.push_back("maximize"); break;
            case TCommandLineAction::Accepted: out.push_back("accept " + param); break;
            case TCommandLineAction::Invalid: out.push_back("warn " + p.message); break;
            case TCommandLineAction::Other: out.push_back("pass " + param); break;
            }
        }
        return out;
    }

    std::string start_;
};

TEST_F(CommandLineParamsTest, Table)
{
    // Start of the step for a document in the start folder: s + "doc.kvr" reads "open <start
    // folder>/doc.kvr".
    const std::string s = "open " + start_ + "/";
    // The three flags belong to the raw arguments, the steps to the expanded ones, and they can
    // differ: "/UNINSTALLX" is classified as an uninstall but not reported by the pre-scan, while
    // "/minimizedX" does count as minimized.
    const struct {
        std::vector<std::string> args;
        bool minimized;
        bool uninstall;
        bool debug;
        std::vector<std::string> steps;
    } rows[] = {
        {{"/f=doc.kvr"}, false, false, false, {s + "doc.kvr"}},
        {{"/F=/data/Doc.KVR"}, false, false, false, {"open /data/Doc.KVR"}},
        // Without a name nothing is opened, also not the default document under a name.
        {{"/F="}, false, false, false, {"warn Invalid command line parameter /F="}},
        {{"/f=", "/F=a.kvr"}, false, false, false, {"warn Invalid command line parameter /f=", s + "a.kvr"}},
        {{"/maximizedX"}, false, false, false, {"maximize"}},
        {{"/Q"}, false, false, false, {"warn Invalid command line parameter /Q"}},
        // A bare name, as a shell passes a document of the current folder: in the start folder.
        {{"doc.kvr"}, false, false, false, {s + "doc.kvr"}},
        {{"sub/R&D team.kvr"}, false, false, false, {s + "sub/R&D team.kvr"}},
        {{""}, false, false, false, {"pass "}},
        {{"/Z=resp.txt"}, false, false, false, {"maximize", s + "inner.kvr", s + "plain"}},
        {{"/z=" + start_ + "/nested.txt"}, false, false, false, {"warn Invalid command line parameter /Z=resp.txt"}},
        {{"/UNINSTALL"}, false, true, false, {"end"}},
        {{"/uninstall"}, false, true, false, {"end"}},
        {{"/UNINSTALLX"}, false, false, false, {"end"}},
        {{"-debug"}, false, false, true, {"pass -debug"}},
        {{"/Debug"}, false, false, true, {"accept /Debug"}},
        {{"-debugX"}, false, false, false, {"pass -debugX"}},
        {{"-svc", "-loglevel=debug"}, false, false, false, {"pass -svc", "pass -loglevel=debug"}},
        {{"/MINIMIZED"}, true, false, false, {"accept /MINIMIZED"}},
        {{"/minimizedX", "/HIDDEN", "/LOGLEVEL=debug"}, true, false, false,
         {"accept /minimizedX", "accept /HIDDEN", "accept /LOGLEVEL=debug"}},
        {{"/TZ=+0530", "/f=a.kvr", "/CLIP"}, false, false, false,
         {"warn Invalid command line parameter /TZ=+0530", s + "a.kvr", "warn Invalid command line parameter /CLIP"}},
        // A document passed by its absolute path (a file manager, a shell): opened whether it exists
        // or not (a missing one is then reported as missing); the switches keep their meaning.
        {{"/home/ann/team.kvr"}, false, false, false, {"open /home/ann/team.kvr"}},
        {{start_ + "/resp.txt"}, false, false, false, {"open " + start_ + "/resp.txt"}},
        {{"/home/ann/" + std::string(300, 'n') + ".kvr"}, false, false, false,
         {"open /home/ann/" + std::string(300, 'n') + ".kvr"}},  // a path is never cut
        {{"/tmp"}, false, false, false, {"open /tmp"}},           // exists
        {{"/nowhere"}, false, false, false, {"warn Invalid command line parameter /nowhere"}},
        {{"/Maximized", "/hidden", "/f=/x/a.kvr"}, false, false, false,
         {"maximize", "accept /hidden", "open /x/a.kvr"}},
    };
    for (const auto& row : rows) {
        // Needs at least one argument in each row; the row for an empty parameter holds one empty
        // string.
        const std::string name = row.args.front();
        const TCommandLinePreScan pre = PreScanCommandLine(row.args);
        EXPECT_EQ(pre.minimized, row.minimized) << name;
        EXPECT_EQ(pre.uninstall, row.uninstall) << name;
        // Accepts "-debug" and "/Debug", but neither "-debugX" nor a value as in
        // "/LOGLEVEL=debug".
        EXPECT_EQ(HasCommandLineSwitch(row.args, "debug"), row.debug) << name;
        EXPECT_EQ(steps(row.args), row.steps) << name;
    }
    // The pre-scan reads no response file.
    EXPECT_FALSE(PreScanCommandLine({"/Z=resp.txt"}).minimized);
}

TEST_F(CommandLineParamsTest, DocumentNameIsCutAt255Characters)
{
    // Each é takes two bytes in UTF-8, so the name has 300 characters but 600 bytes, and a limit
    // counted in bytes would give another result.
    std::string name;
    for (int i = 0; i < 300; ++i)
        name += "é";
    const TCommandLineParam p = ClassifyCommandLineParam("/F=/d/" + name, start_);
    // Of the 255 characters "/d/" takes 3, which leaves 252 times é, or 504 bytes. The "/F=" in
    // front is not counted.
    EXPECT_EQ(p.fileName, "/d/" + name.substr(0, (255 - 3) * 2));  // "/d/" counts: characters of the parameter
}

TEST_F(CommandLineParamsTest, UnreadableResponseFileRaisesNamingIt)
{
    // Writing a file below it makes "folder" a directory: a path that exists but cannot be read as
    // a response file.
    root().writeFile("start/folder/x", "");
    for (const char* arg : {"/Z=missing.txt", "/Z=folder"}) {
        try {
            ExpandCommandLine({"/f=a.kvr", arg}, start_, DefaultResponseFileReader());
            ADD_FAILURE() << arg << ": no exception";
        } catch (const platform::EFOpenError& e) {
            // Skipping three characters drops "/Z=", so for "/Z=missing.txt" the message must name
            // missing.txt with the start folder in front.
            EXPECT_THAT(e.Message(), HasSubstr(start_ + "/" + (arg + 3))) << arg;
        }
    }
}

}  // namespace
}  // namespace kelvara
