// The update check's download against real servers on this machine: what the server sees, what
// comes back, and every way a request ends as a failure (the answer is outside input).
#include "shell/HTTPGet.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/Logging.h"
#include "support/LocalHttpServer.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

using ::testing::HasSubstr;
using test::HttpRequest;
using test::HttpResponse;
using test::LocalHttpServer;

// Holds one request object and records its two events: answers are collected in done_, failures
// counted in errors_. Nothing resets them between runs, so a test that calls Run again has to
// clear what the last run left, or the wait ends at once with the old result.
class HTTPGetTest : public test::LoggingTestBase {
protected:
    // Qt's network classes need an application object and its event loop, but no widgets, so the
    // core application is enough.
    static void SetUpTestSuite() { test::EnsureQtApplication<QCoreApplication>(); }

    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeLoggingUnit();
        get_.UserAgent = "Kelvara";
        get_.OnDoneString = [this](QObject* sender, const std::string& response) {
            EXPECT_EQ(sender, &get_);
            done_.push_back(response);
        };
        get_.OnError = [this](QObject* sender) {
            EXPECT_EQ(sender, &get_);
            ++errors_;
        };
    }

    void TearDown() override
    {
        FinalizeLoggingUnit();
        LoggingTestBase::TearDown();
    }

    // Starts the request and waits until it has ended one way or the other.
    void Run(const std::string& url)
    {
        get_.URL = url;
        // Returns before the answer is there; the outcome arrives through the two handlers while
        // WaitFor waits. A failed ASSERT here leaves Run alone, so the calling test goes on to its
        // own checks.
        get_.GetString();
        ASSERT_TRUE(test::WaitFor([this] { return !done_.empty() || errors_ > 0; }, 20000)) << url;
        // The request must count as ended once its event has come, since GetString does nothing
        // while another is running.
        EXPECT_FALSE(get_.Busy());
    }

    // Everything the logging wrote, all files of the temporary root's log folders together.
    std::string AllLogs()
    {
        std::string text;
        for (const auto& folder : {logsFolder(), tempFolder()}) {
            // With an error code a missing folder gives an empty iteration instead of an
            // exception, so a folder that was never created adds no text.
            std::error_code ec;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
                if (entry.is_regular_file()) text += test::ReadFile(entry.path());
        }
        return text;
    }

    THTTPGet get_;
    std::vector<std::string> done_;
    int errors_ = 0;
};

TEST_F(HTTPGetTest, TheServerSeesOneGetWithTheAgentAndAcceptTypesAndTheAnswerComesBackWhole)
{
    // The length is given because the body contains a zero byte. Without it the array would end
    // there, after 22 of the 30 bytes, and the test would no longer cover binary answers.
    const QByteArray body("Kelvara,45000.5,,2.0\r\n\0binary\xff", 30);
    LocalHttpServer server([&](const HttpRequest&) { return HttpResponse(200, "OK", body); });
    get_.URL = server.url() + "/versions.txt?name=a%20b";
    get_.GetString();
    get_.GetString();  // while the first runs: nothing
    ASSERT_TRUE(test::WaitFor([&] { return !done_.empty(); }));
    // The condition is never true, so this is a pause of 100 ms in which a second request or a
    // second answer would still arrive and be counted.
    test::WaitFor([] { return false; }, 100);
    ASSERT_EQ(server.requests().size(), 1u);
    const HttpRequest& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    // The query arrives as it was written: %20 is neither decoded to a space nor encoded again to
    // %2520.
    EXPECT_EQ(request.target, "/versions.txt?name=a%20b");
    EXPECT_EQ(request.header("user-agent"), "Kelvara");
    EXPECT_EQ(request.header("accept"), "*/*");
    EXPECT_EQ(done_, std::vector<std::string>{body.toStdString()});
    EXPECT_EQ(errors_, 0);
    EXPECT_EQ(get_.ErrorText(), "");
}

