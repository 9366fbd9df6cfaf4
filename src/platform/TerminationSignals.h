// The requests to end that reach a program as signals: SIGTERM (what the desktop session and the
// system send at logout and shutdown), SIGHUP (the terminal or the session went away) and SIGINT
// (Ctrl+C). Their default action ends the process at once, with nothing saved and no unit
// finalised. While a TerminationSignals object lives they arrive instead as a call on the event
// loop of the thread that made it: the handler itself only writes the signal's number to a socket
// pair (nothing else is safe in a handler), a notifier on the other end makes the call.
#pragma once

#include <functional>
#include <memory>

namespace kelvara::platform {

class TerminationSignals {
public:
    // onSignal gets the signal's number, once per signal received. A program's main makes one, on
    // the GUI thread, after the application object; a library never does (a signal's disposition
    // belongs to the program that loaded it). One at a time.
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    // The dispositions in force before are restored.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvara::platform
