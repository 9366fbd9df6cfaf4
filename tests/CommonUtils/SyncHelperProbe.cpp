// A shared library linking the framework, as the add-in does: its synchroniser unit must create the
// hidden receiver and take over the wake-up hook, and hand a worker's call to the loading thread.
#include <thread>

#include "CommonUtils/SyncHelper.h"
#include "platform/Synchronize.h"

extern "C" [[gnu::visibility("default")]] bool kelvara_probe_sync_init()
{
    kelvara::InitializeD6DLLSynchronizerUnit();
    return kelvara::platform::GetWakeMainThread() != nullptr;
}

namespace {
std::thread worker;
}

// Starts a worker that hands a call to the loading thread; the caller runs its event loop.
extern "C" [[gnu::visibility("default")]] void kelvara_probe_sync_call(void (*ran)(bool onLoadingThread))
{
    const auto loading = std::this_thread::get_id();
    worker = std::thread([ran, loading] {
        kelvara::platform::Synchronize([ran, loading] { ran(std::this_thread::get_id() == loading); });
    });
}

extern "C" [[gnu::visibility("default")]] bool kelvara_probe_sync_finit()
{
    if (worker.joinable()) {
        worker.join();  // before the library goes away
    }
    kelvara::FinalizeD6DLLSynchronizerUnit();
    return kelvara::platform::GetWakeMainThread() == nullptr;
}
