/*
 * Holds one process-wide set of window callbacks that must be installed before the first read; a
 * set with even one callback empty counts as not installed.
 */
#include "CommonOLK/AddinWindows.h"

#include "platform/Exception.h"

namespace kelvara {

namespace {

TAddinWindows& Installed()
{
    static TAddinWindows windows;
    return windows;
}

}  // namespace

const TAddinWindows& AddinWindows()
{
    const TAddinWindows& windows = Installed();
    if (!windows.ShowAbout || !windows.ShowUpdateDialog || !windows.ChooseLanguage)
        throw Exception("the add-in's windows are not installed");
    return windows;
}

void SetAddinWindows(TAddinWindows windows)
{
    Installed() = std::move(windows);
}

}  // namespace kelvara
