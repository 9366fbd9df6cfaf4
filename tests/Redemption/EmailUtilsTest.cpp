/*
 * Follows a support or settings e-mail from its wording to the mail composer and the saved draft.
 * Most tests call SendOutlookEmail with a callback that supplies one lasting document and one
 * temporary file, then look at the fake composer's arguments, the parsed draft, the dialogs, the
 * log and what became of the two files. The fixture prepares the automation library's loader, the
 * e-mail writer's path and both files before each test. Failures split in two: a composer that
 * does not open only gives a warning, while an e-mail that cannot be made raises an exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "OutlookAutomation/MailDraft.h"
#include "Redemption/EmailUtils.h"
#include "Redemption/RedemptionLoader.h"
#include "Redemption/TemporaryAttachments.h"
#include "olk/HResult.h"
#include "platform/Exception.h"
#include "platform/OleException.h"
#include "support/LoggingFixture.h"
#include "support/MailFixtures.h"
#include "support/RecordingDialogs.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;

// The body up to the point where a component line or the closing note follows, so the expected
// texts can be put together by appending to it.
constexpr const char* kSupportBody =
    "Please take a moment to describe what you're trying to do with Kelvara.\r\nWe'll get back to you "
    "promptly:\r\n"
    "\r\n\r\n--\r\nKelvara version 3.7.0.0\r\n";

TEST(SupportEmailTextTest, SubjectAndBodyForSupportAndSettingsWithAndWithoutComponent)
{
    struct Case {
        bool toSupport;
        const char* extraName;
        const char* extraVersion;
        std::string subject;
        std::string body;
    };
    // The note comes last in each body and has no line end after it.
    const std::string note = "Note: Your Kelvara settings have been attached, but may not be visible";
    // The flag changes the subject and the opening paragraph, not what follows the version line.
    // With "Mail add-in" and "2.1" the line "Mail add-in version 2.1" goes between the program's
    // version and the note.
    const Case cases[] = {
        {true, "", "", "Kelvara application support request", kSupportBody + note},
        {true, "Mail add-in", "2.1", "Kelvara application support request",
         kSupportBody + std::string("Mail add-in version 2.1\r\n") + note},
        // A version without a component name is not shown.
        {true, "", "2.1", "Kelvara application support request", kSupportBody + note},
        {false, "", "", "Kelvara settings file", "\r\n\r\n--\r\nKelvara version 3.7.0.0\r\n" + note},
        {false, "Mail add-in", "2.1", "Kelvara settings file",
         "\r\n\r\n--\r\nKelvara version 3.7.0.0\r\nMail add-in version 2.1\r\n" + note},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SupportEmailSubject("Kelvara", c.toSupport), c.subject);
        EXPECT_EQ(SupportEmailBody("Kelvara", "3.7.0.0", c.extraName, c.extraVersion, c.toSupport), c.body)
            << c.toSupport << " " << c.extraName;
    }
}

// SendOutlookEmail uses the unit-wide loader, so that loader is made and dropped around each test,
// and no location or loaded library is carried over to the next.
class SendOutlookEmailTest : public test::LoggingTestBase {
protected:
    void SetUp() override
    {
        // The base class comes first here and last in TearDown. theRedemptionLoader() is used only
        // after the unit is initialized, and the location is set before anything asks for an
        // object.
        LoggingTestBase::SetUp();
        InitializeRedemptionLoaderUnit();
        theRedemptionLoader()->SetDllLocation64Bit(KELVARA_REDEMPTION_LIBRARY);
        outlook::SetEmlWriterPath(KELVARA_EML_WRITER);
        document = root().writeFile("home/Documents/team.kvr", "<settings>team</settings>");
        temporary = root().writeFile(std::string("home/.local/share/") + kAwkwardName,
                                     "<settings>unsaved</settings>");
    }
    void TearDown() override
    {
        FinalizeRedemptionLoaderUnit();
        LoggingTestBase::TearDown();
    }

    TGetAttachmentsEvent Attachments(std::string extraName = {}, std::string extraVersion = {})
    {
        // The two names are copied into the callback, but the paths are read through this at the
        // moment of the call. A test may therefore replace document or temporary first, and the
        // callback must not outlive the fixture. The flag says whether a file is temporary: true
        // lets it be moved away, false leaves it in place.
        return [=, this](TAttachmentFiles& attachments, std::string& name, std::string& version) {
            attachments.push_back({document.string(), false});
            attachments.push_back({temporary.string(), true});
            name = extraName;
            version = extraVersion;
        };
    }

    // The one draft in the drafts folder.
    fs::path Draft()
    {
        std::vector<fs::path> drafts;
        for (const auto& entry : fs::directory_iterator(outlook::DraftsFolder()))
            drafts.push_back(entry.path());
        // EXPECT rather than ASSERT, since ASSERT cannot return from a function that yields a
        // value; with no draft the caller gets an empty path.
        EXPECT_EQ(drafts.size(), 1u);
        return drafts.empty() ? fs::path() : drafts.front();
    }

    // A name that a shell would split, unquote or run.
    static constexpr const char* kAwkwardName = "send to \"settings\" $(touch pwned).kvr";
    // Both files exist when a test begins. A successful send moves the temporary one, so a test
    // that sends repeatedly has to write it again.
    fs::path document, temporary;
};

TEST_F(SendOutlookEmailTest, ASupportRequestReachesTheMailComposerAndTheDrafts)
{
    test::FakeMailComposer composer(root());
    SendOutlookEmail("support@quorvane.com", "Kelvara", "3.7.0.0", true, Attachments());

    // The temporary file moved into the attachments folder; the user's document stayed.
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(document));
    const auto args = composer.arguments();
    // One argument for --utf8, two each for subject, body and the two attachments, and one for the
    // recipient: 1 + 2 + 2 + 4 + 1 = 10. The second attachment's path is therefore at index 8; the
    // count is asserted first because that index is read next.
    ASSERT_EQ(args.size(), 10u);
    const std::string kept = args[8];
    EXPECT_EQ(fs::path(kept).filename(), kAwkwardName);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(kept.rfind(TemporaryAttachmentsFolder(), 0), 0u) << kept;
    EXPECT_EQ(test::ReadFile(kept), "<settings>unsaved</settings>");
    const std::string body =
        std::string(kSupportBody) + "Note: Your Kelvara settings have been attached, but may not be visible";
    std::string lfBody = body;
    // Erasing one character at the match drops the CR and keeps the LF, so "\r\n\r\n" becomes
    // "\n\r\n" and then "\n\n"; the loop ends when no pair is left.
    for (std::size_t p; (p = lfBody.find("\r\n")) != std::string::npos;) lfBody.erase(p, 1);
    const std::vector<std::string> expected{"--utf8",
                                            "--subject",
                                            "Kelvara application support request",
                                            "--body",
                                            lfBody,
                                            "--attach",
                                            document.string(),
                                            "--attach",
                                            kept,
                                            "support@quorvane.com"};
    EXPECT_EQ(args, expected);
    EXPECT_FALSE(fs::exists(root() / "home" / ".local" / "share" / "pwned"));

    // The draft is saved even though the composer took the e-mail, and it has to agree with what
    // the composer was given.
    const auto eml = test::ParseEml(Draft());
    ASSERT_TRUE(eml.parsed);
    EXPECT_EQ(eml.to, std::vector<std::string>{"support@quorvane.com"});
    EXPECT_EQ(eml.subject, "Kelvara application support request");
    EXPECT_EQ(eml.body, lfBody);
    ASSERT_EQ(eml.attachments.size(), 2u);
    EXPECT_EQ(eml.attachments[0].name, "team.kvr");
    EXPECT_EQ(eml.attachments[0].bytes, "<settings>team</settings>");
    EXPECT_EQ(eml.attachments[1].name, kAwkwardName);
    EXPECT_EQ(eml.attachments[1].bytes, "<settings>unsaved</settings>");
}

TEST_F(SendOutlookEmailTest, SendingTheSettingsLeavesTheRecipientEmptyAndNamesTheComponent)
{
    test::FakeMailComposer composer(root());
    SendOutlookEmail("support@quorvane.com", "Kelvara", "3.7.0.0", false, Attachments("Mail add-in", "2.1"));

    const auto args = composer.arguments();
    // One fewer than for a support request: the address passed to SendOutlookEmail is not handed
    // on when the flag is false.
    ASSERT_EQ(args.size(), 9u);
    EXPECT_EQ(args[2], "Kelvara settings file");
    EXPECT_EQ(args[4],
              "\n\n--\nKelvara version 3.7.0.0\nMail add-in version 2.1\n"
              "Note: Your Kelvara settings have been attached, but may not be visible");
    EXPECT_EQ(args.back().rfind(TemporaryAttachmentsFolder(), 0), 0u);  // no address after the attachments
    const auto eml = test::ParseEml(Draft());
    ASSERT_TRUE(eml.parsed);
    EXPECT_TRUE(eml.to.empty());
    EXPECT_EQ(eml.subject, "Kelvara settings file");
}

// No mail window comes up: the user is told so, with the draft that can be sent by hand; the
// e-mail's preparation itself went well, so nothing is raised.
TEST_F(SendOutlookEmailTest, AMailComposerThatFailsOrIsMissingIsToldWithTheDraft)
{
    const struct {
        const char* name;
        bool installed;
        const char* reason;
    } cases[] = {
        {"failing", true, "the desktop's opener failed"},
        {"missing", false, "no program is set to open it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves a draft of its own, and Draft() expects exactly one, so the one from the
        // case before has to go.
        fs::remove_all(outlook::DraftsFolder());
        test::InstalledRecordingDialogs dialogs;
        // Optional, so that the fake exists only in the case that has a composer installed.
        std::optional<test::FakeMailComposer> composer;
        // Copied into a string because the pointer from getenv may no longer hold once the
        // environment changes.
        const std::string path = std::getenv("PATH");
        if (c.installed)
            composer.emplace(root(), 4);
        else
            env().set("PATH", root().path().string());  // no xdg-email anywhere
        EXPECT_NO_THROW(SendOutlookEmail("support@quorvane.com", "Kelvara", "3.7.0.0", true, Attachments()));
        env().set("PATH", path);  // the e-mail reader is a program too
        if (composer) {
            EXPECT_TRUE(composer->called());
        }
        const fs::path draft = Draft();
        EXPECT_TRUE(test::ParseEml(draft).parsed);
        // The recorder is new in each case, so exactly one message is expected, not a running
        // total.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].type, mtWarning);
        EXPECT_EQ(dialogs.shown[0].text, std::string("The mail program could not be opened (") + c.reason +
                                             ").\nThe e-mail was saved as\n" + draft.string() +
                                             "\nso that it can be sent from there by hand.");
        EXPECT_FALSE(loggedMessages("The e-mail could not be displayed").empty());
        // The send succeeded apart from the window and moved the temporary file, so the next case
        // needs a new one under the same name.
        temporary = root().writeFile(std::string("home/.local/share/") + kAwkwardName, "<settings>unsaved</settings>");
    }
}

// What keeps the e-mail from being made reaches the user in words, the file and the reason, not as
// the bare code of the call that failed; the call and its code go to the log. Nothing reaches the
// mail program.
TEST_F(SendOutlookEmailTest, AFailureIsToldInWords)
{
    // The folder's name ends with a slash, so one parent_path() only strips that slash and a
    // second one gives the data folder above it.
    const std::string drafts = outlook::DraftsFolder();
    const std::string writer = (root() / "nowhere" / "EmlWriter.so").string();
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* call;     // logged with its code
        std::string message;  // what the user reads, from its start
    } cases[] = {
        {"a file named Drafts in the data folder",
         [&] {
             // The data folder has to exist before a plain file can be put where the drafts folder
             // belongs.
             fs::create_directories(fs::path(drafts).parent_path().parent_path());
             std::ofstream(fs::path(drafts).parent_path()) << "not a folder";
         },
         "MailItem.Save",
         "Cannot create the drafts folder \"" + drafts + "\": a file of that name is in its place"},
        {"no e-mail writer", [&] { outlook::SetEmlWriterPath(writer); }, "MailItem.Save",
         "Could not load \"" + writer + "\": "},
        {"the document's file deleted", [&] { fs::remove(document); }, "MailItem.Attachments.Add",
         "Cannot open file \"" + document.string() + "\". No such file or directory"},
    };
    // One composer serves all the cases, so the check after each also covers the ones before it.
    test::FakeMailComposer composer(root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        try {
            SendOutlookEmail("support@quorvane.com", "Kelvara", "3.7.0.0", true, Attachments());
            // Only recorded, not fatal, so that the clean-up at the end of the loop body still
            // runs before the next case.
            ADD_FAILURE() << "no error";
        } catch (const EOleSysError& e) {
            const std::string text = e.what();
            // Only the start is compared, because the text may go on with the system's own reason,
            // as it does after "Could not load".
            EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
            EXPECT_EQ(text.find("0x"), std::string::npos) << text;
            EXPECT_EQ(e.ErrorCode(), olk::E_FAIL);
            // The prefix narrows the log to the failing call; Contains then wants one entry equal
            // to the whole line, with the same text the user reads.
            EXPECT_THAT(loggedMessages(std::string(c.call) + " failed: 0x80004005: "),
                        Contains(std::string(c.call) + " failed: 0x80004005: " + text));
        }
        EXPECT_FALSE(composer.called());
        // Back as it was for the next case.
        fs::remove(fs::path(drafts).parent_path());
        outlook::SetEmlWriterPath(KELVARA_EML_WRITER);
        // The last case deletes the document, and a send may move the temporary file, so both are
        // written anew whatever the case did.
        document = root().writeFile("home/Documents/team.kvr", "<settings>team</settings>");
        temporary =
            root().writeFile(std::string("home/.local/share/") + kAwkwardName, "<settings>unsaved</settings>");
    }
}

TEST_F(SendOutlookEmailTest, AMissingAutomationLibraryReachesTheCaller)
{
    test::FakeMailComposer composer(root());
    // SetUp has already given the loader a good location. Starting the unit again gives a loader
    // that has created nothing yet, and leaves it initialized for TearDown to finalize.
    FinalizeRedemptionLoaderUnit();
    InitializeRedemptionLoaderUnit();
    theRedemptionLoader()->SetDllLocation64Bit((root() / "nowhere" / "Redemption64.so").string());
    try {
        SendOutlookEmail("support@quorvane.com", "Kelvara", "3.7.0.0", true, Attachments());
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Could not load \"", 0), 0u) << e.what();
    }
    EXPECT_FALSE(composer.called());
    EXPECT_TRUE(fs::exists(temporary));  // nothing was attached, so nothing was moved
}

TEST_F(SendOutlookEmailTest, TemporaryAttachmentsLastUntilAStartADayLater)
{
    test::FakeMailComposer composer(root());
    SendOutlookEmail("support@quorvane.com", "Kelvara", "3.7.0.0", true, Attachments());
    // Index 8 is the second attachment's path, as in the support request above with its ten
    // arguments.
    const fs::path kept = composer.arguments()[8];

    InitializeEmailUtilsUnit();  // the next start, soon after
    EXPECT_TRUE(fs::exists(kept));

    // 25 hours is just past a day. Only the time of the folder holding the file is set back, so it
    // is the folder's age, not the file's, that lets the clean-up remove it.
    fs::last_write_time(kept.parent_path(), fs::file_time_type::clock::now() - std::chrono::hours(25));
    InitializeEmailUtilsUnit();  // a start a day later
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(document));
}

}  // namespace
}  // namespace kelvara
