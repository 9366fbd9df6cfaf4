/*
 * Drives the message boxes, the queue of delayed messages and the file, version and folder
 * helpers, with a recorder standing in for real dialogs. Pushed messages wait in a list until a
 * timer tick runs ProcessPushedMessages; most tests call it by hand under a fixed clock, so that
 * they decide what is due. In service mode the helpers write to the log instead of opening a box,
 * and there the tests read the log file back.
 */
#include <QCoreApplication>
#include <QProcess>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/MessageDialogs.h"
#include "CommonUtils/PushedMessageProcessor.h"
#include "platform/CommandLine.h"
#include "platform/FileStream.h"
#include "platform/ModulePath.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"
#include "support/RecordingDialogs.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using test::RecordingDialogs;
using test::Shown;

// Gives each test a dialog recorder, an empty parameter list and a new message processor.
class MessagesTest : public test::LoggingTestBase {
protected:
    // The processor's timer and the calls queued to its thread need a Qt application object.
    static void SetUpTestSuite() { test::EnsureQtApplication<QCoreApplication>(); }

    void SetUp() override
    {
        LoggingTestBase::SetUp();
        // The recorder goes in before the processor exists, so that no message can reach another
        // dialog implementation.
        TMessageDialogs::setCurrent(&dialogs);
        platform::SetParamList({});
        CreatePushedMessageProcessor();
    }

    void TearDown() override
    {
        // The processor goes first, while the recorder it shows its boxes through is still
        // installed.
        FreePushedMessageProcessor();
        platform::ResetParamList();
        TMessageDialogs::setCurrent(nullptr);
        LoggingTestBase::TearDown();
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const Shown& s : dialogs.shown)
            result.push_back(s.text);
        return result;
    }

    // SetUp registers the address of this member, so TearDown has to clear it before the fixture
    // is destroyed.
    RecordingDialogs dialogs;
};

// ---- Message helpers ----

TEST_F(MessagesTest, BoxesAreCaptionedWithTitleAndVersion)
{
    std::string caption = ApplicationTitle() + " " + GetAppTitleVersion();
    // The expected text is built from the running binary: its file name, then " - v", its version,
    // and the platform after a colon.
    EXPECT_EQ(GetAppTitleVersion(), fs::path(platform::ProgramPath()).filename().string() + " - v" +
                                        GetFileVersionInfoText(platform::ProgramPath(), true) + " : x64");
    ShowInfoMessage("plain");
    EXPECT_EQ(ShowWarningMessage("careful %s", {"now"}), mrOk);
    EXPECT_EQ(ShowInformationMessage("note"), mrOk);
    EXPECT_EQ(ShowErrorMessage("bad"), mrOk);
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(texts(), (std::vector<std::string>{"plain", "careful now", "note", "bad"}));
    for (const Shown& s : dialogs.shown)
        EXPECT_EQ(s.caption, caption);
    // ShowInfoMessage opens a box of the custom type; only ShowInformationMessage uses the
    // information type.
    EXPECT_EQ(dialogs.shown[0].type, mtCustom);
    EXPECT_EQ(dialogs.shown[1].type, mtWarning);
    EXPECT_EQ(dialogs.shown[2].type, mtInformation);
    EXPECT_EQ(dialogs.shown[3].type, mtError);
}

TEST_F(MessagesTest, AbortRaisesAfterTheBox)
{
    try {
        // The box comes first and the exception second, and both carry the formatted text; the
        // exception puts "Operation aborted" in front of it.
        ShowFmt("failed: %d", {42}, true);
        FAIL();
    } catch (const EAbort& e) {
        EXPECT_EQ(e.Message(), "Operation aborted failed: 42");
    }
    EXPECT_EQ(texts(), std::vector<std::string>{"failed: 42"});
}

