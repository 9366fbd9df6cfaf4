// The binary stream reader on arbitrary bytes: lengths and counts come from the input, so every one
// of them must be checked against what remains; failures are exceptions, never crashes.
#include "CommonUtils/MemoryStream.h"
#include "FuzzClasses.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace kelvara;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SetUpFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The binary form starts with its version, 1 to 3; anything else is another kind of stream.
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) < 1 || static_cast<unsigned char>(bytes[0]) > 3 ||
        bytes[1] || bytes[2] || bytes[3])
        return 0;
    try {
        MemoryStream stream(bytes);
        if (auto obj = TSerializableObject::LoadFromStream(stream)) obj->ToString(smBinary);
    } catch (const std::exception&) {
    }
    try {
        MemoryStream stream(bytes);
        auto target = New<fuzz::TFuzzObject>();
        target->LoadObjectFromStream(stream);
        target->ToString(smBinary);
    } catch (const std::exception&) {
    }
    return 0;
}
