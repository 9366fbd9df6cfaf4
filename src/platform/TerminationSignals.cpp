/*
 * Carries a signal out of its handler to an ordinary call on the event loop. The constructor makes
 * the socket pair and the notifier before it installs a handler, so that the first signal already
 * has a reader; the destructor restores the old dispositions before it closes the pair. The
 * handler finds its end of the pair through one global, which is why a second object is refused.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace kelvara::platform {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// The handler's end of the socket pair; -1 while no object lives.
volatile sig_atomic_t gWriteEnd = -1;

extern "C" void WriteSignalNumber(int signal)
{
    // write may change errno, and the interrupted code may be about to read its own.
    const int saved = errno;
    // One byte a signal (SIGTERM is 15), so a read cannot split a number.
    const unsigned char number = static_cast<unsigned char>(signal);
    // Non-blocking: with the pair full (hundreds of signals unread) the ones after are dropped,
    // which changes nothing, since the first is still to be read.
    [[maybe_unused]] const ssize_t written = ::write(gWriteEnd, &number, 1);
    errno = saved;
}

}  // namespace

struct TerminationSignals::Impl {
    std::function<void(int)> onSignal;
    int ends[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    std::array<struct sigaction, kSignals.size()> previous{};
    // True where our handler went in; the destructor restores just these.
    std::array<bool, kSignals.size()> installed{};

    // Drains the pair until read has no more to give: the socket is non-blocking, so an empty pair
    // ends the loop instead of blocking the event loop.
    void readSignals()
    {
        unsigned char numbers[64];
        for (;;) {
            const ssize_t got = ::read(ends[1], numbers, sizeof numbers);
            if (got <= 0)
                break;
            for (ssize_t i = 0; i < got; ++i)
                onSignal(numbers[i]);
        }
    }
};

TerminationSignals::TerminationSignals(std::function<void(int signal)> onSignal) : impl_(std::make_unique<Impl>())
{
    if (gWriteEnd != -1)
        throw std::logic_error("PROGRAMMING ERROR: only one TerminationSignals at a time");
    impl_->onSignal = std::move(onSignal);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, impl_->ends) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot make the socket pair for signals");
    // Set before the sigaction calls below, since a handler may run as soon as it is installed.
    gWriteEnd = impl_->ends[0];
    impl_->notifier = std::make_unique<QSocketNotifier>(impl_->ends[1], QSocketNotifier::Read);
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [impl = impl_.get()] { impl->readSignals(); });
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kSignals[i], nullptr, &current);
        // A signal the starter chose to ignore (nohup ignores SIGHUP) stays ignored.
        if (current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = WriteSignalNumber;
        sigemptyset(&action.sa_mask);
        // System calls that can be restarted go on after the handler instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        impl_->installed[i] = ::sigaction(kSignals[i], &action, &impl_->previous[i]) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (impl_->installed[i])
            ::sigaction(kSignals[i], &impl_->previous[i], nullptr);
    gWriteEnd = -1;
    // The notifier goes before its descriptor is closed, so that Qt does not watch a closed one.
    impl_->notifier.reset();
    ::close(impl_->ends[0]);
    ::close(impl_->ends[1]);
}

}  // namespace kelvara::platform
