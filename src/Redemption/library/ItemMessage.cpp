#include "Redemption/library/ItemMessage.h"

#include "olk/Outlook.h"

namespace kelvara::redemption {

olk::ComPtr<olk::IMAPIMessage> MessageOfItem(olk::IUnknown* item)
{
    olk::ComPtr<olk::IOutlookItem> outlookItem;
    if (!item || olk::FAILED(olk::ComPtr<olk::IUnknown>(item).As(outlookItem))) return {};
    olk::ComPtr<olk::IUnknown> mapiObject;
    if (olk::FAILED(outlookItem->get_MAPIObject(mapiObject.put())) || !mapiObject) return {};
    return mapiObject.As<olk::IMAPIMessage>();
}

}  // namespace kelvara::redemption
