// Calls of worker threads run on the main thread through the GUI synchronisation helper.
#include "Common/GUISynchronizableThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommonUtils/persistence/Object.h"
#include "platform/Exception.h"
#include "platform/Synchronize.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"

namespace kelvara {
namespace {

using ::testing::HasSubstr;

// A worker's object whose methods the main thread runs; every call records where and what it got.
class Recorder : public TObject {
public:
    void Tick() { record("tick"); }
    void Notify(TObject* sender) { record(sender == this ? "notify self" : "notify other"); }
    void Text(TObject*, const std::string& data) { record(data); }
    void Raise() { throw std::runtime_error("call failed"); }

    std::vector<std::string> seen;  // main thread only
    std::thread::id ranOn;

private:
    void record(const std::string& what)
    {
        seen.push_back(what);
        ranOn = std::this_thread::get_id();
    }
};

class GUISyncHelperTest : public test::LoggingTestBase {
protected:
    static void SetUpTestSuite() { test::EnsureQtApplication<QCoreApplication>(); }
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        platform::SetMainThread();
    }

    // Runs the main thread's events until done() holds (at most ten seconds).
    static void RunEventsUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(done()) << "timed out";
    }

    // Runs work on a worker thread while the main thread serves its events.
    static void OnWorker(const std::function<void()>& work)
    {
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            work();
            finished = true;
        });
        RunEventsUntil([&] { return finished.load(); });
        worker.join();
    }

    std::string log() { return test::ReadFile(defaultLog()); }
};

TEST_F(GUISyncHelperTest, AWaitingCallOnTheMainThreadRunsInline)
{
    TThreadGUISyncHelper helper;
    Recorder r;
    helper.Synchronize(TThreadMethod(&r, &Recorder::Tick), true);
    EXPECT_THAT(r.seen, ::testing::ElementsAre("tick"));
    EXPECT_EQ(helper.QueuedCount(), 0u);
    // Not through the event loop, so its exception reaches the caller directly.
    EXPECT_THROW(helper.Synchronize(TThreadMethod(&r, &Recorder::Raise), true), std::runtime_error);
    EXPECT_EQ(helper.QueuedCount(), 0u);
}

TEST_F(GUISyncHelperTest, PostedCallsRunOnTheMainThreadInOrderOnceEach)
{
    TThreadGUISyncHelper helper;
    Recorder r;
    std::vector<std::string> procs;
    OnWorker([&] {
        for (int i = 0; i < 50; ++i) {
            helper.Synchronize(TThreadMethod(&r, &Recorder::Tick), false);
            helper.Synchronize(TNotifyEvent(&r, &Recorder::Notify), &r, false);
            helper.Synchronize(TEventString(&r, &Recorder::Text), &r, std::to_string(i), false);
        }
        helper.Synchronize([&procs](const std::string& data) { procs.push_back(data); }, "proc", false);
        // Waiting behind the posted calls: when it returns they have all run.
        helper.Synchronize([&procs](const std::string& data) { procs.push_back(data); }, "last", true);
    });
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i) {
        expected.insert(expected.end(), {"tick", "notify self", std::to_string(i)});
    }
    EXPECT_EQ(r.seen, expected);
    EXPECT_EQ(procs, (std::vector<std::string>{"proc", "last"}));
    EXPECT_EQ(r.ranOn, std::this_thread::get_id());
    EXPECT_EQ(helper.QueuedCount(), 0u);
}

TEST_F(GUISyncHelperTest, ARaisingCallIsRemovedReportedAndRaisedInTheWaitingWorker)
{
    TThreadGUISyncHelper helper;
    Recorder r;
    helper.Synchronize(TThreadMethod(&r, &Recorder::Raise), false);
    helper.Synchronize(TThreadMethod(&r, &Recorder::Tick), false);
    EXPECT_NO_THROW(RunEventsUntil([&] { return helper.QueuedCount() == 0; }));
    EXPECT_THAT(r.seen, ::testing::ElementsAre("tick")) << "the calls after it still run";
    EXPECT_THAT(log(), HasSubstr("TThreadGUISyncHelper: a synchronised call raised"));
    EXPECT_THAT(log(), HasSubstr("call failed"));

    std::string raisedInWorker;
    OnWorker([&] {
        try {
            helper.Synchronize(TThreadMethod(&r, &Recorder::Raise), true);
        } catch (const std::runtime_error& e) {
            raisedInWorker = e.what();
        }
    });
    EXPECT_EQ(raisedInWorker, "call failed");
    EXPECT_EQ(helper.QueuedCount(), 0u);
}