TEST_F(MessagesTest, ServiceModeLogsInsteadOfShowing)
{
    // The switch counts in any position of the parameter list, not just the first.
    platform::SetParamList({"file.kvr", "-SVC"});
    ASSERT_TRUE(IsServiceMode());
    ShowInfoMessage("info text");
    // With no box there is no button to report, so the result is 0 rather than mrOk.
    EXPECT_EQ(ShowWarningMessage("warning text"), 0);
    EXPECT_EQ(ShowInformationMessage("information text"), 0);
    EXPECT_EQ(ShowErrorMessage("error text"), 0);
    // Asking for an abort raises in service mode as well, although no box is shown.
    EXPECT_THROW(ShowWarningMessage("aborting text", true), EAbort);
    EXPECT_TRUE(dialogs.shown.empty());
    std::string log = test::ReadFile(defaultLog());
    EXPECT_THAT(log, HasSubstr("Info " + std::string(Stamp) + " (ThreadID:" + test::Tid() + ") info text"));
    EXPECT_THAT(log, HasSubstr("Warn " + std::string(Stamp) + " (ThreadID:" + test::Tid() + ") warning text"));
    EXPECT_THAT(log, HasSubstr("Info " + std::string(Stamp) + " (ThreadID:" + test::Tid() + ") information text"));
    EXPECT_THAT(log, HasSubstr("Error " + std::string(Stamp) + " (ThreadID:" + test::Tid() + ") error text"));

    // The switch needs its leading "-" or "/" and has to match as a whole word, but its case does
    // not matter.
    platform::SetParamList({"svc", "/svcx"});
    EXPECT_FALSE(IsServiceMode());
    platform::SetParamList({"/sVc"});
    EXPECT_TRUE(IsServiceMode());
}

// ---- Delayed messages ----

TEST_F(MessagesTest, DelayedMessagesShowOnePerTickInPushOrder)
{
    TPushedMessageProcessor& processor = *PushedMessageProcessor();
    // Due times are measured on this clock, which moves only when the test advances it.
    test::ScopedFixedClock clock(EncodeDateTime(2015, 10, 21, 15, 45, 7, 0));
    PushMessage("first", 0);
    PushMessage("second", 0);
    PushMessage("third", 0);
    EXPECT_TRUE(processor.TimerRunning());
    processor.ProcessPushedMessages();  // nothing is due before the clock moves on
    EXPECT_TRUE(dialogs.shown.empty());
    clock.clock().advance(OneSecond);
    // One tick more than there are messages: the last one finds nothing to show, and by then the
    // timer has to be off.
    for (int tick = 0; tick < 4; ++tick)
        processor.ProcessPushedMessages();
    // Position and total count only what is still waiting, so each box says 1 while the total
    // falls from 3 to 1.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Showing delayed message 1 of 3:\r\nfirst",
                                                 "Showing delayed message 1 of 2:\r\nsecond",
                                                 "Showing delayed message 1 of 1:\r\nthird"}));
    EXPECT_FALSE(processor.TimerRunning());
}

TEST_F(MessagesTest, AMessageWaitsForItsTimeAndOneBoxAtATime)
{
    TPushedMessageProcessor& processor = *PushedMessageProcessor();
    test::ScopedFixedClock clock(EncodeDateTime(2015, 10, 21, 15, 45, 7, 0));
    PushMessage("later", 3000);
    PushMessage("now", 0);
    // Date-times count in days, hence the division. At 2999 ms only "now" is due, since "later"
    // needs 3000.
    clock.clock().advance(2999 / MSecsPerDay);
    // The nested tick must return without opening a second box.
    dialogs.onShow = [&] { processor.ProcessPushedMessages(); };  // a tick while the box is open
    processor.ProcessPushedMessages();
    processor.ProcessPushedMessages();
    // "2 of 2" is the place among all waiting messages, including the one that is not yet due. Two
    // direct ticks and a nested one give a single box.
    EXPECT_EQ(texts(), std::vector<std::string>{"Showing delayed message 2 of 2:\r\nnow"});
    // This makes 3001 ms in total, just past the due time of "later".
    clock.clock().advance(2 / MSecsPerDay);
    processor.ProcessPushedMessages();
    EXPECT_EQ(texts().back(), "Showing delayed message 1 of 1:\r\nlater");
}

