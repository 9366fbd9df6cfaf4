// An object with a hidden window of its own: messages posted to it from any thread, and its timers,
// arrive in the virtual WndProc on the thread that created it (through that thread's event loop).
// The "window" is a QObject on the owning thread; messages are posted events, timers QObject timers.
#pragma once

#include <cstdint>
#include <memory>

namespace kelvara {

inline constexpr unsigned WM_TIMER = 275;
inline constexpr unsigned WM_USER = 0x400;

struct TMessage {
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

class TWindowedObject {
public:
    TWindowedObject();
    virtual ~TWindowedObject();
    TWindowedObject(const TWindowedObject&) = delete;
    TWindowedObject& operator=(const TWindowedObject&) = delete;

    // Any thread: queues the message for WndProc on the owning thread.
    bool PostMessage(unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Owning thread only: a timer that delivers WM_TIMER with WParam = id every interval
    // milliseconds; the same id replaces a running timer. False when it cannot be started
    // (another thread, or no interval).
    bool SetTimer(unsigned id, unsigned interval);
    // Owning thread only; false when no such timer runs.
    bool KillTimer(unsigned id);
    bool IsOwnerThread() const;

protected:
    // The window procedure. The default answers every message with Result 0.
    virtual void WndProc(TMessage& message);

private:
    class Window;
    std::unique_ptr<Window> FHWND;
};

}  // namespace kelvara
