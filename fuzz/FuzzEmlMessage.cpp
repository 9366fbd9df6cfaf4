// The mail host's message-file reader on arbitrary bytes: any input may be refused with EEmlError,
// none may crash; what it reads keeps its header text, the sender's name and the subject valid
// UTF-8, and the header text no longer than the input allows (every line gains at most a CR).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mailhost/EmlMessage.h"
#include "platform/Encoding.h"

using namespace kelvara;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const mailhost::EmlMessage message = mailhost::ParseEml("fuzz.eml", bytes);
        if (!platform::IsValidUtf8(message.TransportHeaders)) std::abort();
        if (!platform::IsValidUtf8(message.SenderName) || !platform::IsValidUtf8(message.Subject)) std::abort();
        if (message.TransportHeaders8.size() > 2 * size) std::abort();
    } catch (const mailhost::EEmlError&) {
    }
    return 0;
}
