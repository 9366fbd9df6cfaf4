// The sender's date read from a message's header text, on arbitrary bytes: any input may be refused
// with the date parser's EConvertError, none may crash or hang; a date that is found comes with an
// offset of a sign and four digits that tells where the sender is (never "-0000"), one that exists
// (-1200 to +1400, minutes below 60).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kelvapp-addin/SenderTimeZone.h"
#include "platform/Exception.h"

using namespace kelvara;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view headers(reinterpret_cast<const char*>(data), size);
    std::string offset;
    try {
        if (SenderDateFromHeaders(headers, offset)) {
            if (offset.size() != 5 || (offset[0] != '+' && offset[0] != '-') || offset == "-0000") std::abort();
            for (std::size_t i = 1; i < 5; ++i)
                if (offset[i] < '0' || offset[i] > '9') std::abort();
            const int digits = std::stoi(offset.substr(1));
            if (digits % 100 > 59 || digits > (offset[0] == '+' ? 1400 : 1200)) std::abort();
        }
    } catch (const EConvertError&) {
    }
    return 0;
}
