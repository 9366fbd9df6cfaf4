// System helpers of the framework's lowest layer.
#pragma once

#include <string>
#include <string_view>

namespace kelvara {

// The value of an environment variable; empty when it is not set.
std::string GetEnvVar(std::string_view name);

}  // namespace kelvara
