// The registry store's hive reader on arbitrary bytes: any input may be refused with
// ERegistryFileError, none may crash; what it accepts saves and loads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/RegistryHive.h"

using namespace kelvara::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const RegistryHive hive = RegistryHive::Parse(text, "HKEY_CURRENT_USER");
        const std::string saved = hive.Serialize();
        const RegistryHive again = RegistryHive::Parse(saved, "HKEY_CURRENT_USER");
        if (!(again == hive) || again.Serialize() != saved) std::abort();
    } catch (const ERegistryFileError&) {
    }
    return 0;
}
