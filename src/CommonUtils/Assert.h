// Assertion failures: programming errors that surface as exceptions carrying the source position,
// so that a broken document or a misused object stops the operation instead of the process.
#pragma once

#include <source_location>
#include <string_view>

#include "platform/Exception.h"

namespace kelvara {

KELVARA_EXCEPTION(EAssertionFailed, Exception);

// Raises EAssertionFailed with message + " (" + file + ", line " + n + ")"; an empty message reads
// "Assertion failure".
[[noreturn]] void AssertionFailed(std::string_view message = {},
                                  std::source_location where = std::source_location::current());

// For a fixed message; build computed messages only on failure: if (!ok) AssertionFailed(Format(...)).
inline void Assert(bool condition, std::string_view message = {},
                   std::source_location where = std::source_location::current())
{
    if (!condition) AssertionFailed(message, where);
}

}  // namespace kelvara