TEST_F(MessagesTest, AMessagePushedFromAWorkerIsShownByTheProcessorsTimer)
{
    TPushedMessageProcessor& processor = *PushedMessageProcessor();
    test::ScopedFixedClock clock(EncodeDateTime(2015, 10, 21, 15, 45, 7, 0));
    // The worker is joined before the clock moves, so the message gets the starting time and is
    // due one second later.
    std::thread worker([] { PushMessage("from a worker", 0); });
    worker.join();
    clock.clock().advance(OneSecond);
    EXPECT_FALSE(processor.TimerRunning());  // the worker cannot start a timer here
    // Delivers the request that the push queued for the processor's thread.
    QCoreApplication::processEvents();
    EXPECT_TRUE(processor.TimerRunning());  // started on the processor's own thread
    // The timer runs on real time even though the date-time clock is fixed, so the wait needs a
    // real deadline to end if no box comes.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dialogs.shown.empty() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(texts(), std::vector<std::string>{"Showing delayed message 1 of 1:\r\nfrom a worker"});
    EXPECT_FALSE(processor.TimerRunning());
}

// Workers pushing while the unit is finalised and started again: a push must never reach a freed
// processor (ASan/TSan would report it).
TEST_F(MessagesTest, PushesFromWorkersRaceFreeingTheProcessorSafely)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    // The workers hold a reference to the stop flag, so they have to be joined before it goes out
    // of scope.
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            while (!stop.load())
                PushMessage("from a worker", 0);
        });
    for (int i = 0; i < 1000; ++i) {
        FreePushedMessageProcessor();
        CreatePushedMessageProcessor();
    }
    stop.store(true);
    for (std::thread& worker : workers)
        worker.join();
    // Freed only after the joins, when no push can follow; the messages still waiting have to go
    // with the processor. TearDown frees once more, so a second call must be harmless.
    FreePushedMessageProcessor();
    EXPECT_TRUE(PushedMessages().empty());
}

TEST_F(MessagesTest, AFailingBoxIsLoggedAndTheQueueGoesOn)
{
    TPushedMessageProcessor& processor = *PushedMessageProcessor();
    test::ScopedFixedClock clock(EncodeDateTime(2015, 10, 21, 15, 45, 7, 0));
    // A negative delay makes a message due at once, without moving the clock.
    PushMessage("boom", -1);
    PushMessage("next", -1);
    // The exception must not leave ProcessPushedMessages, which is called here without a handler.
    dialogs.onShow = [] { throw Exception("no display"); };
    processor.ProcessPushedMessages();
    dialogs.onShow = nullptr;
    processor.ProcessPushedMessages();
    // "1 of 1" shows that the failed message was dropped and not queued for another try.
    EXPECT_EQ(texts().back(), "Showing delayed message 1 of 1:\r\nnext");
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("Error processing pushed messages: "));
}

// ---- Files, folders, versions ----

TEST_F(MessagesTest, VersionTextOfOurBinaryAndOfOtherFiles)
{
    int major, minor, release, build;
    EXPECT_EQ(GetFileVersionInfoText(platform::ProgramPath(), major, minor, release, build, true), "1.0.0.0");
    EXPECT_EQ(major, 1);
    fs::path text = root().writeFile("plain.txt", "no version here");
    // With the last argument true, a failure comes back as a code in the text: -2.4 for a file
    // without version data, -2.1 for a missing file. With false the text is empty. The major
    // number follows the same flag: 255 or 0.
    EXPECT_EQ(GetFileVersionInfoText(text.string(), major, minor, release, build, true), "-2.4");
    EXPECT_EQ(major, 255);
    EXPECT_EQ(GetFileVersionInfoText(text.string(), major, minor, release, build, false), "");
    EXPECT_EQ(major, 0);
    EXPECT_EQ(GetFileVersionInfoText((root() / "missing.exe").string(), true), "-2.1");
    EXPECT_EQ(GetFileVersionInfoText("", false), "");
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("File \"" + (root() / "missing.exe").string() + "\" not found"));
}

