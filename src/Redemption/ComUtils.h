// COM calls of the mail program and the automation library: failures raised, and MAPI clean-up.
#pragma once

#include "olk/HResult.h"

namespace kelvara {

// Raises EOleSysError "<member> failed: 0x<code>" when the call's result is a failure.
void OleCheck(olk::HRESULT hr, const char* member);

// Creates a MAPI utilities object, runs its clean-up and releases it. Raises the loader's errors
// and EOleSysError when the clean-up fails.
void CleanupMAPI();

}  // namespace kelvara
