// Creating the automation library's objects by an enumeration value, and setting the library's
// location at start-up.
#pragma once

#include <string>

#include "Redemption/RedemptionInterfaces.h"
#include "olk/ComPtr.h"

namespace kelvara {

enum TRedemptionObject {
    roRDOSession,
    roSafeMailItem,
    roSafeContactItem,
    roSafeAppointmentItem,
    roSafeTaskItem,
    roSafeJournalItem,
    roSafeMeetingItem,
    roSafePostItem,
    roSafeReportItem,
    roSafeMAPIFolder,
    roSafeCurrentUser,
    roSafeDistList,
    roAddressLists,
    roMAPITable,
    roMAPIUtils,
    roSafeInspector,
    roSafeExplorer,
    roAttachment,
};

// The value's name ("roSafeMailItem").
std::string RedemptionObjectName(TRedemptionObject object);

// A new library object through the loader's creation "new_" + the name without "ro". Raises the
// loader's errors; an EAssertionFailed when the loader lacks that creation.
olk::ComPtr<olk::IUnknown> CreateRedemptionObject(TRedemptionObject object);
olk::ComPtr<ISafeMailItem> CreateSafeMailItem();
olk::ComPtr<IMAPIUtils> CreateMAPIUtils();

template <class T>
void ReleaseRedemptionObject(olk::ComPtr<T>& object)
{
    object.reset();
}

// Unit initialisation (after the loader's): both locations from the running module.
void InitializeRedemptionUtilsUnit();

}  // namespace kelvara
