/*
 * Checks the parser of FileOpen macros and the socket server that receives them. The parser gets a
 * table of texts; the server gets real clients, either socat started from a shell or Qt sockets in
 * the test itself. The fixture passes each received macro to ExecuteDdeMacro, which reports
 * document names to opened_, while a macro it cannot parse ends up in the recorded message boxes.
 * The server tests cover ordinary use, the limits on clients, and what happens when the socket
 * path is already taken.
 */
#include "shell/DdeServer.h"

#include <QLocalSocket>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/Logging.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"
#include "support/RecordingDialogs.h"

namespace kelvara {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(DdeMacro, Parse)
{
    const std::string long300(300, 'x');
    // The name runs from the opening quote to the next quote, or to the end of the text. So
    // "/a/b"c" gives /a/b, and a name whose first character is a quote is empty, which counts as
    // no document.
    const struct {
        std::string macro;
        std::optional<std::string> name;
    } cases[] = {
        {R"([FileOpen("/home/u/Chart.kvr")])", "/home/u/Chart.kvr"},
        {R"([FileOpen("/a/b"c")])", "/a/b"},
        {R"([FileOpen("/a/b)", "/a/b"},  // no closing quote: to the end
        {R"([FileOpen("")])", std::nullopt},  // no name: no document, not the default one
        {R"([FileOpen(""/a")])", std::nullopt},
        {R"([FileOpen(")", std::nullopt},
        {"[FileOpen(\"" + long300 + "\")]", std::string(255, 'x')},
        {"[FileOpen(\"" + std::string(300, '\xC3') + "\")]", std::string(255, '\xC3')},  // stray bytes count one each
        {R"([fileopen("/a")])", std::nullopt},
        {R"([FileOpen(/a)])", std::nullopt},
        {R"( [FileOpen("/a")])", std::nullopt},
        {R"([FileOpen()", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFileOpenMacro(c.macro), c.name) << c.macro;
}

class DdeServerTest : public test::LoggingTestBase {
protected:
    static void SetUpTestSuite() { test::EnsureQtApplication<QCoreApplication>(); }

    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeLoggingUnit();
        TMessageDialogs::setCurrent(&dialogs_);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse order, with the base class last.
        TMessageDialogs::setCurrent(nullptr);
        FinalizeLoggingUnit();
        LoggingTestBase::TearDown();
    }

    // Starts a server that records the documents its macros open.
    std::unique_ptr<TDdeServer> startServer(TDdeServer::Limits limits = {})
    {
        auto server = std::make_unique<TDdeServer>("kelvapp", "AppDDE", limits);
        QObject::connect(server.get(), &TDdeServer::macroReceived, [this](const QString& macro) {
            // Counted before the macro is parsed, so runClient can also wait for a macro that
            // opens nothing.
            ++macros_;
            ExecuteDdeMacro(macro.toStdString(), [this](const std::string& name) { opened_.push_back(name); });
        });
        EXPECT_TRUE(server->listen());
        return server;
    }

    // Runs a shell command line with socat in it and waits for it and for the macro it sends.
    void runClient(const std::string& command, bool sendsMacro = true)
    {
        // Taken before the client starts; a macro that arrives while the client is still running
        // would otherwise be missed by the wait below.
        const int before = macros_;
        QProcess client;
        client.start("sh", {"-c", QString::fromStdString(command)});
        ASSERT_TRUE(test::WaitFor([&] { return client.state() == QProcess::NotRunning; }));
        ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        // A client that sends nothing must pass false, or this wait would run out and fail the
        // test.
        if (sendsMacro)
            EXPECT_TRUE(test::WaitFor([&] { return macros_ > before; })) << command;
    }

    // Keeps a path with spaces in one piece for the shell; the text itself must not contain a
    // single quote.
    static std::string Quoted(const std::string& s) { return "'" + s + "'"; }

    test::RecordingDialogs dialogs_;
    std::vector<std::string> opened_;
    int macros_ = 0;
};

