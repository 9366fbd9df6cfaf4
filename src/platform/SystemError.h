// The calling thread's last system error and its text, as the Windows API offers them.
#pragma once

#include <string>

namespace kelvara::platform {

// errno of the calling thread (0: none).
int GetLastError();
void SetLastError(int code);
// The system's message for an error code.
std::string SysErrorMessage(int code);

}  // namespace kelvara::platform
