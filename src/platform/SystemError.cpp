#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace kelvara::platform {

int GetLastError()
{
    return errno;
}

void SetLastError(int code)
{
    errno = code;
}

std::string SysErrorMessage(int code)
{
    char buffer[256];
    // GNU strerror_r: answers either its buffer or a static text.
    return ::strerror_r(code, buffer, sizeof buffer);
}

}  // namespace kelvara::platform
