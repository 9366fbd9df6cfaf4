#include "OutlookAutomation/MailDraft.h"

#include <gmime/gmime.h>

#include <memory>
#include <mutex>

#include "CommonUtils/DataFileLocator.h"
#include "platform/AtomicFile.h"
#include "platform/FileStream.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/ShellExecute.h"
#include "platform/TempFolder.h"

namespace kelvara::outlook {

namespace {

struct TGObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using TGPtr = std::unique_ptr<T, TGObjectUnref>;

void InitMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// One line ending throughout; the writer puts the message's own line endings.
std::string WithLineFeeds(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result += text[i];
    }
    return result;
}

TGPtr<GMimePart> AttachmentPart(const std::string& path)
{
    const std::string bytes = platform::ReadRegularFile(path);
    TGPtr<GMimePart> part(g_mime_part_new_with_type("application", "octet-stream"));
    TGPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    TGPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part.get(), content.get());
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    g_mime_part_set_filename(part.get(), ExtractFileName(path).c_str());  // also marks it an attachment
    return part;
}

}  // namespace

std::string DraftToEml(const TMailDraft& draft)
{
    InitMime();
    TGPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    for (const auto& recipient : draft.Recipients) {
        g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, nullptr, recipient.c_str());
    }
    g_mime_message_set_subject(message.get(), draft.Subject.c_str(), "utf-8");
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message.get(), now);
    g_date_time_unref(now);
    // Mail programs open a message with this header as a draft to edit and send.
    g_mime_object_set_header(GMIME_OBJECT(message.get()), "X-Unsent", "1", nullptr);

    TGPtr<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_text(text.get(), WithLineFeeds(draft.Body).c_str());
    if (draft.Attachments.empty()) {
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(text.get()));
    } else {
        TGPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));
        for (const auto& path : draft.Attachments) {
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(AttachmentPart(path).get()));
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }

    TGPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), nullptr, out.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

std::string SaveDraft(const TMailDraft& draft, const std::string& folder)
{
    const std::string eml = DraftToEml(draft);
    const std::string dir = IncludeTrailingPathDelimiter(folder);
    if (!platform::ForceDirectories(dir)) throw EInOutError("Cannot create the drafts folder " + dir);
    // The unique name is reserved by a new empty file, which the complete draft then replaces.
    const std::string path = platform::CreateUniqueTempFile(dir, "draft-", ".eml");
    platform::SavePrivateFileAtomically(path, eml);
    return path;
}

std::string DraftsFolder() { return GetDataFileFolder() + "Drafts/"; }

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
