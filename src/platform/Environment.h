// The process environment. Library code only reads it; each program's main fills the Windows-named
// variables once at start (KnownFolders.h), and tests set them literally.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvara::platform {

// The variable's value, or nothing when it is not set (set but empty is an empty text).
std::optional<std::string> GetEnvironmentVariable(std::string_view name);
// Setting and unsetting are for main and tests: the C library's environment is not thread-safe.
void SetEnvironmentVariable(std::string_view name, std::string_view value);
void UnsetEnvironmentVariable(std::string_view name);

}  // namespace kelvara::platform
