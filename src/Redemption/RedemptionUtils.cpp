#include "Redemption/RedemptionUtils.h"

#include <array>

#include "CommonUtils/persistence/DataFileLocator.h"
#include "Redemption/RedemptionLoader.h"
#include "platform/Exception.h"
#include "platform/OleException.h"

namespace kelvara {

namespace {

constexpr std::array<const char*, roAttachment + 1> kNames{
    "roRDOSession",     "roSafeMailItem",    "roSafeContactItem", "roSafeAppointmentItem",
    "roSafeTaskItem",   "roSafeJournalItem", "roSafeMeetingItem", "roSafePostItem",
    "roSafeReportItem", "roSafeMAPIFolder",  "roSafeCurrentUser", "roSafeDistList",
    "roAddressLists",   "roMAPITable",       "roMAPIUtils",       "roSafeInspector",
    "roSafeExplorer",   "roAttachment",
};

TRedemptionLoader& Loader()
{
    TRedemptionLoader* loader = theRedemptionLoader();
    KELVARA_ASSERT(loader, "RedemptionUtils: the loader unit is not initialised");
    return *loader;
}

template <class T>
olk::ComPtr<T> As(const olk::ComPtr<olk::IUnknown>& object)
{
    olk::ComPtr<T> typed;
    if (olk::FAILED(object.As(typed))) throw EIntfCastError("Interface not supported");
    return typed;
}

}  // namespace

std::string RedemptionObjectName(TRedemptionObject object)
{
    return kNames.at(static_cast<std::size_t>(object));
}

olk::ComPtr<olk::IUnknown> CreateRedemptionObject(TRedemptionObject object)
{
    const std::string operation = "new_" + RedemptionObjectName(object).substr(2);
    const auto create = TRedemptionLoader::FindOperation(operation);
    KELVARA_ASSERT(create, "RedemptionUtils");
    return (Loader().*create)();
}

olk::ComPtr<ISafeMailItem> CreateSafeMailItem()
{
    return As<ISafeMailItem>(CreateRedemptionObject(roSafeMailItem));
}

olk::ComPtr<IMAPIUtils> CreateMAPIUtils() { return As<IMAPIUtils>(CreateRedemptionObject(roMAPIUtils)); }

void InitializeRedemptionUtilsUnit()
{
    const TRedemptionLocations locations = RedemptionLocationsFor(GetModuleLongName());
    Loader().SetDllLocation64Bit(locations.Location64Bit);
    Loader().SetDllLocation32Bit(locations.Location32Bit);
}

}  // namespace kelvara
