// The XML document loader and the flat property XML reader on arbitrary bytes: any input may fail
// with an exception, none may crash, leak or trip a sanitizer.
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
    // Other first bytes are the binary reader's or end in the unknown-kind error after a log line.
    if (bytes.empty() || (bytes[0] != '<' && !bytes.starts_with("\xEF\xBB\xBF<"))) return 0;
    try {
        MemoryStream stream(bytes);
        if (auto obj = TSerializableObject::LoadFromStream(stream)) obj->ToString(smXML);
    } catch (const std::exception&) {
    }
    try {
        MemoryStream stream(bytes);
        auto target = New<fuzz::TFuzzObject>();
        target->LoadObjectFromStream(stream);
    } catch (const std::exception&) {
    }
    try {
        XmlDocument doc;
        doc.Load(bytes);
        auto target = New<fuzz::TFuzzObject>();
        target->LoadFromXML(doc.Root());
        XmlDocument out;
        target->SaveToXML(out.DocumentNode().AppendChild("settings"));
    } catch (const std::exception&) {
    }
    return 0;
}
