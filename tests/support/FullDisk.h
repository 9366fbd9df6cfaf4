// A full disk for the process, made with the file size limit: a write past it takes what fits and
// then fails, as on a full disk, since the limit's signal is ignored while the object lives. The
// old limit and handler come back when it goes.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace kelvara::test {

class ScopedFullDisk {
public:
    // Files can grow to bytes and no further.
    explicit ScopedFullDisk(std::uintmax_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        Resize(bytes);
    }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;
    ~ScopedFullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }

    // False when the limit could not be set.
    bool Resize(std::uintmax_t bytes)
    {
        rlimit full = saved_;
        full.rlim_cur = bytes;
        return ::setrlimit(RLIMIT_FSIZE, &full) == 0;
    }

private:
    rlimit saved_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

}  // namespace kelvara::test
