/*
 * Keeps one process-wide pointer to the opener in use, with two openers that differ in how they
 * treat failure.
 */
#include "shell/ShellOpen.h"

#include "Common/Logging.h"
#include "shell/ShellExc.h"

namespace kelvara {

namespace {

TShellOpen*& CurrentShellOpen()
{
    static TShellOpen* opener = nullptr;
    return opener;
}

}  // namespace

TShellOpen& TShellOpen::current()
{
    static TClipboardShellOpen fallback;
    // The static fallback serves while no opener is set; a set opener is not owned and must
    // outlive its use here.
    return CurrentShellOpen() ? *CurrentShellOpen() : fallback;
}

void TShellOpen::setCurrent(TShellOpen* opener)
{
    CurrentShellOpen() = opener;
}

void TDesktopShellOpen::ShellOpen(const std::string& url)
{
    if (const int result = ShellExecOpen(url); result <= 32)
        LogFmt("Cannot open \"%s\" (shell result %d)", {url, result}, lvWarning);
}

void TClipboardShellOpen::ShellOpen(const std::string& url)
{
    ShellExecOrClipboard(url);
}

}  // namespace kelvara
