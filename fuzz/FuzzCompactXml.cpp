// The compact XML reader on arbitrary bytes, with and without the validation tree. The input is
// the body of a compact document (its root element on); the target puts the document header in
// front of it once for each compact form (version 3 with and without the tree, version 2 with it),
// so that the fuzzer spends its time below the header. Failures are exceptions, never crashes, and
// a document that loads must save and load back equal.
#include "FuzzPersistence.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (body.empty() || body[0] != '<') return 0;
    static const char* const forms[][2] = {{"3", "Compact"}, {"3", "Compact,CompactValidation"},
                                           {"2", "Compact,CompactValidation"}};
    for (const auto& [version, flags] : forms) {
        const std::string header = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<!--signature=\"TSerializableObject-signature\" version=\"") +
                                   version + "\" flags=\"" + flags + "\"-->\n<!--https://www.quorvane.com-->\n";
        kelvara::fuzz::CheckDocument(header + body);
    }
    return 0;
}
