// The update dialog end to end: real requests to a server on this machine, the answers the
// maker's file may hold, and what the user sees or is asked afterwards.
#include "shell/gui/UpdateForm.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/CommandLine.h"
#include "platform/DateTime.h"
#include "platform/OsInformation.h"
#include "shell/HTTPGet.h"
#include "support/TestFiles.h"
#include "UpdateFormFixture.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::HttpRequest;
using test::HttpResponse;
using test::LocalHttpServer;

// A day number as the maker's file writes it.
std::string Day(TDateTime value)
{
    char text[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double. The cases at exactly the build time and one second later depend on that.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

// A fixed build time keeps the results independent of when the program was compiled.
const TDateTime Built = EncodeDateTime(2026, 12, 1, 9, 30, 0, 0);
const TDateTime Second = 1.0 / 86400;

constexpr const char* Checking = "Checking for update...please wait";
constexpr const char* Latest = "You already have the latest version of Kelvara - no download is necessary";
constexpr const char* NotFound = "Kelvara update information not found";

class UpdateFormTest : public test::UpdateFormFixture {
protected:
    // Hides the fixture's Open, which is not virtual, so that Check and the tests below get a
    // dialog with the fixed build time. The base call must stay qualified, or this would call
    // itself.
    TupdateForm& Open()
    {
        TupdateForm& form = UpdateFormFixture::Open();
        form.BuildTime = Built;
        return form;
    }

    // Opens the dialog, presses OK and waits until the answer was handled.
    TupdateForm& Check()
    {
        TupdateForm& form = Open();
        form.okButton->click();
        // The button has to turn into Close at once, before any answer can arrive.
        EXPECT_TRUE(form.IsCloseButton());
        EXPECT_TRUE(test::WaitFor([&] { return !form.HTTPGet1->Busy(); }, 20000));
        return form;
    }
};

TEST_F(UpdateFormTest, ShowsItselfNamedForTheProgramWithTheDateFieldOffUntilAskedFor)
{
    // Set before the dialog opens, since the date field takes its first value from the
    // registration.
    theRegistration().DateForUpdateCheck = EncodeDate(2015, 11, 2);
    TupdateForm& form = Open();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isModal());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.windowTitle(), "Kelvara update");
    EXPECT_EQ(form.GroupBox1->title(), " This copy of Kelvara v1.0 may be out of date ");
    EXPECT_EQ(form.checkWeb->toolTip(), "Access the internet to find out if Kelvara needs updating");
    EXPECT_TRUE(form.checkWeb->isChecked());
    EXPECT_EQ(form.nextDate->date(), QDate(2015, 11, 2));
    EXPECT_FALSE(form.nextDate->isEnabled());
    form.dontAsk->setChecked(true);
    EXPECT_TRUE(form.nextDate->isEnabled());
    form.checkWeb->setChecked(true);
    EXPECT_FALSE(form.nextDate->isEnabled());
    form.cancelButton->click();
    EXPECT_TRUE(test::WaitFor([&] { return form_.isNull(); }));  // freed once closed
    // Choosing a date and then cancelling asks nothing.
    EXPECT_TRUE(dialogs_.shown.empty());

    theRegistration().DateForUpdateCheck = 0;  // never: the field starts at today
    // The fixture's clock stands at 21 October 2015. The first dialog is gone by now, so form_ can
    // take the second.
    EXPECT_EQ(Open().nextDate->date(), QDate(2015, 10, 21));
}