TEST_F(HTTPGetTest, AnAnswerOfOneMegabyteIsReadAndALargerOneEndsTheRequest)
{
    struct Case {
        const char* name;
        qsizetype size;
        bool announced;  // Content-Length sent; else the body runs to the end of the connection
        bool accepted;
    };
    // The limit itself is still accepted and one byte more is not. That case is sent without
    // Content-Length, so the client can find out just by counting the bytes that arrive. The
    // announced 5 MB cover the other way, where the header already gives the size away.
    for (const Case& c : std::vector<Case>{{"1 MB", THTTPGet::MaxResponseBytes, true, true},
                                           {"1 MB unannounced", THTTPGet::MaxResponseBytes, false, true},
                                           {"1 MB + 1", THTTPGet::MaxResponseBytes + 1, false, false},
                                           {"5 MB", 5 * 1024 * 1024, true, false},
                                           {"5 MB unannounced", 5 * 1024 * 1024, false, false}}) {
        SCOPED_TRACE(c.name);
        done_.clear();
        errors_ = 0;
        const QByteArray body(c.size, 'x');
        // A new server for each case, so that openConnections below counts this case's connection
        // and no earlier one.
        LocalHttpServer server([&](const HttpRequest&) {
            return c.announced ? HttpResponse(200, "OK", body) : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
        });
        Run(server.url() + "/versions.txt");
        if (c.accepted) {
            ASSERT_EQ(done_.size(), 1u);
            EXPECT_EQ(done_[0].size(), static_cast<std::size_t>(c.size));
        } else {
            EXPECT_TRUE(done_.empty());
            // Breaking off the transfer must not raise a second error on top of the one for the
            // size.
            EXPECT_EQ(errors_, 1);
            EXPECT_EQ(get_.ErrorText(), "the answer is larger than 1 MB");
            // The request was ended, not read to its end.
            EXPECT_TRUE(test::WaitFor([&] { return server.openConnections() == 0; }));
        }
    }
}

TEST_F(HTTPGetTest, FailuresOfTheConnectionOrTheServerAreReportedAsErrors)
{
    quint16 closedPort;
    {
        // Lives just long enough to be given a free port. After the block nothing listens there,
        // so connecting to it is refused.
        LocalHttpServer gone([](const HttpRequest&) { return QByteArray(); });
        closedPort = gone.port();
    }
    LocalHttpServer server([](const HttpRequest& request) {
        // This answer has a body, which must not be handed on as a result: the status decides, not
        // the presence of content.
        if (request.target == "/missing") return HttpResponse(404, "Not Found", "<html>gone</html>");
        if (request.target == "/broken") return QByteArray("this is not HTTP\r\n\r\n");
        return HttpResponse(500, "Internal Server Error", "");
    });
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(closedPort) + "/versions.txt",
                                   server.url() + "/missing", server.url() + "/broken", server.url() + "/error"}) {
        // done_ needs no reset here, as none of these requests may fill it.
        errors_ = 0;
        Run(url);
        EXPECT_EQ(errors_, 1) << url;
        EXPECT_TRUE(done_.empty()) << url;
        EXPECT_NE(get_.ErrorText(), "") << url;
    }
}

TEST_F(HTTPGetTest, RedirectsAreFollowedWithinTheSchemeOnly)
{
    // A second server on its own port. A redirect to it over http is followed, so a change of port
    // is allowed, and its request count shows which redirects were really followed.
    LocalHttpServer target([](const HttpRequest&) { return HttpResponse(200, "OK", "moved,1"); });
    LocalHttpServer server([&](const HttpRequest& request) {
        const std::string port = std::to_string(target.port());
        if (request.target == "/same") return HttpResponse(302, "Found", "", {"Location: " + target.url() + "/v.txt"});
        // The port belongs to a server without TLS, so following this redirect would fail too, but
        // with another message. That is why the exact error text is compared for this path.
        if (request.target == "/https")
            return HttpResponse(301, "Moved", "", {"Location: https://127.0.0.1:" + port + "/v.txt"});
        if (request.target == "/file") return HttpResponse(302, "Found", "", {"Location: file:///etc/passwd"});
        return HttpResponse(307, "Temporary Redirect", "", {"Location: ftp://127.0.0.1:" + port + "/v.txt"});
    });
    Run(server.url() + "/same");
    EXPECT_EQ(done_, std::vector<std::string>{"moved,1"});
    for (const char* path : {"/https", "/file", "/ftp"}) {
        done_.clear();
        errors_ = 0;
        Run(server.url() + path);
        EXPECT_TRUE(done_.empty()) << path;
        EXPECT_EQ(errors_, 1) << path;
        // Qt itself refuses schemes other than http and https.
        if (path == std::string("/https"))
            EXPECT_EQ(get_.ErrorText(), "redirect to another scheme refused: https");
        else
            EXPECT_NE(get_.ErrorText(), "") << path;
    }
    // The one request is that of /same; the refused redirects never got as far as connecting.
    EXPECT_EQ(target.requests().size(), 1u);
}

TEST_F(HTTPGetTest, ACertificateTheSystemDoesNotTrustEndsTheRequest)
{
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    QFile certFile(KELVARA_TEST_DATA_DIR "/shell/update/selfsigned.crt");
    QFile keyFile(KELVARA_TEST_DATA_DIR "/shell/update/selfsigned.key");
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(certFile.readAll()));
    config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    QSslServer server;
    // Set before listening, so that the first connection already meets the certificate.
    server.setSslConfiguration(config);
    // Port 0 lets the system pick a free one, which serverPort reports below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int handshakes = 0;
    // Counting handshakes shows that the client did reach the TLS server, so the error is not
    // merely a failed connection.
    QObject::connect(&server, &QSslServer::startedEncryptionHandshake, [&](QSslSocket*) { ++handshakes; });
    Run("https://127.0.0.1:" + std::to_string(server.serverPort()) + "/versions.txt");
    EXPECT_EQ(errors_, 1);
    EXPECT_TRUE(done_.empty());
    EXPECT_GE(handshakes, 1);
    EXPECT_THAT(AllLogs(), HasSubstr("certificate error"));
}

