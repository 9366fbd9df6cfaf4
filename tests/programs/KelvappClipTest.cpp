// The chart program on a real X display: "/CLIP" with a sender from the mail add-in leaves the
// finished chart on the clipboard, where another program reads it, and the program ends with
// status 0 once another program takes the clipboard; with no participants it copies nothing and
// fails.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KelvappHome.h"
#include "support/ChildProcess.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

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

    // What the clipboard offers as text/html, read by another program; empty when nothing.
    std::string readClipboard()
    {
        const std::string out = file("clipboard.html");
        test::ChildProcess xclip({"xclip", "-o", "-selection", "clipboard", "-t", "text/html"}, out, file("xclip.err"));
        if (xclip.wait(5000) != 0)
            return {};
        return test::ReadFile(out);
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
    std::string copied;
    for (int i = 0; i < 150 && copied != golden && !kelvapp.wait(0); ++i) {
        copied = readClipboard();
        if (copied != golden)
            kelvapp.wait(200);
    }
    EXPECT_EQ(copied, golden) << test::ReadFile(file("err"));
    ASSERT_FALSE(kelvapp.wait(500)) << "the program stays while it holds the clipboard";

    // Another program takes the clipboard (xclip stays to serve it; its group goes with the object).
    const std::string other = root().writeFile("other.txt", "something else").string();
    test::ChildProcess xclip({"xclip", "-selection", "clipboard", "-i", other});
    EXPECT_EQ(kelvapp.wait(10000), 0) << test::ReadFile(file("err"));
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
}

}  // namespace
}  // namespace kelvara
