// The XML document loader and the flat property XML reader on arbitrary bytes: any input may fail
// with an exception, none may crash, leak or trip a sanitizer, and a document that loads must
// round-trip.
#include "FuzzPersistence.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "CommonUtils/persistence/XmlDocument.h"
#include "PersistenceClasses.h"

using namespace kelvara;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Other first bytes are the binary reader's or end in the unknown-kind error after a log line.
    if (bytes.empty() || (bytes[0] != '<' && !bytes.starts_with("\xEF\xBB\xBF<"))) return 0;
    fuzz::CheckDocument(bytes);
    try {
        XmlDocument doc;
        doc.Load(bytes);
        auto target = New<test::TFixture>();
        target->LoadFromXML(doc.Root());
        XmlDocument out;
        target->SaveToXML(out.DocumentNode().AppendChild("settings"));
    } catch (const std::exception&) {
    }
    return 0;
}
