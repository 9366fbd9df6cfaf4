// MAPI clean-up through the automation library.
#pragma once

namespace kelvara {

// Creates a MAPI utilities object, runs its clean-up and releases it. Raises the loader's errors
// and EOleSysError when the clean-up fails.
void CleanupMAPI();

}  // namespace kelvara
