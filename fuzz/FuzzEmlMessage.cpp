// The mail host's message-file reader on arbitrary bytes: any input may be refused with EEmlError,
// none may crash; what it reads keeps its header text, the sender's name and the subject valid
// UTF-8, and the header text no longer than the input allows (every line gains at most a CR). The
// header block it keeps, written back with its end marked (or not), reads back the same: the file's
// end ends a header block as an empty line does, and an undecodable word reads the same each time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "mailhost/EmlMessage.h"
#include "platform/Encoding.h"

using namespace kelvara;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<mailhost::EmlMessage> message;
    try {
        message = mailhost::ParseEml("fuzz.eml", bytes);
    } catch (const mailhost::EEmlError&) {
        return 0;
    }
    if (!platform::IsValidUtf8(message->TransportHeaders)) std::abort();
    if (!platform::IsValidUtf8(message->SenderName) || !platform::IsValidUtf8(message->Subject)) std::abort();
    if (message->TransportHeaders8.size() > 2 * size) std::abort();
    for (const std::string& end : {std::string("\r\n"), std::string()}) {
        if (message->TransportHeaders8.empty() && end.empty()) continue;  // an empty file is refused
        try {
            const mailhost::EmlMessage again = mailhost::ParseEml("fuzz.eml", message->TransportHeaders8 + end);
            if (again.Fields != message->Fields || again.SenderName != message->SenderName ||
                again.Subject != message->Subject || again.TransportHeaders8 != message->TransportHeaders8 ||
                again.SubmitTime != message->SubmitTime || again.DeliveryTime != message->DeliveryTime)
                std::abort();
        } catch (const mailhost::EEmlError&) {
            std::abort();
        }
    }
    return 0;
}
