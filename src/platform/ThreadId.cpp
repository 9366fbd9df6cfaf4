/*
 * Asks the kernel for the numbers of the thread and process and for the nice value.
 */
#include "platform/ThreadId.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvara::platform {

std::uint32_t GetCurrentThreadId()
{
    thread_local const auto id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    return id;
}

std::uint32_t GetCurrentProcessId()
{
    return static_cast<std::uint32_t>(::getpid());
}

int GetCurrentThreadPriority()
{
    // Linux keeps the nice value per thread, so PRIO_PROCESS accepts a thread's number.
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()));
}

}  // namespace kelvara::platform
