// The text encoding of a language file, detected once and cached in "encodings.cfg" beside it.
#pragma once

#include <string>

namespace kelvara {

namespace platform {
class TEncoding;
}

// The encoding of the language file; nullptr when the file does not exist or detection failed.
// A UTF-8 or UTF-16 byte-order mark names it outright. Otherwise, unless forceDetection, a code
// page cached for the file's name (0 or more) is used, unless the file changed (size or time)
// since it was detected. Raises EEncodingError for a code page this system has no converter for.
const platform::TEncoding* DetectCharacterEncoding(const std::string& fileName, bool forceDetection);

}  // namespace kelvara
