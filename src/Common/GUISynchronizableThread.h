// Running calls of worker threads on the main (user-interface) thread. The helper owns a hidden
// window on the main thread; a call is queued under the helper's lock and its id posted to that
// window, which takes the call out of the queue and runs it. A caller may return at once or wait
// until the call has run. One global helper lives from the unit's initialisation to its
// finalisation.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CommonUtils/WindowedObject.h"

namespace kelvara {

class TObject;

enum TSyncType { stMethod, stNotifyEvent, stEventString, stProcString };

// A method together with the object it belongs to, so that calls can be dropped by their object.
template <class... Args>
struct TMethodPointer {
    const void* Data = nullptr;
    std::function<void(Args...)> Code;

    TMethodPointer() = default;
    TMethodPointer(const void* data, std::function<void(Args...)> code) : Data(data), Code(std::move(code)) {}
    template <class T>
    TMethodPointer(T* object, void (T::*method)(Args...))
        : Data(object), Code([object, method](Args... args) { (object->*method)(args...); })
    {
    }
};

using TThreadMethod = TMethodPointer<>;
using TNotifyEvent = TMethodPointer<TObject*>;
using TEventString = TMethodPointer<TObject*, const std::string&>;
using TProcString = std::function<void(const std::string& AData)>;
using TThreadProc = TProcString;

// One queued call.
class TSyncData {
public:
    TSyncData(TThreadMethod AMethod);
    TSyncData(TNotifyEvent AEvent, TObject* ASender);
    TSyncData(TEventString AEvent, TObject* ASender, std::string AParamString);
    TSyncData(TProcString AProc, std::string AParamString);

    void Execute() const;

    TSyncType SyncType;
    TEventString Method;  // every method kind, called with the arguments its kind takes
    TThreadProc Proc;
    TObject* Sender = nullptr;
    std::string ParamString;
};

class TThreadGUISyncHelper : public TWindowedObject {
public:
    // The message that carries a call's id.
    static constexpr unsigned CM_SYNCHRONIZE = WM_USER + 257;

    // Main thread only; elsewhere raises a programming error.
    TThreadGUISyncHelper();
    // Drops the calls still queued and waits until every worker that waited for one of them has
    // left Synchronize, so that none is left with a destroyed lock. A call handed over while the
    // helper is being destroyed raises; calling it once destroyed is the caller's fault.
    ~TThreadGUISyncHelper() override;

    // Without waiting the call is queued and the caller returns at once. With waiting on the main
    // thread it runs at once; on a worker the worker blocks until the main thread has run it, and an
    // exception of the call is raised again there.
    void Synchronize(TThreadMethod AThreadMethod, bool AWaitReturn);
    void Synchronize(TNotifyEvent AEvent, TObject* ASender, bool AWaitReturn);
    void Synchronize(TEventString AEvent, TObject* ASender, const std::string& AData, bool AWaitReturn);
    void Synchronize(TProcString AProc, const std::string& AData, bool AWaitReturn);

    // Drops the queued method calls of AForThread's object (a thread going away); they never run.
    void ClearMessages(const void* AForThread);

    // Calls queued and not yet run.
    std::size_t QueuedCount() const;

protected:
    void WndProc(TMessage& message) override;

private:
    // A worker's wait for its call.
    struct TWaiter {
        bool finished = false;
        std::exception_ptr error;
    };
    struct TQueued {
        std::unique_ptr<TSyncData> data;
        TWaiter* waiter = nullptr;
    };

    void Hand(std::unique_ptr<TSyncData> data, bool AWaitReturn);
    // Under cs: tells the call's waiting worker (if any) that it is over.
    void FinishLocked(TWaiter* waiter, std::exception_ptr error);

    mutable std::mutex cs;
    std::condition_variable FFinished;
    std::condition_variable FWaitersLeft;  // the destructor's wait for FWaiting to reach 0
    std::size_t FWaiting = 0;              // workers inside their wait, under cs
    bool FClosing = false;                 // under cs
    std::map<std::uint64_t, TQueued> FDataList;  // by id, that is in the order queued
    std::uint64_t FLastId = 0;
};

// The global helper; null outside the unit's lifetime.
TThreadGUISyncHelper* GUISyncHelper();

// Unit GUISynchronizableThread.
void InitializeGUISynchronizableThreadUnit();
void FinalizeGUISynchronizableThreadUnit();

}  // namespace kelvara
