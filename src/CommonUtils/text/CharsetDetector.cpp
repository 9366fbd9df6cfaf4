/*
 * Runs uchardet over the whole buffer in one go and turns the charset it names into a code page. A
 * detector that cannot be created or that refuses the data leaves the result at its defaults, code
 * page -1.
 */
#include "CommonUtils/text/CharsetDetector.h"

#include <uchardet/uchardet.h>

#include <memory>

#include "platform/Encoding.h"

namespace kelvara {

TCharsetDetection DetectCharset(std::string_view bytes)
{
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    TCharsetDetection result;
    if (!detector)
        return result;
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0)
        return result;
    // uchardet settles its answer only once the end of the data is announced.
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    result.Charset = charset ? charset : "";
    if (result.Charset == "ASCII")
        result.CodePage = 0;
    else if (result.Charset == "UTF-16")  // named by its byte-order mark
        result.CodePage = bytes.substr(0, 2) == "\xFE\xFF" ? platform::TEncoding::CP_UTF16BE
                                                           : platform::TEncoding::CP_UTF16LE;
    else if (!result.Charset.empty())
        result.CodePage = platform::TEncoding::CodePageOfCharset(result.Charset);
    return result;
}

}  // namespace kelvara