TEST_F(UpdateFormTest, TheServerSeesTheUserTheTrackingQueryAndTheProgramAsAgent)
{
    LocalHttpServer server([](const HttpRequest&) { return QByteArray(); });  // answers later
    Serve(server);
    TupdateForm& form = Open();
    form.okButton->click();
    // The request is sent from the event loop, so it has to arrive before its fields can be read
    // below.
    ASSERT_TRUE(test::WaitFor([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(form.StatusText(), Checking);
    EXPECT_EQ(form.okButton->text(), "Close");
    const HttpRequest& request = server.requests()[0];
    const std::string login = platform::LoginUserName();
    ASSERT_FALSE(login.empty());
    // The login name differs between machines, so it goes through the same encoding as in the
    // program. The address set by the fixture shows the encoding with fixed text: the blank in
    // "ann b" becomes %20 and the @ becomes %40.
    EXPECT_EQ(request.target, "/versions.txt?name=" + URLEncode(login) +
                                  "&email=ann%20b%40example.com&src=UN&application=Kelvara&ver=1.0&source=updater");
    EXPECT_EQ(request.header("user-agent"), "Kelvara");
    EXPECT_EQ(request.header("accept"), "*/*");
}

// Each answer leads to exactly one message box. The offer is a confirmation, which the fixture
// answers with No, so no page is opened here.
TEST_F(UpdateFormTest, TheAnswerDecidesBetweenAnOfferAndAMessage)
{
    // Just past the limit of one second, by 10 milliseconds.
    const std::string newer = Day(Built + 1.01 * Second);
    const std::string offer = "A Kelvara v2.0 update is available - would you like to see What's New?";
    struct Case {
        const char* name;
        std::string versions;
        std::string shown;
    };
    // Day 99999 on lines of other names would be newer than the build, so an offer there would
    // show that the wrong line was used. The date of 1048568 nines is beyond a double, and the
    // message quotes its first 80 characters followed by three dots.
    const std::vector<Case> cases = {
        {"empty date", "Kelvara,,\r\n", Latest},
        {"hyphenated date", "Kelvara,2026-12-17,,2.0\n", "Kelvara date information found in invalid format 2026-12-17"},
        {"exactly the build time", "Kelvara," + Day(Built) + ",,2.0\n", Latest},
        {"one second later", "Kelvara," + Day(Built + Second) + ",,2.0\n", Latest},
        {"a little more than a second later", "Kelvara," + newer + ",,2.0\n", offer},
        {"a day earlier", "Kelvara," + Day(Built - 1) + ",,2.0\n", Latest},
        {"upper-case name", "Other,99999,,9\nKELVARA," + newer + ",,2.0\n", offer},
        {"malformed earlier lines", "junk\n,,,\nKelvara\nKelvara;1\nKelvara 2,99999\nKelvara," + newer +
                                        ",,2.0\nKelvara,1,,1.0\n", offer},
        {"no version", "Kelvara," + newer, "A Kelvara vUnknown update is available - would you like to see What's New?"},
        {"no line for the program", "Other,99999,,9\n", NotFound},
        {"empty answer", "", NotFound},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR,\xff\xfe\0Kelvara,1", 30), NotFound},
        {"a megabyte without a line break", std::string(1024 * 1024, 'K'), NotFound},
        {"a megabyte-long date", "Kelvara," + std::string(1024 * 1024 - 8, '9'),
         "Kelvara date information found in invalid format " + std::string(80, '9') + "..."},
        {"exponent beyond a double", "Kelvara,1e400,,2.0\n", "Kelvara date information found in invalid format 1e400"},
        {"not a number", "Kelvara,nan,,2.0\n", "Kelvara date information found in invalid format nan"},
        {"infinity", "Kelvara,-inf,,2.0\n", "Kelvara date information found in invalid format -inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list collects over the whole test, so it is emptied for each answer.
        dialogs_.shown.clear();
        LocalHttpServer server([&](const HttpRequest&) { return HttpResponse(200, "OK", QByteArray::fromStdString(c.versions)); });
        Serve(server);
        TupdateForm& form = Check();
        EXPECT_THAT(dialogs_.shown, ElementsAre(c.shown));
        // When no line is found the status bar keeps its waiting text; after the other answers it
        // is empty.
        EXPECT_EQ(form.StatusText(), c.shown == NotFound ? Checking : "");
        EXPECT_TRUE(form.isVisible());  // the user closes it
        // The dialog stays open after a check, and the next Open would overwrite the pointer and
        // leave this one behind.
        delete form_.data();
    }
}

// Three failures must look alike to the user: nobody listening, an answer that is too large and an
// HTTP error. None of them may open a message box.
TEST_F(UpdateFormTest, NoAnswerOnlyTellsTheStatusBar)
{
    quint16 closedPort;
    {
        // The server takes a free port and gives it up at the end of the block, so connections to
        // that port are refused.
        LocalHttpServer gone([](const HttpRequest&) { return QByteArray(); });
        closedPort = gone.port();
    }
    // The first line alone would give an offer. With five megabytes after it the whole answer
    // counts as failed, while the one-megabyte answers in the test above are still read.
    LocalHttpServer large([](const HttpRequest&) {
        return HttpResponse(200, "OK", "Kelvara,99999,,9\n" + QByteArray(5 * 1024 * 1024, '\n'));
    });
    // The body again holds a newer release, so this shows that the status code is checked before
    // the text is used.
    LocalHttpServer missing([](const HttpRequest&) { return HttpResponse(404, "Not Found", "Kelvara,99999,,9\n"); });
    for (const std::string& site : {"http://127.0.0.1:" + std::to_string(closedPort), large.url(), missing.url()}) {
        SCOPED_TRACE(site);
        TWebSites sites;
        sites.QuorvaneHomePage = site;
        SetWebSites(sites);
        TupdateForm& form = Check();
        EXPECT_EQ(form.StatusText(), "Error connecting to web site");
        EXPECT_TRUE(dialogs_.shown.empty());
        EXPECT_TRUE(form.isVisible());
        delete form_.data();
    }
    // The client must drop the connection of the oversized answer, even though its dialog is
    // already deleted.
    EXPECT_TRUE(test::WaitFor([&] { return large.openConnections() == 0; }));
}

// The server never answers, so the request is certainly still running when the second click closes
// the dialog.
TEST_F(UpdateFormTest, ClosingWhileTheRequestRunsEndsItWithoutAMessage)
{
    LocalHttpServer server([](const HttpRequest&) { return QByteArray(); });
    Serve(server);
    TupdateForm& form = Open();
    form.okButton->click();
    ASSERT_TRUE(test::WaitFor([&] { return server.requests().size() == 1; }));
    form.okButton->click();  // now Close
    EXPECT_TRUE(test::WaitFor([&] { return form_.isNull(); }));
    // Freeing the dialog must also end its connection, not just forget it.
    EXPECT_TRUE(test::WaitFor([&] { return server.openConnections() == 0; }));
    // Keeps the event loop running for a while, so that a late message or a second request would
    // show up below.
    test::WaitFor([] { return false; }, 100);
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UpdateFormTest, YesOpensTheReleasePageWithTheTrackingQuery)
{
    // A stand-in xdg-open alone on PATH records the address it is given.
    const fs::path record = root() / "opened";
    // printf writes the address without a line break, so the record can be compared as it is.
    root().writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.string() + "'\n");
    fs::permissions(root() / "bin/xdg-open", fs::perms::owner_all);
    env().set("PATH", (root() / "bin").string() + ":/usr/bin:/bin");
    dialogs_.answer = mrYes;
    const std::string tracking = "src=UN&application=Kelvara&ver=1.0&source=updater";
    // Serve changes only the home page of a default TWebSites, so the download page in use is this
    // default one.
    const std::string download = TWebSites().DownloadPage;
    const std::string newer = Day(Built + 1);
    struct Case {
        std::string url, opened;
    };
    // Only http and https addresses, in either letter case, are opened as given; an empty field, a
    // file address or a plain path leads to the download page instead. The tracking query is
    // joined with a question mark, or with an ampersand when the address already has a query, as
    // in "?a=1".
    for (const Case& c : std::vector<Case>{{"https://example.com/notes.html", "https://example.com/notes.html?" + tracking},
                                           {"HTTP://example.com/n?a=1", "HTTP://example.com/n?a=1&" + tracking},
                                           {"", download + "?" + tracking},
                                           {"file:///etc/passwd", download + "?" + tracking},
                                           {"/home/user/run.desktop", download + "?" + tracking}}) {
        SCOPED_TRACE(c.url);
        // Without this a case that opens nothing would read the address left by the case before
        // it.
        fs::remove(record);
        LocalHttpServer server([&](const HttpRequest&) {
            return HttpResponse(200, "OK", QByteArray::fromStdString("Kelvara," + newer + "," + c.url + ",2.0\n"));
        });
        Serve(server);
        Check();
        EXPECT_EQ(test::ReadFile(record), c.opened);
        delete form_.data();
    }
}

TEST_F(UpdateFormTest, TheIdentitysProxyGetsItsCredentialsAndThePasswordStaysOutOfTheLog)
{
    const std::string password = "pr0xy-Pa55word";
    // Basic authentication sends the user and the password, joined by a colon, in Base64.
    const std::string expected = "Basic " + QByteArray::fromStdString("proxy user:" + password).toBase64().toStdString();
    // Plays the proxy and answers for the maker's site itself. Until the right credentials come it
    // replies 407 and names the scheme it wants.
    LocalHttpServer proxy([&](const HttpRequest& request) {
        if (request.header("proxy-authorization") != expected)
            return HttpResponse(407, "Proxy Authentication Required", "", {"Proxy-Authenticate: Basic realm=\"p\""});
        return HttpResponse(200, "OK", "Kelvara,,\n");
    });
    TWebSites sites;
    // Names under .invalid never resolve, so an answer can only have come through the proxy.
    sites.QuorvaneHomePage = "http://www.example.invalid";
    SetWebSites(sites);
    TRegistration& reg = theRegistration();
    reg.InternetProxy = "127.0.0.1:" + std::to_string(proxy.port());
    reg.InternetProxyUser = "proxy user";
    reg.InternetProxyPassword = password;
    // Saving puts the proxy settings into the stored profile, which makes the search of the user's
    // folders below cover it as well.
    reg.StdSaveRegistry();

    Check();
    EXPECT_THAT(dialogs_.shown, ElementsAre(Latest));
    ASSERT_FALSE(proxy.requests().empty());
    // The last request is the one that was let through, as earlier ones may have been refused with
    // 407. A proxy gets the full address as the target, not just the path.
    EXPECT_THAT(proxy.requests().back().target, HasSubstr("http://www.example.invalid/versions.txt?name="));
    delete form_.data();

    // A refused password must end as an ordinary connection error, without a message box or
    // endless retries.
    reg.InternetProxyPassword = "wrong";
    EXPECT_EQ(Check().StatusText(), "Error connecting to web site");
    delete form_.data();

    // Nowhere in the user's folders in clear: not in the logs, not in the stored profile.
    for (const auto& entry : fs::recursive_directory_iterator(root().path())) {
        if (!entry.is_regular_file()) continue;
        const std::string content = test::ReadFile(entry.path());
        EXPECT_EQ(content.find(password), std::string::npos) << entry.path();
    }
    // Shows that the failed check really wrote to the log, so the search above did not pass merely
    // because nothing was logged.
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("Update check failed"));
}

TEST_F(UpdateFormTest, DontAskStoresTheDateAndTheCheckIsDueAgainOnThatDay)
{
    const TDateTime today = EncodeDate(2015, 10, 21);
    TupdateForm& form = Open();
    form.dontAsk->setChecked(true);
    // Three days after the clock's today, which the stored value must show as today + 3, since
    // dates count in days.
    form.nextDate->setDate(QDate(2015, 10, 24));
    form.okButton->click();
    EXPECT_TRUE(test::WaitFor([&] { return form_.isNull(); }));
    EXPECT_EQ(theRegistration().DateForUpdateCheck, today + 3);
    EXPECT_TRUE(dialogs_.shown.empty());

    // Stored: a fresh identity reads the date back. The check is due only in a program started
    // without parameters.
    platform::SetParamList({});
    // Replaces the identity with one of the same names, so the date can only come from what was
    // stored. The reference is fetched after this, because it must name the new object.
    setTheRegistration(TRegistration::create("Kelvara", "quorvane", "", {}, "", "", "kelvapp.chm"));
    TRegistration& reg = theRegistration();
    EXPECT_EQ(reg.DateForUpdateCheck, today + 3);
    // The due date is the midnight that begins 24 October: at 0.99 of the day before the check is
    // not due, and at 0.01 of the day itself it is.
    clock().clock().set(today + 2 + 0.99);
    EXPECT_FALSE(reg.updateRequired());
    clock().clock().set(today + 3 + 0.01);
    EXPECT_TRUE(reg.updateRequired());
    EXPECT_FALSE(reg.updateRequired());  // moved on a week
    // The call that returned true moved the date by seven days, from today + 3 to today + 10, so
    // asking has a side effect and a second call answers no.
    EXPECT_EQ(reg.DateForUpdateCheck, today + 10);
    // The parameter list is shared by the whole process, so later tests need it put back.
    platform::ResetParamList();
}

// A hidden dialog has no status bar that the user could read and no button to close it with, so
// the error must close and free it.
TEST_F(UpdateFormTest, AnErrorAfterTheDialogWasHiddenClosesIt)
{
    quint16 closedPort;
    {
        LocalHttpServer gone([](const HttpRequest&) { return QByteArray(); });
        closedPort = gone.port();
    }
    TWebSites sites;
    sites.QuorvaneHomePage = "http://127.0.0.1:" + std::to_string(closedPort);
    SetWebSites(sites);
    TupdateForm& form = Open();
    form.okButton->click();
    // Hidden before the event loop runs again, so the failure is handled while the dialog is out
    // of sight.
    form.hide();
    EXPECT_TRUE(test::WaitFor([&] { return form_.isNull(); }));
    EXPECT_TRUE(dialogs_.shown.empty());
}

// The update dialogs on the screen.
int OpenUpdateDialogs()
{
    int count = 0;
    // Other top-level widgets fail the cast and count as 0; a visible update dialog adds 1.
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<TupdateForm*>(widget) && widget->isVisible();
    return count;
}

// The main window's update check, unless a program installs another, is this dialog.
TEST_F(UpdateFormTest, TheMainWindowsUpdateCheckOpensTheDialog)
{
    TUpdateCheck::current().StartUpdateCheck();
    EXPECT_EQ(OpenUpdateDialogs(), 1);
    // This dialog was not opened through the fixture, so form_ does not hold it and TearDown would
    // not delete it. It has to be closed here, or it would stay open into later tests.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<TupdateForm*>(widget)) widget->close();
    // Closing may finish in the event loop, so the count is awaited.
    EXPECT_TRUE(test::WaitFor([] { return OpenUpdateDialogs() == 0; }));
}

}  // namespace
}  // namespace kelvara
