#include "CommonUtils/SyncHelper.h"

#include <atomic>

#include <QCoreApplication>
#include <QEvent>

#include "CommonUtils/Logger.h"
#include "CommonUtils/SimpleLogging.h"
#include "platform/Exception.h"
#include "platform/ModulePath.h"
#include "platform/Synchronize.h"

namespace kelvara {

namespace {

// The window message WM_USER: "a call is waiting".
constexpr auto WakeEvent = static_cast<QEvent::Type>(QEvent::User);

std::atomic<TSyncHelper*> instance{nullptr};
TSyncHelper* unitHelper = nullptr;

}  // namespace

TSyncHelper::TSyncHelper()
{
    const platform::TWakeMainThreadProc hook = platform::GetWakeMainThread();
    KELVARA_ASSERT(hook == nullptr || hook == platform::ApplicationWakeMainThread,
                   "TSyncHelper: the wake-main-thread hook is held by something else");
    instance.store(this);
    platform::SetWakeMainThread(WakeMainThread);
}

TSyncHelper::~TSyncHelper()
{
    instance.store(nullptr);
    if (platform::GetWakeMainThread() != WakeMainThread) {
        TLogger::GetLogger()->logError("TSyncHelper: the wake-main-thread hook was changed by something else");
        return;
    }
    platform::SetWakeMainThread(nullptr);
}

void TSyncHelper::WakeMainThread()
{
    if (TSyncHelper* helper = instance.load()) {
        QCoreApplication::postEvent(helper, new QEvent(WakeEvent));
    }
}

bool TSyncHelper::event(QEvent* e)
{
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
        platform::SetMainThread();
        unitHelper = new TSyncHelper;
    }
    WriteSimpleLog("D6DLLSynchronizer - init - done");
}

void FinalizeD6DLLSynchronizerUnit()
{
    WriteSimpleLog("D6DLLSynchronizer - finit");
    delete unitHelper;
    unitHelper = nullptr;
    WriteSimpleLog("D6DLLSynchronizer - finit - done");
}

}  // namespace kelvara
