/*
 * Hands the address to ShellExecOpen and logs a warning for results of 32 or less.
 */
#include "chart/gui/ShellOpen.h"

#include "Common/Logging.h"
#include "shell/ShellExc.h"

namespace kelvara {

void TDesktopShellOpen::ShellOpen(const std::string& url)
{
    if (const int result = ShellExecOpen(url); result <= 32)
        LogFmt("Cannot open \"%s\" (shell result %d)", {url, result}, lvWarning);
}

}  // namespace kelvara
