/*
 * Builds an e-mail message from a draft, stores it as a file, or starts the desktop's composer
 * with the draft's values. SaveDraft goes through DraftToEml, which obtains the writer function
 * from LoadEmlWriter and lets it deliver the message through AppendTo; OpenInMailComposer does
 * without the writer and passes attachments by path. The loaded library, its function and its path
 * are one shared state behind a mutex, which SetEmlWriterPath resets.
 */
#include "OutlookAutomation/MailDraft.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>

#include "CommonUtils/persistence/DataFileLocator.h"
#include "OutlookAutomation/EmlWriter.h"
#include "platform/AtomicFile.h"
#include "platform/DynamicLibrary.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/Format.h"
#include "platform/ModulePath.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/ShellExecute.h"
#include "platform/TempFolder.h"

namespace kelvara::outlook {

namespace {

// The e-mail writer, loaded with the first draft from beside the running module (the program or
// the add-in library) unless placed elsewhere.
struct TEmlWriter {
    // Held while the three fields below are read or changed.
    std::mutex mutex;
    std::string path;
    std::unique_ptr<platform::DynamicLibrary> library;
    TWriteEmlFunction* write = nullptr;
};

TEmlWriter& TheEmlWriter()
{
    static TEmlWriter writer;
    return writer;
}

TWriteEmlFunction* LoadEmlWriter()
{
    TEmlWriter& writer = TheEmlWriter();
    std::lock_guard lock(writer.mutex);
    if (writer.write) return writer.write;
    const std::string path =
        writer.path.empty() ? ExtractFilePath(platform::CurrentModulePath()) + kEmlWriterFileName : writer.path;
    std::string error;
    auto library = platform::DynamicLibrary::Load(path, error);
    if (!library) throw Exception(Format(R"(Could not load "%s": %s)", {path, error}));
    writer.write = library->Export<TWriteEmlFunction>(kWriteEmlExport);
    if (!writer.write) throw Exception(Format(R"("%s" does not export '%s')", {path, kWriteEmlExport}));
    // Stored only once the export is found. A failed load or a missing export leaves write null,
    // so the next draft tries again.
    writer.library = std::move(library);
    return writer.write;
}

// One line ending throughout; the writer puts the message's own line endings.
std::string WithLineFeeds(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only before an LF: "a\r\nb" becomes "a\nb", while a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result += text[i];
    }
    return result;
}

// The sink handed to the writer. append can throw when memory runs out, and an exception leaving a
// noexcept function would end the program, so it becomes false and DraftToEml raises instead.
bool AppendTo(void* message, const char* bytes, std::size_t size) noexcept
{
    try {
        static_cast<std::string*>(message)->append(bytes, size);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string DraftToEml(const TMailDraft& draft)
{
    TWriteEmlFunction* write = LoadEmlWriter();
    std::vector<const char*> recipients;
    for (const auto& recipient : draft.Recipients) recipients.push_back(recipient.c_str());
    std::vector<std::string> names, contents;
    for (const auto& path : draft.Attachments) {
        contents.push_back(platform::ReadRegularFile(path));
        names.push_back(ExtractFileName(path));
    }
    // Built only after both vectors are full: the entries point into their strings, and a later
    // push_back could move short strings and leave those pointers dangling.
    std::vector<TEmlAttachment> attachments;
    for (std::size_t i = 0; i < names.size(); ++i)
        attachments.push_back({names[i].c_str(), contents[i].data(), contents[i].size()});
    const std::string body = WithLineFeeds(draft.Body);
    const TEmlDraft eml{draft.Subject.c_str(), body.c_str(),        recipients.data(),
                        recipients.size(),     attachments.data(), attachments.size()};
    std::string message;
    if (!write(&eml, AppendTo, &message))
        throw Exception(Format(R"(The e-mail writer could not write the draft "%s")", {draft.Subject}));
    return message;
}

std::string SaveDraft(const TMailDraft& draft, const std::string& folder)
{
    const std::string eml = DraftToEml(draft);
    const std::string dir = IncludeTrailingPathDelimiter(folder);
    // Cleared so that a failure that sets no errno is seen as 0 and reported as ENOTDIR, not with
    // a stale reason.
    errno = 0;
    if (!platform::ForceDirectories(dir)) {
        // Taken at once, before the file checks below can overwrite it.
        const int error = errno;
        std::error_code ec;
        const std::filesystem::path name = ExcludeTrailingPathDelimiter(dir);
        const bool fileInTheWay =
            std::filesystem::exists(name, ec) && !std::filesystem::is_directory(name, ec);
        throw EInOutError(Format("Cannot create the drafts folder \"%s\": %s",
                                 {dir, fileInTheWay ? std::string("a file of that name is in its place")
                                                    : SysErrorMessage(error ? error : ENOTDIR)}));
    }
    // The unique name is reserved by a new empty file, which the complete draft then replaces.
    const std::string path = platform::CreateUniqueTempFile(dir, "draft-", ".eml");
    platform::SavePrivateFileAtomically(path, eml);
    return path;
}

void SetEmlWriterPath(std::string path)
{
    TEmlWriter& writer = TheEmlWriter();
    std::lock_guard lock(writer.mutex);
    writer.path = std::move(path);
    // The function lies in the library, so both are dropped together; the next LoadEmlWriter loads
    // from the new path, or from beside the module when it is empty.
    writer.write = nullptr;
    writer.library.reset();
}

std::string DraftsFolder() { return GetDataFileFolder() + "Drafts/"; }

// Six arguments come first, then two per attachment, then the recipients: two attachments and one
// recipient give 6 + 4 + 1 = 11.
std::vector<std::string> MailComposerArguments(const TMailDraft& draft)
{
    std::vector<std::string> argv{"xdg-email",   "--utf8", "--subject",
                                  draft.Subject, "--body", WithLineFeeds(draft.Body)};
    for (const auto& path : draft.Attachments) {
        argv.push_back("--attach");
        argv.push_back(path);
    }
    argv.insert(argv.end(), draft.Recipients.begin(), draft.Recipients.end());
    return argv;
}

int OpenInMailComposer(const TMailDraft& draft) { return platform::RunOpener(MailComposerArguments(draft)); }

}  // namespace kelvara::outlook
