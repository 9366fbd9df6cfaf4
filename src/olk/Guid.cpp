/*
 * Makes identifiers from the kernel's random bytes.
 */
#include "olk/Guid.h"

#include <sys/random.h>

namespace kelvara::olk {

std::optional<GUID> NewGuid()
{
    std::array<std::uint8_t, 16> bytes{};
    // A short read fails like an error (-1), so no zero filler remains.
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return std::nullopt;
    // For example, 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 1
    return GuidFromBytes(bytes);
}

}  // namespace kelvara::olk
