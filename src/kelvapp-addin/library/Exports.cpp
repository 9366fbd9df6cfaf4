// The library's four entry points, the only names it exports (exports.map).
#include "kelvapp-addin/library/KvrOutlookServer.h"
#include "olk/ClassFactory.h"

using kelvara::olk::CLSID;
using kelvara::olk::HRESULT;
using kelvara::olk::IID;

// C linkage keeps the plain name a loader looks up, and default visibility keeps it exported even
// when the build hides symbols.
extern "C" [[gnu::visibility("default")]] HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object)
{
    return kelvara::KvrDllGetClassObject(clsid, iid, object);
}

extern "C" [[gnu::visibility("default")]] HRESULT DllCanUnloadNow()
{
    return kelvara::KvrDllCanUnloadNow();
}

// Registering and unregistering share one function: false is passed here, true by
// DllUnregisterServer.
extern "C" [[gnu::visibility("default")]] HRESULT DllRegisterServer()
{
    return kelvara::KvrDllRegisterServer(false);
}

extern "C" [[gnu::visibility("default")]] HRESULT DllUnregisterServer()
{
    return kelvara::KvrDllRegisterServer(true);
}
