#include "Redemption/library/ItemMessage.h"

namespace kelvara::redemption {

olk::ComPtr<olk::IMAPIMessage> MessageOfItem(olk::IUnknown* item)
{
    olk::ComPtr<olk::IMAPIMessage> message;
    if (item) olk::ComPtr<olk::IUnknown>(item).As(message);
    return message;
}

}  // namespace kelvara::redemption
