// An e-mail message file (.eml, RFC 5322) read as the mail host's item: the header block and what
// Outlook derives from it for a received message. Only the header block is looked at.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Exception.h"

namespace kelvara::mailhost {

// A file that is no e-mail message; the message names the file and the reason.
KELVARA_EXCEPTION(EEmlError, Exception);

struct EmlMessage {
    std::string FileName;
    // The fields in file order: name and value, unfolded (line breaks of folding removed), the
    // blanks after the colon and at the end dropped, the value's bytes as in the file.
    std::vector<std::pair<std::string, std::string>> Fields;
    // The header block as Outlook keeps it: every line ended by CR LF; 8-bit as in the file, and
    // as UTF-8 text (read as Windows-1252 when the block is not UTF-8).
    std::string TransportHeaders8;
    std::string TransportHeaders;
    // The From field's display name (encoded words decoded, one that cannot be decoded kept as it
    // stands; UTF-8, raw 8-bit text that is not UTF-8 read as Windows-1252), else its address;
    // empty when the message has no From field.
    std::string SenderName;
    // The Subject field's text, decoded and read as the name is.
    std::string Subject;
    // The Date field and the date of the first Received field, as UTC; none when missing or
    // unreadable.
    std::optional<TDateTime> SubmitTime;
    std::optional<TDateTime> DeliveryTime;

    // The first field called name (without regard to case), or none.
    const std::string* Field(std::string_view name) const;
};

// Reads the message file fileName; its header block ends at the first empty line or with the file.
// Raises EEmlError naming the file when it is empty, holds NUL bytes in its header block or has a
// line there that is no header field; and the platform's file errors when it cannot be read.
EmlMessage ReadEmlFile(const std::string& fileName);
// The same from the file's bytes.
EmlMessage ParseEml(const std::string& fileName, std::string_view bytes);

}  // namespace kelvara::mailhost
