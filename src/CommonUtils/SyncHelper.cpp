/*
 * Lets worker threads get queued calls run on the thread that loaded the library. The wake-up hook
 * posts an event to the current receiver, and Qt delivers it on the receiver's own thread, where
 * event() runs the queue. The receiver pointer is shared between threads and guarded by one lock.
 * Initialisation creates the receiver and finalisation deletes it.
 */
#include "CommonUtils/SyncHelper.h"

#include <mutex>

#include <QCoreApplication>
#include <QEvent>

#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/logging/SimpleLogging.h"
#include "platform/Exception.h"
#include "platform/ModulePath.h"
#include "platform/Synchronize.h"
#include "platform/ThreadHandOver.h"

namespace kelvara {

namespace {

// The window message WM_USER: "a call is waiting".
constexpr auto WakeEvent = static_cast<QEvent::Type>(QEvent::User);

// The receiver of wake-ups. A worker posts while holding the lock, so the destructor, which clears
// the receiver under the same lock, never lets an event be posted to an object being destroyed.
std::mutex instanceLock;
TSyncHelper* instance = nullptr;
TSyncHelper* unitHelper = nullptr;

}  // namespace

TSyncHelper::TSyncHelper()
{
    const platform::TWakeMainThreadProc hook = platform::GetWakeMainThread();
    KELVARA_ASSERT(hook == nullptr || hook == platform::ApplicationWakeMainThread,
                   "TSyncHelper: the wake-main-thread hook is held by something else");
    {
        const std::lock_guard guard(instanceLock);
        // Set before the hook is installed, so the first wake-up through it already finds a
        // receiver.
        instance = this;
    }
    platform::SetWakeMainThread(WakeMainThread);
}

TSyncHelper::~TSyncHelper()
{
    {
        const std::lock_guard guard(instanceLock);
        // From here a wake-up still arriving through the hook finds null and posts nothing.
        instance = nullptr;
    }
    if (platform::GetWakeMainThread() != WakeMainThread) {
        TLogger::GetLogger()->logError("TSyncHelper: the wake-main-thread hook was changed by something else");
        return;
    }
    platform::SetWakeMainThread(nullptr);
}

void TSyncHelper::WakeMainThread()
{
    const std::lock_guard guard(instanceLock);
    if (instance) {
        auto* wake = new QEvent(WakeEvent);
        // Announced before posting, because the receiving thread may handle the event as soon as
        // it is queued.
        platform::AnnounceHandOver();
        QCoreApplication::postEvent(instance, wake);
    }
}

bool TSyncHelper::event(QEvent* e)
{
    platform::AcceptHandOver();
    if (e->type() == WakeEvent) {
        platform::CheckSynchronize();
        return true;
    }
    return QObject::event(e);
}

void InitializeD6DLLSynchronizerUnit()
{
    WriteSimpleLog("D6DLLSynchronizer - init");
    if (platform::CurrentModulePath() != platform::ProgramPath()) {
        // Comes before the receiver is created, so the loading thread already counts as main when
        // wake-ups begin.
        platform::SetMainThread();
        unitHelper = new TSyncHelper;
    }
    WriteSimpleLog("D6DLLSynchronizer - init - done");
}

void FinalizeD6DLLSynchronizerUnit()
{
    WriteSimpleLog("D6DLLSynchronizer - finit");
    // In a program this is still null, and deleting null does nothing.
    delete unitHelper;
    unitHelper = nullptr;
    WriteSimpleLog("D6DLLSynchronizer - finit - done");
}

}  // namespace kelvara
