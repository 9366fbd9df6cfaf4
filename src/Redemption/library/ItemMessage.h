// The changeable MAPI object behind a mail program's item.
#pragma once

#include "olk/ComPtr.h"
#include "olk/MapiMessage.h"

namespace kelvara::redemption {

// The item's MAPIObject as a changeable message, or none when the item has none.
olk::ComPtr<olk::IMAPIMessage> MessageOfItem(olk::IUnknown* item);

}  // namespace kelvara::redemption
