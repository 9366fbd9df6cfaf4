/*
 * Finds the running program's identifier through a hook that must be installed first.
 * ActualApplicationID replaces the placeholder qvaCurrent by that identifier and passes other
 * values through.
 */
#include "CommonUtils/QuorvaneApplication.h"

#include "platform/Exception.h"

namespace kelvara {

TGetApplicationIDProc GetCurrentApplicationIDProc = nullptr;

TQuorvaneApplication CurrentApplicationID()
{
    KELVARA_ASSERT(GetCurrentApplicationIDProc != nullptr, "No settings class registered as \"TSettings\"");
    const TQuorvaneApplication id = GetCurrentApplicationIDProc();
    // A hook answering qvaCurrent would hand callers the placeholder they wanted resolved.
    KELVARA_ASSERT(id != qvaCurrent, "Must implement this in each TSettings class");
    return id;
}

TQuorvaneApplication ActualApplicationID(TQuorvaneApplication application)
{
    return application == qvaCurrent ? CurrentApplicationID() : application;
}

}  // namespace kelvara
