/*
 * Reads environment variables through the platform layer; unset and set-but-empty ones look alike.
 */
#include "CommonUtils/text/qvSysUtils.h"

#include "platform/Environment.h"

namespace kelvara {

std::string GetEnvVar(std::string_view name)
{
    return platform::GetEnvironmentVariable(name).value_or(std::string());
}

}  // namespace kelvara
