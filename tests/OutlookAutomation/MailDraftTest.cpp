/*
 * Checks that a mail draft survives being saved as an .eml file and being handed to the desktop's
 * mail composer. The saving tests pass a draft to SaveDraft, which needs a separately loaded
 * writer library, then parse the file and compare headers, body and attachments. The failing saves
 * expect an exception that names the culprit and a drafts folder without leftovers. The composer
 * tests read back the arguments a fake composer received, and one test calls the library's
 * exported function directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "OutlookAutomation/EmlWriter.h"
#include "OutlookAutomation/MailDraft.h"
#include "platform/DynamicLibrary.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/ModulePath.h"
#include "support/MailFixtures.h"

namespace kelvara::outlook {
namespace {

namespace fs = std::filesystem;
using test::FakeMailComposer;
using test::ParseEml;

// The writer path is set outside the fixture and outlives a test, so the constructor sets it again
// for each one. Without that, the test that points it elsewhere would spoil the tests after it.
class MailDraftTest : public test::TempEnvironmentTest {
protected:
    MailDraftTest() { SetEmlWriterPath(KELVARA_EML_WRITER); }

    // A name that a shell would split, unquote or run.
    static constexpr const char* kAwkwardName = "my \"settings\" 'file' $(touch pwned) `id`; x.kvr";

    TMailDraft SupportDraft()
    {
        TMailDraft draft;
        draft.Subject = "Kelvara application support request";
        draft.Body = "Please describe it.\r\nSecond line\r\n\r\n--\r\nKelvara version 3.7.0.0\r\n";
        draft.Recipients = {"support@example.com"};
        // The second file's content starts with a zero byte, so its length of 10 is given
        // explicitly: 3 control bytes, the 6 letters of "binary" and 0xff. Built from the bare
        // literal, the string would end at the first byte and be empty.
        draft.Attachments = {
            root().writeFile("docs/plain.kvr", "<settings/>").string(),
            root()
                .writeFile(std::string("docs/") + kAwkwardName, std::string("\0\1\2binary\xff", 10))
                .string()};
        return draft;
    }
};

TEST_F(MailDraftTest, SavedDraftReadsBackWithHeadersBodyAndEveryAttachment)
{
    const std::string path = SaveDraft(SupportDraft(), DraftsFolder());

    // DraftsFolder() ends with a slash and parent_path() does not, hence the one added here.
    EXPECT_EQ(fs::path(path).parent_path().string() + "/", DraftsFolder());
    EXPECT_EQ(fs::path(path).extension(), ".eml");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the owner may read or write the draft; the mask drops the file type bits that st_mode
    // also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const auto eml = ParseEml(path);
    ASSERT_TRUE(eml.parsed);
    EXPECT_EQ(eml.to, std::vector<std::string>{"support@example.com"});
    EXPECT_EQ(eml.subject, "Kelvara application support request");
    EXPECT_EQ(eml.unsent, "1");
    EXPECT_TRUE(eml.hasDate);
    // The draft was given CRLF line ends; the parsed body is compared with plain LF.
    EXPECT_EQ(eml.body, "Please describe it.\nSecond line\n\n--\nKelvara version 3.7.0.0\n");
    ASSERT_EQ(eml.attachments.size(), 2u);
    EXPECT_EQ(eml.attachments[0].name, "plain.kvr");
    EXPECT_EQ(eml.attachments[0].bytes, "<settings/>");
    EXPECT_EQ(eml.attachments[1].name, kAwkwardName);
    EXPECT_EQ(eml.attachments[1].bytes, std::string("\0\1\2binary\xff", 10));
}

TEST_F(MailDraftTest, DraftsWithoutRecipientOrAttachmentsAndWithOtherScriptsReadBack)
{
    TMailDraft draft;
    draft.Subject = "Kelvara settings file — Zürich";
    draft.Body = "\r\n\r\n--\r\nKelvara version 3.7.0.0\r\nNote: Größe\r\n";
    const auto eml = ParseEml(SaveDraft(draft, DraftsFolder()));
    ASSERT_TRUE(eml.parsed);
    EXPECT_TRUE(eml.to.empty());
    EXPECT_EQ(eml.subject, draft.Subject);
    // The two blank lines at the start have to survive, though nothing precedes them in the body.
    EXPECT_EQ(eml.body, "\n\n--\nKelvara version 3.7.0.0\nNote: Größe\n");
    EXPECT_TRUE(eml.attachments.empty());
}

TEST_F(MailDraftTest, EachSaveIsANewFile)
{
    const TMailDraft draft = SupportDraft();
    EXPECT_NE(SaveDraft(draft, DraftsFolder()), SaveDraft(draft, DraftsFolder()));
}

TEST_F(MailDraftTest, AnAttachmentThatCannotBeReadIsNamedAndNoDraftIsLeft)
{
    TMailDraft draft = SupportDraft();
    // The missing file comes after two readable ones, so the failure has to leave nothing behind
    // even when earlier attachments were fine.
    draft.Attachments.push_back((root() / "docs/missing.kvr").string());
    try {
        SaveDraft(draft, DraftsFolder());
        FAIL() << "no error";
    } catch (const platform::EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.kvr"), std::string::npos) << e.what();
    }
    // The folder may be absent or empty. exists() is asked first because is_empty() throws for a
    // path that is not there.
    EXPECT_FALSE(fs::exists(DraftsFolder()) && !fs::is_empty(DraftsFolder()));
}

TEST_F(MailDraftTest, WithoutTheWriterLibraryTheErrorNamesItAndNoDraftIsLeft)
{
    // A path set, and none: then the library is looked for beside the running program (this test,
    // which has none beside it).
    const std::string missing = (root() / "nowhere" / "EmlWriter.so").string();
    const std::string besideProgram = (fs::path(platform::ProgramPath()).parent_path() / "EmlWriter.so").string();
    for (const auto& [setPath, expected] : {std::pair{missing, missing}, std::pair{std::string(), besideProgram}}) {
        SetEmlWriterPath(setPath);
        try {
            SaveDraft(SupportDraft(), DraftsFolder());
            // ADD_FAILURE lets the loop go on to the second path, where FAIL would leave the test.
            ADD_FAILURE() << "no error for " << expected;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find('"' + expected + '"'), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(fs::exists(DraftsFolder()) && !fs::is_empty(DraftsFolder()));
}

TEST_F(MailDraftTest, TheWritersExportAnswersWhetherTheMessageWasTakenAndThrowsNothing)
{
    std::string error;
    const auto library = platform::DynamicLibrary::Load(KELVARA_EML_WRITER, error);
    ASSERT_TRUE(library) << error;
    // The pointer leads into the library's code, so the library object stays in scope for as long
    // as it is called.
    auto* write = library->Export<TWriteEmlFunction>(kWriteEmlExport);
    ASSERT_TRUE(write);
    const TEmlDraft draft{"Subject", "Body\n", nullptr, 0, nullptr, 0};
    std::string taken;
    // A lambda without captures converts to a plain function pointer, so the string to fill
    // travels through the context argument.
    auto take = [](void* context, const char* bytes, std::size_t size) noexcept {
        static_cast<std::string*>(context)->assign(bytes, size);
        return true;
    };
    auto refuse = [](void*, const char*, std::size_t) noexcept { return false; };
    EXPECT_TRUE(write(&draft, take, &taken));
    EXPECT_NE(taken.find("Subject: Subject"), std::string::npos) << taken;
    // A callback that answers false makes the export answer false; its null context is harmless
    // because refuse does not read it.
    EXPECT_FALSE(write(&draft, refuse, nullptr));
}

TEST_F(MailDraftTest, ComposerGetsSubjectBodyAttachmentsAndRecipientEachAsOneArgument)
{
    FakeMailComposer composer(root());
    const TMailDraft draft = SupportDraft();
    // As with ShellExecute, a result above 32 means success and one of 32 or less is an error.
    EXPECT_GT(OpenInMailComposer(draft), 32);

    ASSERT_TRUE(composer.called());
    const std::vector<std::string> expected{
        "--utf8",
        "--subject",
        "Kelvara application support request",
        "--body",
        "Please describe it.\nSecond line\n\n--\nKelvara version 3.7.0.0\n",
        "--attach",
        draft.Attachments[0],
        "--attach",
        draft.Attachments[1],
        "support@example.com"};
    EXPECT_EQ(composer.arguments(), expected);
    // Had a shell expanded the awkward name, its touch command would have made this file, either
    // beside the attachments or in the working directory.
    EXPECT_FALSE(fs::exists(root() / "docs" / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(MailDraftTest, ComposerFailuresAreReportedAsTheShellsCodes)
{
    {
        FakeMailComposer composer(root(), 3);
        EXPECT_LE(OpenInMailComposer(SupportDraft()), 32);
    }
    // With PATH naming a folder that does not exist, no composer can be found at all, unlike the
    // first case, where one is found and fails.
    root().environment().set("PATH", (root() / "nowhere").string());
    EXPECT_LE(OpenInMailComposer(SupportDraft()), 32);
}

}  // namespace
}  // namespace kelvara::outlook
