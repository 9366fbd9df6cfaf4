/*
 * Carries calls from worker threads to the thread that handles the helper's messages, and can
 * block the worker until its call is done. Synchronize wraps the call in a TSyncData, Hand queues
 * it under an id and posts CM_SYNCHRONIZE with that id, and WndProc takes the entry out, runs it
 * and releases the waiter. The mutex cs guards the queue, the closing flag, the count of waiting
 * workers and the waiters' results. The unit's initialisation must run on the main thread before
 * GUISyncHelper returns a helper.
 */
#include "Common/GUISynchronizableThread.h"

#include "Common/Logging.h"
#include "platform/Exception.h"
#include "platform/Synchronize.h"

namespace kelvara {

namespace {

TThreadGUISyncHelper* globalHelper = nullptr;

// The value's name, or its number when it has none.
std::string SyncTypeText(TSyncType type)
{
    switch (type) {
    case stMethod: return "stMethod";
    case stNotifyEvent: return "stNotifyEvent";
    case stEventString: return "stEventString";
    case stProcString: return "stProcString";
    }
    return std::to_string(static_cast<int>(type));
}

}  // namespace

// The code is wrapped to fit the signature of Method, so three of the four kinds share one field.
// Data is kept beside it because ClearMessages compares it to find a thread's calls.
TSyncData::TSyncData(TThreadMethod AMethod)
    : SyncType(stMethod), Method{AMethod.Data, [code = std::move(AMethod.Code)](TObject*, const std::string&) { code(); }}
{
}

TSyncData::TSyncData(TNotifyEvent AEvent, TObject* ASender)
    : SyncType(stNotifyEvent),
      Method{AEvent.Data, [code = std::move(AEvent.Code)](TObject* sender, const std::string&) { code(sender); }},
      Sender(ASender)
{
}

TSyncData::TSyncData(TEventString AEvent, TObject* ASender, std::string AParamString)
    : SyncType(stEventString), Method(std::move(AEvent)), Sender(ASender), ParamString(std::move(AParamString))
{
}

TSyncData::TSyncData(TProcString AProc, std::string AParamString)
    : SyncType(stProcString), Proc(std::move(AProc)), ParamString(std::move(AParamString))
{
}

void TSyncData::Execute() const
{
    switch (SyncType) {
    case stMethod: Method.Code(nullptr, {}); return;
    case stNotifyEvent: Method.Code(Sender, {}); return;
    case stEventString: Method.Code(Sender, ParamString); return;
    case stProcString: Proc(ParamString); return;
    }
    // Reached only when SyncType holds none of the four named values.
    RaiseProgrammingError("sync type " + SyncTypeText(SyncType) + " not implemented.");
}

TThreadGUISyncHelper::TThreadGUISyncHelper()
{
    if (!platform::IsMainThread()) {
        RaiseProgrammingError("this call only makes sense when created from main thread.");
    }
}

TThreadGUISyncHelper::~TThreadGUISyncHelper()
{
    std::unique_lock lock(cs);
    // Set under the lock, so Hand refuses calls from here on. Workers already waiting are released
    // without an error: their Synchronize returns normally although the call never ran.
    FClosing = true;
    for (auto& [id, queued] : FDataList) {
        FinishLocked(queued.waiter, nullptr);
    }
    FDataList.clear();
    // A woken worker still has to take cs again to leave its wait: the lock and the condition
    // variables are destroyed only once the last one has.
    FWaitersLeft.wait(lock, [this] { return FWaiting == 0; });
}

void TThreadGUISyncHelper::Synchronize(TThreadMethod AThreadMethod, bool AWaitReturn)
{
    Hand(std::make_unique<TSyncData>(std::move(AThreadMethod)), AWaitReturn);
}

void TThreadGUISyncHelper::Synchronize(TNotifyEvent AEvent, TObject* ASender, bool AWaitReturn)
{
    Hand(std::make_unique<TSyncData>(std::move(AEvent), ASender), AWaitReturn);
}

void TThreadGUISyncHelper::Synchronize(TEventString AEvent, TObject* ASender, const std::string& AData, bool AWaitReturn)
{
    Hand(std::make_unique<TSyncData>(std::move(AEvent), ASender, AData), AWaitReturn);
}

void TThreadGUISyncHelper::Synchronize(TProcString AProc, const std::string& AData, bool AWaitReturn)
{
    Hand(std::make_unique<TSyncData>(std::move(AProc), AData), AWaitReturn);
}

void TThreadGUISyncHelper::Hand(std::unique_ptr<TSyncData> data, bool AWaitReturn)
{
    // The owner thread would wait for a message that only it can handle, so it runs the call at
    // once, and an exception goes straight to the caller. Without waiting, its call is queued like
    // one from another thread.
    if (AWaitReturn && IsOwnerThread()) {
        data->Execute();
        return;
    }
    // Lives on this stack while the queue entry points to it. That holds because a waiting Hand
    // does not return before finished is set.
    TWaiter waiter;
    std::unique_lock lock(cs);
    if (FClosing) {
        RaiseProgrammingError("TThreadGUISyncHelper: a call was handed over while the helper is destroyed.");
    }
    // Each call gets a new id, so a message whose entry was cleared cannot pick up a later call.
    const std::uint64_t id = ++FLastId;
    FDataList.emplace(id, TQueued{std::move(data), AWaitReturn ? &waiter : nullptr});
    // Posted under the lock, so that the message cannot overtake the queue entry it names.
    PostMessage(CM_SYNCHRONIZE, static_cast<std::uintptr_t>(id));
    if (!AWaitReturn) {
        return;
    }
    ++FWaiting;
    // The workers share one condition variable, so a wake-up may be meant for another; each checks
    // its own flag.
    FFinished.wait(lock, [&waiter] { return waiter.finished; });
    if (--FWaiting == 0 && FClosing) {
        FWaitersLeft.notify_all();
    }
    lock.unlock();  // the last touch of the helper: the destructor may go on from here
    // Raises the call's exception again in the worker that asked for it.
    if (waiter.error) {
        std::rethrow_exception(waiter.error);
    }
}

// The caller must hold cs. A null waiter means that nobody waits for the call.
void TThreadGUISyncHelper::FinishLocked(TWaiter* waiter, std::exception_ptr error)
{
    if (waiter) {
        waiter->error = std::move(error);
        waiter->finished = true;
        FFinished.notify_all();
    }
}

void TThreadGUISyncHelper::WndProc(TMessage& message)
{
    if (message.Msg != CM_SYNCHRONIZE) {
        TWindowedObject::WndProc(message);
        return;
    }
    message.Result = 0;
    TQueued call;
    {
        // Taken out of the queue before it runs: nobody else can free it meanwhile, and a call that
        // ClearMessages dropped is no longer found.
        const std::lock_guard guard(cs);
        const auto found = FDataList.find(message.WParam);
        if (found == FDataList.end()) {
            return;
        }
        call = std::move(found->second);
        FDataList.erase(found);
    }
    // An exception must not leave through the event loop: it is logged here and handed to a waiting
    // worker.
    std::exception_ptr error;
    // Runs without cs held, so other threads can queue or clear calls meanwhile, and the call
    // itself may do so too.
    try {
        call.data->Execute();
    } catch (const std::exception& e) {
        error = std::current_exception();
        LogError(lvError, "TThreadGUISyncHelper: a synchronised call raised", e);
    } catch (...) {
        error = std::current_exception();
        LogError(lvError, "TThreadGUISyncHelper: a synchronised call raised an unknown exception");
    }
    const std::lock_guard guard(cs);
    // Reached after a failure as well; otherwise the waiting worker would never wake.
    FinishLocked(call.waiter, std::move(error));
}

// Drops the queued calls whose Data is the given pointer and releases their waiters without an
// error. Calls of kind stProcString carry no such pointer and stay. With 1 and 3 belonging to the
// thread and 2 a stProcString, only 2 remains, and the messages already posted for 1 and 3 find no
// entry. A call WndProc has already taken out is not affected.
void TThreadGUISyncHelper::ClearMessages(const void* AForThread)
{
    const std::lock_guard guard(cs);
    for (auto it = FDataList.begin(); it != FDataList.end();) {
        const TSyncData& data = *it->second.data;
        switch (data.SyncType) {
        case stMethod:
        case stNotifyEvent:
        case stEventString:
            if (data.Method.Data == AForThread) {
                FinishLocked(it->second.waiter, nullptr);
                // erase returns the next entry, so the continue must skip the increment below.
                it = FDataList.erase(it);
                continue;
            }
            break;
        case stProcString: break;
        default: RaiseNotImplemented();
        }
        ++it;
    }
}

// Counts calls not yet started; the one running has already left the queue.
std::size_t TThreadGUISyncHelper::QueuedCount() const
{
    const std::lock_guard guard(cs);
    return FDataList.size();
}

// Null before the unit is initialised and after it is finalised.
TThreadGUISyncHelper* GUISyncHelper()
{
    return globalHelper;
}

void InitializeGUISynchronizableThreadUnit()
{
    LogInfo("GUISynchronizableThread - init");
    KELVARA_ASSERT(platform::IsMainThread(), "GUISynchronizableThread initialised outside the main thread");
    globalHelper = new TThreadGUISyncHelper;
    LogInfo("GUISynchronizableThread - init - done");
}

void FinalizeGUISynchronizableThreadUnit()
{
    LogInfo("GUISynchronizableThread - finit");
    // Blocks until the workers still waiting in Hand have left it.
    delete globalHelper;
    globalHelper = nullptr;
    LogInfo("GUISynchronizableThread - finit- done");
}

}  // namespace kelvara
