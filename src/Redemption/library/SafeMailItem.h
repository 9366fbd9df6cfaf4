// The safe mail item: sets the recipients and the body of a mail program's item through the item's
// MAPI object, where the program's own automation would ask the user first.
#pragma once

#include "Redemption/RedemptionInterfaces.h"
#include "olk/ComObject.h"
#include "olk/MapiMessage.h"

namespace kelvara::redemption {

class TSafeMailItem : public olk::ComObject<ISafeMailItem> {
public:
    olk::HRESULT get_Item(olk::IUnknown** item) override;
    olk::HRESULT put_Item(olk::IUnknown* item) override;
    olk::HRESULT get_Recipients(ISafeRecipients** recipients) override;
    olk::HRESULT put_Body(const std::string& body) override;

private:
    olk::ComPtr<olk::IUnknown> item_;
    olk::ComPtr<olk::IMAPIMessage> message_;  // the item's MAPI object
};

}  // namespace kelvara::redemption
