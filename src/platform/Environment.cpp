/*
 * Wraps getenv, setenv and unsetenv, copying each string view because they need null-terminated
 * text.
 */
#include "platform/Environment.h"

#include <cerrno>
#include <cstdlib>

#include "platform/Exception.h"

namespace kelvara::platform {

std::optional<std::string> GetEnvironmentVariable(std::string_view name)
{
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) {
        return std::nullopt;
    }
    // Copied because a later setenv may invalidate the pointer from getenv.
    return std::string(value);
}

void SetEnvironmentVariable(std::string_view name, std::string_view value)
{
    // The 1 overwrites an existing value; an empty name fails and throws.
    if (::setenv(std::string(name).c_str(), std::string(value).c_str(), 1) != 0) {
        throw Exception("Cannot set environment variable " + std::string(name) + ": " + SysErrorMessage(errno));
    }
}

void UnsetEnvironmentVariable(std::string_view name)
{
    ::unsetenv(std::string(name).c_str());
}

}  // namespace kelvara::platform
