// Character-set detection of a byte buffer (uchardet behind one function): the charset name, its
// Windows code page (0 for plain ASCII, -1 when detection failed or the charset has no code page
// here) and the language, which this detector does not report (always empty).
#pragma once

#include <string>
#include <string_view>

namespace kelvara {

struct TCharsetDetection {
    std::string Charset;
    int CodePage = -1;
    std::string Language;
};

TCharsetDetection DetectCharset(std::string_view bytes);

}  // namespace kelvara
