// The text encoding of a language file, detected once and cached in "encodings.cfg" beside it.
#pragma once

#include <string>

namespace kelvara {

namespace platform {
class TEncoding;
}

// The encoding of the language file; nullptr when the file does not exist.
// A UTF-8 or UTF-16 byte-order mark names it outright, and a file without one that holds
// non-ASCII text and is valid UTF-8 is UTF-8 (read and written back without a mark). Otherwise,
// unless forceDetection, a code page cached for the file's name (0 or more) is used, unless the
// file changed (size or time) since it was detected; else the detector's, or where it fails the
// reading of a file without a mark (ANSI when valid UTF-8, else Windows-1252). The answer is
// cached; a cache that cannot be read or written is logged and costs only detection time.
// Raises EEncodingError when the detector names a code page this system has no converter for,
// and EFOpenError when the file cannot be read.
const platform::TEncoding* DetectCharacterEncoding(const std::string& fileName, bool forceDetection);

}  // namespace kelvara
