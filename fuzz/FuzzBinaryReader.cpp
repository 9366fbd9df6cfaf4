// The binary stream reader on arbitrary bytes: lengths and counts come from the input, so every one
// of them must be checked against what remains; failures are exceptions, never crashes, and a
// document that loads must round-trip.
#include "FuzzPersistence.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The binary form starts with its version, 1 to 3; anything else is another kind of stream.
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) < 1 || static_cast<unsigned char>(bytes[0]) > 3 ||
        bytes[1] || bytes[2] || bytes[3])
        return 0;
    kelvara::fuzz::CheckDocument(bytes);
    return 0;
}
