// The chart document reader on arbitrary bytes: the legacy component stream (when the bytes start
// with "TPF") and the XML forms. A failure must be an exception, never a crash or a hang; a document
// that loads must save as XML that loads back to the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "FuzzTemp.h"
#include "KvrCommon/Settings.h"

using namespace kelvara;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseThrowAwayTemp();
    InitializeSerializableUnit();
    RegisterSettingsClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string saved;
    try {
        auto doc = New<TSettings>();
        doc->LoadDocument(bytes);
        saved = doc->SaveDocument();
    } catch (const std::exception&) {
        return 0;
    }
    auto again = New<TSettings>();
    again->LoadDocument(saved);  // what we wrote must load: an exception here is a finding
    if (again->SaveDocument() != saved) std::abort();
    return 0;
}