TEST_F(HTTPGetTest, AServerThatNeverAnswersTimesOut)
{
    LocalHttpServer server([](const HttpRequest&) { return QByteArray(); });
    // Far below the 20 seconds that Run waits, so the request has to end through its own timeout
    // and not through the test's.
    get_.Timeout = std::chrono::milliseconds(300);
    Run(server.url() + "/versions.txt");
    EXPECT_EQ(errors_, 1);
    EXPECT_TRUE(test::WaitFor([&] { return server.openConnections() == 0; }));
}

TEST_F(HTTPGetTest, AbortingEndsTheConnectionAndNeitherEventFollows)
{
    LocalHttpServer server([](const HttpRequest&) { return QByteArray(); });
    get_.URL = server.url() + "/versions.txt";
    get_.GetString();
    // Waits until the request has arrived, so that Abort meets one in progress and not one still
    // to be sent.
    ASSERT_TRUE(test::WaitFor([&] { return server.requests().size() == 1; }));
    get_.Abort();
    // Checked straight after Abort, with no events processed in between, so the state has to
    // change within the call.
    EXPECT_FALSE(get_.Busy());
    EXPECT_TRUE(test::WaitFor([&] { return server.openConnections() == 0; }));
    // Gives a late event time to arrive; without the pause the two checks below could pass too
    // early.
    test::WaitFor([] { return false; }, 100);
    EXPECT_TRUE(done_.empty());
    EXPECT_EQ(errors_, 0);
}

// A proxy that wants Basic credentials: without the right ones it answers 407, with them it
// answers for the origin server itself.
TEST_F(HTTPGetTest, TheProxyReceivesTheCredentialsAndThePasswordReachesNoLog)
{
    // Contains both a colon and an @, the characters that separate the parts of "user:password"
    // and of a URL with credentials. Splitting at the wrong one would change the header.
    const std::string password = "s3cret-P@ss:word";
    const std::string expected = "Basic " + QByteArray::fromStdString("proxyuser:" + password).toBase64().toStdString();
    LocalHttpServer proxy([&](const HttpRequest& request) {
        // Until the header matches, the answer is a challenge that asks for Basic, after which the
        // client may try again. One run can therefore cause several requests, and the checks below
        // look at the last.
        if (request.header("proxy-authorization") != expected)
            return HttpResponse(407, "Proxy Authentication Required", "", {"Proxy-Authenticate: Basic realm=\"test\""});
        return HttpResponse(200, "OK", "Kelvara,1,,");
    });
    // The same proxy in three spellings: host and port, a URL, and a list by scheme. From the list
    // the http entry has to be taken, as the requested URL is http.
    for (const std::string& setting : {"127.0.0.1:" + std::to_string(proxy.port()),
                                       "http://127.0.0.1:" + std::to_string(proxy.port()),
                                       "http=127.0.0.1:" + std::to_string(proxy.port()) + " https=10.255.255.1:9"}) {
        SCOPED_TRACE(setting);
        done_.clear();
        errors_ = 0;
        get_.Proxy = setting;
        get_.ProxyUsername = "proxyuser";
        get_.ProxyPassword = password;
        // Names under .invalid never resolve, so an answer can come through the proxy alone. It
        // receives the whole URL as the target, not just the path.
        Run("http://updates.example.invalid/versions.txt?name=x");
        EXPECT_EQ(done_, std::vector<std::string>{"Kelvara,1,,"});
        ASSERT_FALSE(proxy.requests().empty());
        EXPECT_EQ(proxy.requests().back().target, "http://updates.example.invalid/versions.txt?name=x");
        EXPECT_EQ(proxy.requests().back().header("proxy-authorization"), expected);
    }

    done_.clear();
    // The same object has just logged in with the right password, so this also requires that the
    // changed one is really used and not an earlier login.
    get_.ProxyPassword = password + "-wrong";
    Run("http://updates.example.invalid/versions.txt");
    EXPECT_EQ(errors_, 1);
    EXPECT_TRUE(done_.empty());

    const std::string logs = AllLogs();
    // Makes sure that the failure was logged at all; with empty logs the two searches below would
    // prove nothing.
    EXPECT_THAT(logs, HasSubstr("Update check failed"));
    // The wrong password begins with the right one, so a single search finds either of them in
    // plain text.
    EXPECT_EQ(logs.find(password), std::string::npos);
    EXPECT_EQ(logs.find(QByteArray::fromStdString(password).toBase64().toStdString()), std::string::npos);
}

}  // namespace
}  // namespace kelvara