TEST_F(DdeServerTest, OpensDocumentsSentFromOutside)
{
    const auto server = startServer();
    const std::string socket = (root() / "run/kelvapp.AppDDE").string();
    ASSERT_EQ(server->socketPath(), socket);
    struct stat st {};
    ASSERT_EQ(::stat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // the user's only
    EXPECT_EQ(st.st_uid, ::getuid());

    const std::string doc = (root() / "home/Documents/Team chart.kvr").string();
    runClient("printf '[FileOpen(\"%s\")]' " + Quoted(doc) + " | socat - UNIX-CONNECT:" + socket);
    // 300 characters with the slash, of which the first 255 are expected to arrive.
    const std::string long300 = "/" + std::string(299, 'n');
    runClient("printf '[FileOpen(\"%s\")]' " + Quoted(long300) + " | socat - UNIX-CONNECT:" + socket);
    // The macro name is matched with case, so this one opens nothing and brings up the message
    // checked below.
    runClient("printf '[fileopen(\"/x.kvr\")]' | socat - UNIX-CONNECT:" + socket);
    EXPECT_THAT(opened_, ElementsAre(doc, long300.substr(0, 255)));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, R"(Invalid DDE message [fileopen("/x.kvr")])");
    EXPECT_EQ(dialogs_.shown[0].type, mtInformation);
}

TEST_F(DdeServerTest, SilentSlowAndGreedyClientsAreCut)
{
    // Small limits keep the test short, and each kind of client below runs into a different one.
    const auto server = startServer({.maxMacroBytes = 1024, .timeoutMs = 1000, .maxConnections = 2});
    const QString path = QString::fromStdString(server->socketPath());
    const auto disconnected = [](QLocalSocket& s) { return s.state() == QLocalSocket::UnconnectedState; };
    QLocalSocket silent1, silent2, third, greedy;
    silent1.connectToServer(path);
    silent2.connectToServer(path);
    ASSERT_TRUE(silent1.waitForConnected(1000) && silent2.waitForConnected(1000));
    // The condition is never true, so this simply waits the full 100 ms.
    test::WaitFor([] { return false; }, 100);  // the server takes both
    // Both conversations are open: a third one is closed at once, unread.
    third.connectToServer(path);
    // The result is not checked, as the server may already have closed the connection by then.
    third.waitForConnected(1000);
    third.write("[FileOpen(\"/third.kvr\")]");
    // 900 ms is less than the time limit of 1000 ms, so a close within it comes from the refusal
    // and not from the timeout.
    EXPECT_TRUE(test::WaitFor([&] { return disconnected(third); }, 900));
    // The silent ones are dropped after the time limit.
    EXPECT_TRUE(test::WaitFor([&] { return disconnected(silent1) && disconnected(silent2); }, 5000));
    // Connects only after the silent clients are gone, as it would otherwise be refused as a third
    // conversation.
    greedy.connectToServer(path);
    ASSERT_TRUE(greedy.waitForConnected(1000));
    // Four times the 1024 bytes allowed.
    greedy.write(QByteArray(4096, 'x'));
    EXPECT_TRUE(test::WaitFor([&] { return disconnected(greedy); }, 3000));
    // Then the server still takes new conversations.
    runClient("printf '[FileOpen(\"/after.kvr\")]' | socat - UNIX-CONNECT:" + server->socketPath());
    EXPECT_THAT(opened_, ElementsAre("/after.kvr"));
    // Only the last client's macro was delivered; the refused and the oversized text were not.
    EXPECT_EQ(macros_, 1);
    const std::string log = test::ReadFile(defaultLog());
    EXPECT_THAT(log, HasSubstr("DDE: 2 conversations open, another one refused"));
    EXPECT_THAT(log, HasSubstr("DDE: conversation closed unread: the client sent too much"));
    EXPECT_THAT(log, HasSubstr("DDE: conversation closed unread: the client took too long"));
}

TEST_F(DdeServerTest, ReplacesAStaleSocketButNotALiveOne)
{
    // An ordinary file in the place of the socket, which the first server has to replace before it
    // can listen.
    root().writeFile("run/kelvapp.AppDDE", "left over");
    const auto first = startServer();
    TDdeServer second("kelvapp", "AppDDE");
    EXPECT_FALSE(second.listen());
    // Asking whether a copy runs (connect, then close without a word) is no message to the live copy,
    // from the second copy or from outside.
    runClient("socat -u /dev/null UNIX-CONNECT:" + first->socketPath(), false);
    // Gives a wrongly reported macro time to arrive before the count is checked.
    test::WaitFor([] { return false; }, 200);
    EXPECT_EQ(macros_, 0);
    EXPECT_THAT(dialogs_.shown, IsEmpty());
    // The first server can still be reached, so the second one's failed attempt left its socket in
    // place.
    runClient("printf '[FileOpen(\"/a.kvr\")]' | socat - UNIX-CONNECT:" + first->socketPath());
    EXPECT_THAT(opened_, ElementsAre("/a.kvr"));
    EXPECT_THAT(dialogs_.shown, IsEmpty());
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("DDE: another running copy serves"));
}

}  // namespace
}  // namespace kelvara
