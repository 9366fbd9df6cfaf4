// Calls handed from worker threads to the main thread: through the application's event loop in a
// program, through the synchroniser's hidden receiver in a library.
#include "CommonUtils/SyncHelper.h"

#include <dlfcn.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include <QCoreApplication>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommonUtils/logging/SimpleLogging.h"
#include "platform/Exception.h"
#include "platform/Synchronize.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"

namespace kelvara {
namespace {

using platform::Synchronize;

// Starts each test with this thread as the main thread and no wake-up hook, so a test sees just
// the hook it installs itself.
class SyncHelperTest : public test::TempEnvironmentTest {
protected:
    static void SetUpTestSuite() { test::EnsureQtApplication<QCoreApplication>(); }

    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        platform::SetMainThread();
        platform::SetWakeMainThread(nullptr);
    }
    void TearDown() override
    {
        // The hook is global to the process and would otherwise carry over into the next test.
        platform::SetWakeMainThread(nullptr);
        TempEnvironmentTest::TearDown();
    }

    // Runs the event loop until the worker ends (at most a few seconds).
    static void RunWorker(const std::function<void()>& work)
    {
        // Synchronize holds the worker until the main thread has run the call. The main thread
        // therefore has to keep its event loop going; joining the worker straight away would leave
        // both waiting for each other.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        // The timer fires on this thread, so the loop is left from inside and only after the
        // worker has set its flag.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done) {
                QCoreApplication::exit(0);
            }
        });
        poll.start(5);
        // Exit code 1 means that the time ran out, 0 that the worker ended.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the worker did not finish";
        worker.join();
    }
};

TEST_F(SyncHelperTest, ProgramRunsHandedCallsOnItsEventLoop)
{
    platform::SetWakeMainThread(platform::ApplicationWakeMainThread);
    const auto mainThread = std::this_thread::get_id();
    // Plain variables are enough: the handed call writes this one on the main thread, and the
    // worker's write to the flag is read only after the join.
    std::thread::id ranOn;
    bool raised = false;
    RunWorker([&] {
        Synchronize([&] { ranOn = std::this_thread::get_id(); });
        try {
            // Thrown on the main thread but caught on the worker, which is still waiting inside
            // Synchronize.
            Synchronize([] { throw std::runtime_error("from main"); });
        } catch (const std::runtime_error& e) {
            raised = std::string(e.what()) == "from main";
        }
    });
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_TRUE(raised) << "the call's exception reaches the worker";
}

TEST_F(SyncHelperTest, LibraryHelperRunsHandedCallsOnTheLoadingThread)
{
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int calls = 0;
    {
        // The inner scope destroys the helper before the hook is checked again below.
        TSyncHelper helper;
        EXPECT_NE(platform::GetWakeMainThread(), nullptr);
        RunWorker([&] {
            // Each call has to finish before the worker hands over the next, so the counter
            // reaches exactly 20.
            for (int i = 0; i < 20; ++i) {
                Synchronize([&] {
                    ranOn = std::this_thread::get_id();
                    ++calls;
                });
            }
        });
    }
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(platform::GetWakeMainThread(), nullptr) << "the helper gives the hook back";
    // False means that no handed call was left in the queue.
    EXPECT_FALSE(platform::CheckSynchronize());
}

// A worker may wake the main thread at the moment the helper goes (a library unloading while its
// update check still runs): the wake-up must never reach a destroyed receiver.
TEST_F(SyncHelperTest, WakingWhileTheHelperIsDestroyed)
{
    std::atomic<bool> stop{false};
    std::thread worker([&stop] {
        while (!stop) {
            // The worker takes a copy of the hook and may call it after the helper that installed
            // it has gone; this is the moment the test is after.
            if (const auto wake = platform::GetWakeMainThread()) {
                wake();
            }
        }
    });
    for (int i = 0; i < 2000; ++i) {
        TSyncHelper helper;
    }
    stop = true;
    worker.join();
    // Runs whatever the wake-ups left in the event queue, now that the last helper is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::GetWakeMainThread(), nullptr);
}

TEST_F(SyncHelperTest, HelperTakesOverOnlyAnEmptyOrTheApplicationsHook)
{
    // The application's own hook may be replaced, so this constructor succeeds. A foreign hook,
    // like the empty lambda below, makes it raise.
    platform::SetWakeMainThread(platform::ApplicationWakeMainThread);
    { TSyncHelper helper; }
    platform::SetWakeMainThread([] {});
    EXPECT_THROW(TSyncHelper(), EAssertionFailed);
}

TEST_F(SyncHelperTest, ACallOnTheMainThreadRunsAtOnce)
{
    bool ran = false;
    // No event loop is running here, so a call that was queued instead of run directly would never
    // return.
    Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(SyncHelperTest, UnitInAProgramOnlyTraces)
{
    // This test binary is a program and not a library, so the unit leaves the hook empty and
    // writes four trace lines.
    InitializeD6DLLSynchronizerUnit();
    EXPECT_EQ(platform::GetWakeMainThread(), nullptr);
    FinalizeD6DLLSynchronizerUnit();
    EXPECT_THAT(test::ReadLines(SimpleLogFileName()),
                ::testing::ElementsAre("D6DLLSynchronizer - init", "D6DLLSynchronizer - init - done",
                                       "D6DLLSynchronizer - finit", "D6DLLSynchronizer - finit - done"));
}

TEST_F(SyncHelperTest, UnitInALibraryHandsCallsToTheLoadingThread)
{
    // RTLD_NOW makes a missing symbol fail here instead of at the first call, and RTLD_LOCAL keeps
    // the library's symbols out of the lookups of others.
    void* library = ::dlopen(KELVARA_SYNC_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    // A looked-up symbol carries no type, so these signatures have to be kept equal to the probe's
    // by hand.
    const auto init = reinterpret_cast<bool (*)()>(::dlsym(library, "kelvara_probe_sync_init"));
    const auto call = reinterpret_cast<void (*)(void (*)(bool))>(::dlsym(library, "kelvara_probe_sync_call"));
    const auto finit = reinterpret_cast<bool (*)()>(::dlsym(library, "kelvara_probe_sync_finit"));
    ASSERT_TRUE(init && call && finit);

    EXPECT_TRUE(init()) << "the library's synchroniser takes the wake-up hook";
    // Static, because the callback has to be a plain function pointer and so cannot capture. The
    // value -1 means that no answer has come yet.
    static std::atomic<int> result{-1};
    result = -1;
    call([](bool onLoadingThread) { result = onLoadingThread ? 1 : 0; });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (result >= 0) {
            QCoreApplication::exit(0);
        }
    });
    poll.start(5);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(result, 1);
    // This joins the probe's worker, so it has to come before the library is closed while code of
    // its own could still be running.
    EXPECT_TRUE(finit());
    EXPECT_EQ(platform::GetWakeMainThread(), nullptr) << "the program's own hook is untouched";
    ::dlclose(library);
}

}  // namespace
}  // namespace kelvara
