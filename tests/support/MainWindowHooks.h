// The process-wide hooks a main-window test replaces (modal runner, message boxes, shell open, help
// viewer, command line, application object), put back as a fresh process has them.
#pragma once

#include "Common/HelpViewer.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/CommandLine.h"
#include "shell/ShellOpen.h"
#include "shell/gui/Application.h"
#include "shell/gui/BaseForm.h"

namespace kelvara::test {

inline void ResetMainWindowHooks()
{
    SetModalRunner(nullptr);
    TMessageDialogs::setCurrent(nullptr);
    TShellOpen::setCurrent(nullptr);
    THelpViewer::setCurrent(nullptr);
    platform::ResetParamList();
    Application().Reset();
}

}  // namespace kelvara::test
