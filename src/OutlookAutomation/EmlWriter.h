// The e-mail writer: a small library beside the program (or the add-in library) that composes a
// draft as an RFC 5322 message with the MIME library. It is loaded with the first draft: the MIME
// library and the libraries it brings would otherwise be a large part of every start's memory, and
// most runs write no e-mail. The program and the writer are built together, so the draft passes
// as plain structures of this header.
#pragma once

#include <cstddef>

namespace kelvara::outlook {

struct TEmlAttachment {
    const char* FileName;  // without folder, UTF-8
    const char* Bytes;
    std::size_t Size;
};

struct TEmlDraft {
    const char* Subject;  // UTF-8
    const char* Body;     // UTF-8, lines end in LF
    const char* const* Recipients;
    std::size_t RecipientCount;
    const TEmlAttachment* Attachments;
    std::size_t AttachmentCount;
};

// Receives the whole message; answers false when it could not take it.
using TEmlSink = bool(void* context, const char* bytes, std::size_t size) noexcept;

// The writer's one export: writes the draft, dated now and marked unsent, to sink. Answers false
// when the message could not be written or the sink refused it; nothing is thrown across the
// library's boundary.
using TWriteEmlFunction = bool(const TEmlDraft* draft, TEmlSink* sink, void* context) noexcept;
inline constexpr const char* kWriteEmlExport = "WriteEml";
inline constexpr const char* kEmlWriterFileName = "EmlWriter.so";

}  // namespace kelvara::outlook
