// The library KvrOutlook as an in-process server: its units, the registration switch beside it,
// and what its four exported entry points do. The library is in use from the host's first call
// until it answers that it can be unloaded (or a registration ends with no object alive): the
// units run for that time, and a later call starts them again. While a modal window is open the
// library stays in use, since the code waiting for it may be its own; when it ends, its windows
// close before its units end. None of these lets an exception out.
#pragma once

#include "olk/Guid.h"
#include "olk/HResult.h"
#include "platform/UnitInit.h"

namespace kelvara {

// The framework's add-in units, the document classes, the windows and the add-in's own unit, in
// their order.
void AddKvrOutlookUnits(platform::UnitInitList& units);

// Starts the units unless they run, and writes the registration switch when it is missing. Every
// entry point calls it first.
void StartKvrOutlook() noexcept;
// Closes the add-in's windows and ends the units when they run.
void EndKvrOutlook() noexcept;

olk::HRESULT KvrDllGetClassObject(const olk::CLSID& clsid, const olk::IID& iid, void** object) noexcept;
olk::HRESULT KvrDllCanUnloadNow() noexcept;
// Registers (or unregisters) per user when the registration switch says so, else, and after any
// failure there, machine-wide through the standard registration.
olk::HRESULT KvrDllRegisterServer(bool unregister) noexcept;

}  // namespace kelvara
