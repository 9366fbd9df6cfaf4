// Numbers of the running process and thread, as logs and window-class names print them.
#pragma once

#include <cstdint>

namespace kelvara::platform {

// The kernel's number of the calling thread (what ps and debuggers show), cached per thread.
std::uint32_t GetCurrentThreadId();
std::uint32_t GetCurrentProcessId();
// The calling thread's scheduling priority (its nice value).
int GetCurrentThreadPriority();

}  // namespace kelvara::platform
