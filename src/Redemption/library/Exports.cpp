// The library's one export: the class objects of the safe mail item and the MAPI utilities.
#include "Redemption/RedemptionInterfaces.h"
#include "Redemption/library/Guarded.h"
#include "Redemption/library/MAPIUtils.h"
#include "Redemption/library/SafeMailItem.h"
#include "olk/ClassFactory.h"

using namespace kelvara;

extern "C" __attribute__((visibility("default"))) olk::HRESULT DllGetClassObject(const olk::CLSID& clsid,
                                                                                 const olk::IID& iid,
                                                                                 void** object)
{
    return redemption::Guarded("DllGetClassObject", [&] {
        if (!object) return olk::E_POINTER;
        *object = nullptr;
        if (clsid == CLSID_SafeMailItem) {
            return olk::MakeComObject<olk::ClassFactory<redemption::TSafeMailItem>>()->QueryInterface(iid,
                                                                                                      object);
        }
        if (clsid == CLSID_MAPIUtils) {
            return olk::MakeComObject<olk::ClassFactory<redemption::TMAPIUtils>>()->QueryInterface(iid,
                                                                                                   object);
        }
        return olk::CLASS_E_CLASSNOTAVAILABLE;
    });
}
