#include "Redemption/ComUtils.h"

#include "Redemption/RedemptionUtils.h"
#include "platform/OleException.h"

namespace kelvara {

void OleCheck(olk::HRESULT hr, const char* member)
{
    if (olk::FAILED(hr)) throw EOleSysError(std::string(member) + " failed: 0x" + olk::HResultHex(hr), hr);
}

void CleanupMAPI()
{
    olk::ComPtr<IMAPIUtils> utils = CreateMAPIUtils();
    if (const olk::HRESULT hr = utils->Cleanup(); olk::FAILED(hr)) {
        throw EOleSysError("MAPI clean-up failed: 0x" + olk::HResultHex(hr), hr);
    }
}

}  // namespace kelvara
