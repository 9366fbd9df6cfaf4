/*
 * Lets a worker thread run a call on the main thread and wait for its result. Synchronize queues
 * the call, fires the wake hook and blocks; CheckSynchronize, run on the main thread, takes the
 * queued calls, runs them and marks them done. An exception from the call is carried back and
 * rethrown in the worker.
 */
#include "platform/Synchronize.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/ThreadId.h"

namespace kelvara::platform {

namespace {

// Lives on the stack of the waiting Synchronize, so the queue's bare pointer is good only until
// done is set.
struct Pending {
    std::function<void()> call;
    std::exception_ptr error;
    bool done = false;
};

struct Queue {
    std::mutex lock;
    std::condition_variable finished;
    std::deque<Pending*> calls;
    std::thread::id mainThread;
    bool mainThreadSet = false;
};

Queue& TheQueue()
{
    static Queue* queue = new Queue;  // never destroyed: workers may still wait at exit
    return *queue;
}

std::atomic<TWakeMainThreadProc> wakeMainThread{nullptr};

// The initial thread's number is the process number.
bool IsProcessMainThread()
{
    return GetCurrentThreadId() == GetCurrentProcessId();
}

}  // namespace

void SetMainThread()
{
    Queue& q = TheQueue();
    const std::lock_guard guard(q.lock);
    q.mainThread = std::this_thread::get_id();
    q.mainThreadSet = true;
}

bool IsMainThread()
{
    Queue& q = TheQueue();
    {
        const std::lock_guard guard(q.lock);
        if (q.mainThreadSet) {
            return q.mainThread == std::this_thread::get_id();
        }
    }
    return IsProcessMainThread();
}

void Synchronize(std::function<void()> call)
{
    // Waiting here would block the very thread that has to run the call.
    if (IsMainThread()) {
        call();
        return;
    }
    Queue& q = TheQueue();
    Pending pending{std::move(call), nullptr, false};
    {
        const std::lock_guard guard(q.lock);
        q.calls.push_back(&pending);
    }
    if (const TWakeMainThreadProc wake = wakeMainThread.load()) {
        wake();
    }
    std::unique_lock wait(q.lock);
    // The predicate also covers a call that finished before this wait began.
    q.finished.wait(wait, [&pending] { return pending.done; });
    if (pending.error) {
        std::rethrow_exception(pending.error);
    }
}

bool CheckSynchronize()
{
    Queue& q = TheQueue();
    std::deque<Pending*> calls;
    {
        const std::lock_guard guard(q.lock);
        // Taken out in one swap so the calls run without the lock, which Synchronize and
        // IsMainThread need too.
        calls.swap(q.calls);
    }
    for (Pending* pending : calls) {
        std::exception_ptr error;
        try {
            pending->call();
        } catch (...) {
            error = std::current_exception();
        }
        // Once done is set and the lock released, the worker may return and destroy pending, so
        // error goes first and nothing touches it afterwards.
        const std::lock_guard guard(q.lock);
        pending->error = error;
        pending->done = true;
    }
    if (!calls.empty()) {
        q.finished.notify_all();
    }
    return !calls.empty();
}

TWakeMainThreadProc GetWakeMainThread()
{
    return wakeMainThread.load();
}

void SetWakeMainThread(TWakeMainThreadProc proc)
{
    wakeMainThread.store(proc);
}

void ApplicationWakeMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Queued, so the calls run from the application's event loop and not in the worker that
        // woke it.
        QMetaObject::invokeMethod(app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
    }
}

}  // namespace kelvara::platform