TEST_F(GUISyncHelperTest, ACallDroppedByClearMessagesNeverRuns)
{
    TThreadGUISyncHelper helper;
    Recorder going, staying;
    std::vector<std::string> procs;
    helper.Synchronize(TThreadMethod(&going, &Recorder::Tick), false);
    helper.Synchronize(TNotifyEvent(&going, &Recorder::Notify), &going, false);
    helper.Synchronize(TEventString(&going, &Recorder::Text), &going, "x", false);
    helper.Synchronize(TThreadMethod(&staying, &Recorder::Tick), false);
    helper.Synchronize([&procs](const std::string& data) { procs.push_back(data); }, "kept", false);
    helper.ClearMessages(&going);  // the messages are already posted
    EXPECT_EQ(helper.QueuedCount(), 2u);
    RunEventsUntil([&] { return helper.QueuedCount() == 0; });
    EXPECT_TRUE(going.seen.empty());
    EXPECT_THAT(staying.seen, ::testing::ElementsAre("tick"));
    EXPECT_THAT(procs, ::testing::ElementsAre("kept"));
}

// Workers post while another thread keeps clearing the calls of one object: every call of the other
// object runs exactly once, the cleared object's calls at most once, and a waiting worker whose
// call is dropped returns.
TEST_F(GUISyncHelperTest, WorkersPostWhileAnotherClears)
{
    TThreadGUISyncHelper helper;
    Recorder going, staying;
    constexpr int Workers = 4, Calls = 300;
    std::atomic<bool> stop{false};
    std::atomic<int> workersDone{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < Calls; ++i) {
                helper.Synchronize(TEventString(&staying, &Recorder::Text), nullptr, std::to_string(w), false);
                helper.Synchronize(TThreadMethod(&going, &Recorder::Tick), i % 50 == 0);
            }
            ++workersDone;
        });
    }
    threads.emplace_back([&] {
        while (!stop) {
            helper.ClearMessages(&going);
            std::this_thread::yield();
        }
    });
    RunEventsUntil([&] { return workersDone == Workers; });
    stop = true;
    for (auto& t : threads) {
        t.join();
    }
    RunEventsUntil([&] { return helper.QueuedCount() == 0; });
    EXPECT_EQ(staying.seen.size(), std::size_t{Workers * Calls});
    for (int w = 0; w < Workers; ++w) {
        EXPECT_EQ(std::count(staying.seen.begin(), staying.seen.end(), std::to_string(w)), Calls);
    }
    EXPECT_LE(going.seen.size(), std::size_t{Workers * Calls});
}

// Destroying the helper wakes the workers that wait for their dropped calls; it must not free the
// lock they take again on their way out before the last one has left.
TEST_F(GUISyncHelperTest, DestroyingTheHelperLetsEveryWaitingWorkerLeaveFirst)
{
    auto helper = std::make_unique<TThreadGUISyncHelper>();
    TThreadGUISyncHelper* shared = helper.get();
    Recorder r;
    constexpr int Workers = 6;
    std::atomic<int> returned{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w) {
        threads.emplace_back([&returned, &r, shared] {
            shared->Synchronize(TThreadMethod(&r, &Recorder::Tick), true);
            ++returned;
        });
    }
    // No events run meanwhile, so every call stays queued and its worker waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (helper->QueuedCount() < std::size_t{Workers} && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(helper->QueuedCount(), std::size_t{Workers});
    helper.reset();
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(returned.load(), Workers);
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.seen.empty());
}

TEST_F(GUISyncHelperTest, CreatingAHelperOnAWorkerRaises)
{
    std::string message;
    std::thread([&] {
        try {
            TThreadGUISyncHelper helper;
        } catch (const EProgrammingError& e) {
            message = e.what();
        }
    }).join();
    EXPECT_EQ(message, "PROGRAMMING ERROR: this call only makes sense when created from main thread.");
}

TEST_F(GUISyncHelperTest, UnitMakesAndFreesTheGlobalHelper)
{
    InitializeGUISynchronizableThreadUnit();
    ASSERT_NE(GUISyncHelper(), nullptr);
    Recorder r;
    GUISyncHelper()->Synchronize(TThreadMethod(&r, &Recorder::Tick), false);  // dropped with the helper
    FinalizeGUISynchronizableThreadUnit();
    EXPECT_EQ(GUISyncHelper(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.seen.empty());
    EXPECT_THAT(loggedMessages("GUISynchronizableThread - "),
                ::testing::ElementsAre("GUISynchronizableThread - init", "GUISynchronizableThread - init - done",
                                       "GUISynchronizableThread - finit", "GUISynchronizableThread - finit- done"));
}

}  // namespace
}  // namespace kelvara
