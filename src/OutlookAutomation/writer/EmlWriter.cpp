// The e-mail writer library (see OutlookAutomation/EmlWriter.h).
#include "OutlookAutomation/EmlWriter.h"

#include <gmime/gmime.h>

#include <memory>
#include <mutex>

namespace kelvara::outlook {
namespace {

// Releases one GObject reference. unique_ptr does not call it for a null pointer, so a creation
// that returned null needs no extra test here.
struct TGObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using TGPtr = std::unique_ptr<T, TGObjectUnref>;

TGPtr<GMimePart> AttachmentPart(const TEmlAttachment& attachment)
{
    TGPtr<GMimePart> part(g_mime_part_new_with_type("application", "octet-stream"));
    // The memory stream copies the buffer, so the part does not depend on the caller's bytes
    // afterwards.
    TGPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(attachment.Bytes, attachment.Size));
    // DEFAULT says that the bytes in the stream are not encoded yet; the base64 chosen below is
    // applied when the message is written.
    TGPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    // The part takes its own reference to the content, so the local pointers may drop theirs at
    // the end of the function.
    g_mime_part_set_content(part.get(), content.get());
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    g_mime_part_set_filename(part.get(), attachment.FileName);  // also marks it an attachment
    return part;
}

// Builds the message in memory and passes it to the sink in one call. The sink's answer is the
// result, so false means that either the writing or the sink failed.
bool Write(const TEmlDraft* draft, TEmlSink* sink, void* context)
{
    // GMime must be initialised before its first use; the flag makes this happen once even when
    // several threads write at the same time.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });

    TGPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    for (std::size_t i = 0; i < draft->RecipientCount; ++i)
        g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, nullptr, draft->Recipients[i]);
    g_mime_message_set_subject(message.get(), draft->Subject, "utf-8");
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message.get(), now);
    // The message holds its own reference to the date, so the one made here is given back.
    g_date_time_unref(now);
    // Mail programs open a message with this header as a draft to edit and send.
    g_mime_object_set_header(GMIME_OBJECT(message.get()), "X-Unsent", "1", nullptr);

    TGPtr<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_text(text.get(), draft->Body);
    // Without attachments the text is the message's whole content; a multipart container is built
    // only when there is something to put beside it. The text goes in first, so that it is shown
    // as the body.
    if (draft->AttachmentCount == 0) {
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(text.get()));
    } else {
        TGPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));
        // The temporary part lives until the end of the statement, by which time the multipart has
        // its own reference.
        for (std::size_t i = 0; i < draft->AttachmentCount; ++i)
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(AttachmentPart(draft->Attachments[i]).get()));
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }

    TGPtr<GMimeStream> out(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), nullptr, out.get()) < 0) return false;
    // The array belongs to the stream, so the pointer given to the sink is valid only during that
    // call; a sink that needs the data later must copy it.
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return sink(context, reinterpret_cast<const char*>(bytes->data), bytes->len);
}

}  // namespace
}  // namespace kelvara::outlook

// C linkage and default visibility give the function a plain exported name, under which it can be
// looked up in the library.
extern "C" __attribute__((visibility("default"))) bool WriteEml(const kelvara::outlook::TEmlDraft* draft,
                                                                kelvara::outlook::TEmlSink* sink,
                                                                void* context) noexcept
{
    // No exception may leave this noexcept function, so one thrown by the sink or by an allocation
    // is answered as false.
    try {
        return kelvara::outlook::Write(draft, sink, context);
    } catch (...) {
        return false;
    }
}
