// The MAPI utilities: properties of a host item's MAPI object read by tag, its tag list, and the
// clean-up (which has nothing to release here: the library keeps no session).
#pragma once

#include "Redemption/RedemptionInterfaces.h"
#include "olk/ComObject.h"

namespace kelvara::redemption {

class TMAPIUtils : public olk::ComObject<IMAPIUtils> {
public:
    olk::HRESULT GetProperty(olk::IUnknown* mapiObject, TPropTag tag, olk::Variant* value) override;
    olk::HRESULT GetPropertyTags(olk::IUnknown* mapiObject, bool unicode, IPropTagList** tags) override;
    olk::HRESULT Cleanup() override;
};

}  // namespace kelvara::redemption
