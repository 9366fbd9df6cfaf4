// COM calls of the mail program and the automation library: failures raised, and MAPI clean-up.
#pragma once

#include "olk/HResult.h"

namespace kelvara {

// Raises EOleSysError when the call's result is a failure: with the callee's description of the
// failure (olk::GetErrorInfo; the call and its code are logged), else "<member> failed: 0x<code>".
void OleCheck(olk::HRESULT hr, const char* member);

// Creates a MAPI utilities object, runs its clean-up and releases it. Raises the loader's errors
// and EOleSysError when the clean-up fails.
void CleanupMAPI();

}  // namespace kelvara
