#include "CommonUtils/CommonUtils.h"

#include <fstream>

#include "platform/TextCase.h"

namespace kelvara {

std::string TrimQuoteChar(std::string_view s, char c)
{
    if (!s.empty() && s.front() == c)
        s.remove_prefix(1);
    if (!s.empty() && s.back() == c)
        s.remove_suffix(1);
    return std::string(s);
}

int IndexOfText(const std::vector<std::string>& list, std::string_view text, bool caseSensitive)
{
    std::string upperText = caseSensitive ? std::string() : AnsiUpperCase(text);
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool found = caseSensitive ? list[i].find(text) != std::string::npos
                                   : AnsiUpperCase(list[i]).find(upperText) != std::string::npos;
        if (found)
            return static_cast<int>(i);
    }
    return -1;
}

void RaiseAbortWithMessage(std::string_view text)
{
    throw EAbort("Operation aborted " + std::string(text));
}

bool IsDebugging()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0)
            return line.find_first_not_of("0 \t", 10) != std::string::npos;
    return false;
}

std::string GetPlatformName()
{
    return "x64";
}

}  // namespace kelvara
