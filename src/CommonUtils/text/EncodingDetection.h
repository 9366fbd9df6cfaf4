// The text encoding of a language file, detected once and cached in "encodings.cfg" beside it.
#pragma once

#include <string>

namespace kelvara {

namespace platform {
class TEncoding;
}

// The encoding of the language file; nullptr when the file does not exist or detection failed.
// Unless forceDetection, a code page cached for the file's name (0 or more) is used without
// reading the file. Raises EEncodingError for a code page this system has no converter for.
const platform::TEncoding* DetectCharacterEncoding(const std::string& fileName, bool forceDetection);

}  // namespace kelvara
