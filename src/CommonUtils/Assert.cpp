/*
 * Builds the text of a failed assertion from its message and source position and raises it.
 */
#include "CommonUtils/Assert.h"

#include "platform/Format.h"

namespace kelvara {

void AssertionFailed(std::string_view message, std::source_location where)
{
    std::string_view file = where.file_name();
    // Keeps only the file name: "src/a/B.cpp" becomes "B.cpp".
    if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    throw EAssertionFailed(Format("%s (%s, line %d)",
                                  {message.empty() ? std::string_view("Assertion failure") : message, file,
                                   static_cast<unsigned>(where.line())}));
}

}  // namespace kelvara
