/*
 * Makes exceeding the file-size limit an ordinary write error.
 */
#include "platform/FileSizeLimit.h"

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>

namespace kelvara::platform {

void IgnoreFileSizeLimitSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

int ShortWriteError(off_t end)
{
    rlimit limit{};
    // The soft limit is the one enforced: with 1000 bytes, end 1000 gives EFBIG and 999 gives
    // ENOSPC.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(end) >= limit.rlim_cur)
        return EFBIG;
    return ENOSPC;
}

}  // namespace kelvara::platform
