/*
 * Keeps one process-wide state object behind a file-local pointer: initialisation builds it with
 * its lock and containers, finalisation destroys them, and a pointer obtained from the accessor
 * dangles afterwards.
 */
#include "Common/SharePoint.h"

#include "Common/Logging.h"

namespace kelvara {

namespace {
std::unique_ptr<TSharePointState> state;
}

TSharePointState* SharePointState()
{
    return state.get();
}

void InitializeSharePointUnit()
{
    LogInfo("sharepoint - init");
    state = std::make_unique<TSharePointState>();
    // The members start out null, so each is allocated before callers dereference it.
    state->Lock = std::make_unique<std::mutex>();
    state->Objects = std::make_unique<std::vector<TObject*>>();
    state->SortedNames = std::make_unique<std::set<std::string>>();
    state->Flags = std::make_unique<std::map<std::string, bool>>();
    state->Names = std::make_unique<std::vector<std::string>>();
    LogInfo("sharepoint - init - done");
}

void FinalizeSharePointUnit()
{
    LogInfo("sharepoint - finit");
    if (state) {
        state->Lock.reset();
        state->Objects.reset();
        state->SortedNames.reset();
        state->Flags.reset();
        state->Names.reset();
        state.reset();
    }
    LogInfo("sharepoint - finit - done");
}

}  // namespace kelvara
