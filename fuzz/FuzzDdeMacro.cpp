// The DDE macro parser on arbitrary bytes (a client may send anything): it must answer without a
// crash, and a document name must stay within 255 characters and not be empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/DdeServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view macro(reinterpret_cast<const char*>(data), size);
    if (const auto name = kelvara::ParseFileOpenMacro(macro)) {
        if (name->empty() || name->size() > 255 * 4 || name->find('"') != std::string::npos)
            std::abort();
    }
    return 0;
}
