/*
 * Turns failing results of COM calls into EOleSysError exceptions, preferring the reason the
 * callee left to the bare code.
 */
#include "Redemption/ComUtils.h"

#include "Common/Logging.h"
#include "Redemption/RedemptionUtils.h"
#include "olk/ErrorInfo.h"
#include "platform/OleException.h"

namespace kelvara {

void OleCheck(olk::HRESULT hr, const char* member)
{
    // Only failure codes raise; S_FALSE and other success codes pass, so callers must still check
    // what they received.
    if (!olk::FAILED(hr)) return;
    const std::string call = std::string(member) + " failed: 0x" + olk::HResultHex(hr);
    const std::string reason = olk::GetErrorInfo();
    if (reason.empty()) throw EOleSysError(call, hr);
    // The user reads why; the call and its code are for the log.
    Log(call + ": " + reason, lvError);
    throw EOleSysError(reason, hr);
}

void CleanupMAPI()
{
    olk::ComPtr<IMAPIUtils> utils = CreateMAPIUtils();
    if (const olk::HRESULT hr = utils->Cleanup(); olk::FAILED(hr)) {
        throw EOleSysError("MAPI clean-up failed: 0x" + olk::HResultHex(hr), hr);
    }
}

}  // namespace kelvara
