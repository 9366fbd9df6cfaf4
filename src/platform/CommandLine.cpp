/*
 * Supplies the program's parameters, either a list set by the program or the ones the kernel
 * recorded for the process. Setting and resetting change one shared override under a mutex;
 * ParamList copies it out under the same mutex, so callers hold their own list.
 */
#include "platform/CommandLine.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "platform/TextCase.h"

namespace kelvara::platform {

namespace {

std::mutex& Guard()
{
    static std::mutex guard;
    return guard;
}

// Use the reference only while holding Guard(). An override with an empty list still counts as
// set, unlike no override.
std::optional<std::vector<std::string>>& Override()
{
    static std::optional<std::vector<std::string>> params;
    return params;
}

std::vector<std::string> ProcessParams()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> params;
    std::size_t start = 0;
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        // Each parameter ends in a NUL, so "a\0\0b\0" gives "a", "" and "b". If the last NUL is
        // absent, substr takes the rest.
        params.push_back(all.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // The list is empty when the file could not be read; erasing begin() would then be undefined.
    if (!params.empty()) {
        params.erase(params.begin());  // the program itself
    }
    return params;
}

}  // namespace

std::vector<std::string> ParamList()
{
    {
        const std::lock_guard lock(Guard());
        if (Override()) {
            return *Override();
        }
    }
    return ProcessParams();
}

void SetParamList(std::vector<std::string> params)
{
    const std::lock_guard lock(Guard());
    Override() = std::move(params);
}

void ResetParamList()
{
    const std::lock_guard lock(Guard());
    Override().reset();
}

bool FindCmdLineSwitch(const std::string& name)
{
    for (const auto& p : ParamList()) {
        // The whole rest must match: "-debug" and "/DEBUG" find "debug", "--debug" does not, and a
        // lone "-" is skipped.
        if (p.size() > 1 && (p[0] == '-' || p[0] == '/') && AnsiSameText(std::string_view(p).substr(1), name)) {
            return true;
        }
    }
    return false;
}

}  // namespace kelvara::platform
