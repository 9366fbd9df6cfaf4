// Release notes and licence files are outside input. The RTF reader must take any bytes, with or
// without the RTF signature, never fail, and give a text no longer than its input: every character
// it makes costs at least one input byte.
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/RtfReader.h"

using namespace kelvara;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QGuiApplication(*argc, *argv);  // text documents need the fonts of a GUI application
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view rtf(reinterpret_cast<const char*>(data), size);
    QTextDocument document;
    TRtfReader::Read(rtf, document);
    TRtfReader::IsRtf(rtf);
    // characterCount counts the document's closing paragraph separator too.
    if (static_cast<size_t>(document.characterCount()) > size + 1)
        std::abort();
    return 0;
}
