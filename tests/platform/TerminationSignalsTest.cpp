#include "platform/TerminationSignals.h"

#include <QCoreApplication>

#include <signal.h>

#include <vector>

#include <gtest/gtest.h>

#include "support/QtApplication.h"

namespace kelvara::platform {
namespace {

using SignalHandler = void (*)(int);

SignalHandler HandlerOf(int signal)
{
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// A signal arrives as a call on the event loop, once per signal, and never ends the process;
// afterwards the dispositions are as they were, an ignored one untouched throughout.
TEST(TerminationSignalsTest, SignalsArriveOnTheEventLoopAndTheDispositionsComeBack)
{
    test::EnsureQtApplication<QCoreApplication>();
    const SignalHandler terminate = HandlerOf(SIGTERM), interrupt = HandlerOf(SIGINT);
    const SignalHandler hangUp = ::signal(SIGHUP, SIG_IGN);  // as nohup starts a program
    std::vector<int> received;
    {
        TerminationSignals watch([&](int signal) { received.push_back(signal); });
        EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGINT), 0);
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_TRUE(received.empty()) << "nothing runs inside the handler";
        EXPECT_TRUE(test::WaitFor([&] { return received.size() == 2; }));
        EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
        ASSERT_EQ(::raise(SIGTERM), 0);  // a second one while the first is being handled
        EXPECT_TRUE(test::WaitFor([&] { return received.size() == 3; }));
    }
    EXPECT_EQ(HandlerOf(SIGTERM), terminate);
    EXPECT_EQ(HandlerOf(SIGINT), interrupt);
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    ::signal(SIGHUP, hangUp);
}

}  // namespace
}  // namespace kelvara::platform