TEST_F(MessagesTest, RetryingStreamTriesOnlyWhileTheFileIsBusy)
{
    int attempts = 0;
    std::vector<int> waits;
    // Stands in for opening the file and fails as busy each time, so the retry limit alone ends
    // the loop.
    auto busy = [&]() -> std::unique_ptr<platform::TFileStream> {
        ++attempts;
        throw platform::EFCreateError("Cannot create file \"x\". Text file busy", ETXTBSY);
    };
    // Three retries after the first try make four attempts. The pause grows by 50 ms each time,
    // and none follows the last failure. The wait is passed in, so the test records the pauses
    // without sleeping.
    EXPECT_THROW(CreateWithRetry(busy, 3, 50, [&](int ms) { waits.push_back(ms); }), platform::EFCreateError);
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(waits, (std::vector<int>{50, 100, 150}));

    attempts = 0;
    // An error other than busy will not pass by waiting, so it has to come through after a single
    // attempt.
    auto denied = [&]() -> std::unique_ptr<platform::TFileStream> {
        ++attempts;
        throw platform::EFOpenError("Cannot open file \"x\". Permission denied", EACCES);
    };
    EXPECT_THROW(CreateWithRetry(denied, 3, 50, [](int) {}), platform::EFOpenError);
    EXPECT_EQ(attempts, 1);
}

TEST_F(MessagesTest, RetryingStreamOnARunningProgram)
{
    fs::path program = root() / "busy";
    // Works on a copy, because opening with fmCreate empties the file.
    fs::copy_file("/bin/sleep", program);
    QProcess process;
    process.start(QString::fromStdString(program.string()), {"10"});
    ASSERT_TRUE(process.waitForStarted());
    try {
        // Linux refuses to open a running executable for writing and reports ETXTBSY, so both
        // retries are used up while the process lives.
        CreateFileStreamWithRetry(program.string(), platform::TFileStream::fmCreate, 2, 1);
        ADD_FAILURE() << "a running program was opened for writing";
    } catch (const platform::EFCreateError& e) {
        EXPECT_EQ(e.ErrorCode(), ETXTBSY);
    }
    process.kill();
    // The file stays busy until the process has really ended, so killing it is not enough before
    // the next open.
    process.waitForFinished();
    auto stream = CreateFileStreamWithRetry(program.string(), platform::TFileStream::fmCreate, 3, 1);
    // Creating over the old program cuts it to zero bytes.
    EXPECT_EQ(stream->Size(), 0);
}

TEST_F(MessagesTest, PublicDocumentsFolder)
{
    // The folder does not exist yet: the call creates it and adds the closing slash to the result.
    SetPublicDocumentsFolderSetting((root() / "public/docs").string());
    EXPECT_EQ(GetPublicDocumentsFolder(), (root() / "public/docs").string() + "/");
    EXPECT_TRUE(fs::is_directory(root() / "public/docs"));

    // A plain file in place of the parent folder makes creation fail, which forces the fallback to
    // the environment: first PUBLIC, then ALLUSERSPROFILE.
    root().writeFile("blocker", "a file where the folder should be");
    SetPublicDocumentsFolderSetting((root() / "blocker/docs").string());
    env().set("PUBLIC", (root() / "pub").string());
    EXPECT_EQ(GetPublicDocumentsFolder(), (root() / "pub").string() + "/Documents/");
    env().unset("PUBLIC");
    // The value already ends in a slash, which must not be doubled in the result.
    env().set("ALLUSERSPROFILE", "/all/");
    EXPECT_EQ(GetPublicDocumentsFolder(), "/all/Documents/");
    env().unset("ALLUSERSPROFILE");
    try {
        GetPublicDocumentsFolder();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "ALLUSERSPROFILE environment variable not set.");
    }
    // An empty setting brings back the built-in default, and also keeps this test's folder from
    // reaching later tests.
    SetPublicDocumentsFolderSetting("");
    EXPECT_EQ(GetPublicDocumentsFolderSetting(), "/var/local/Quorvane/Documents");
}

TEST_F(MessagesTest, ModulePathAndHook)
{
    EXPECT_EQ(GetModuleFileNameLong(), platform::ProgramPath());
    // The default hook returns its input as it stands, so the macro is not expanded.
    EXPECT_EQ(ExpandPathMacrosProc("%APPDATA%/x"), "%APPDATA%/x");
}

}  // namespace
}  // namespace kelvara
