// The queue of calls that worker threads hand to the main thread, and the hook that wakes the main
// thread when a call is queued: the run-time library's Synchronize, CheckSynchronize and
// WakeMainThread. A program's main installs ApplicationWakeMainThread once its Qt application
// exists; inside a library the DLL synchroniser (TSyncHelper) installs its own.
#pragma once

#include <functional>

namespace kelvara::platform {

using TWakeMainThreadProc = void (*)();

// The main thread: the process's initial thread, or the thread that loaded a library.
void SetMainThread();
bool IsMainThread();

// Runs call on the main thread and waits until it has run; an exception it raised is raised again
// in the caller. On the main thread the call runs at once.
void Synchronize(std::function<void()> call);
// On the main thread: runs every queued call; true when there was one.
bool CheckSynchronize();

TWakeMainThreadProc GetWakeMainThread();
void SetWakeMainThread(TWakeMainThreadProc proc);

// The application's own wake-up: queues CheckSynchronize on the Qt event loop of the application.
void ApplicationWakeMainThread();

}  // namespace kelvara::platform
