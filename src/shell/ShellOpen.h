// Where links and web commands go: the desktop's handler for the address (xdg-open), behind a
// narrow interface so that tests see the address instead of starting a browser.
#pragma once

#include <string>

namespace kelvara {

class TShellOpen {
public:
    virtual ~TShellOpen() = default;
    virtual void ShellOpen(const std::string& url) = 0;

    // The main window's opener; nullptr restores TClipboardShellOpen.
    static TShellOpen& current();
    static void setCurrent(TShellOpen* opener);
};

// Opens the address with the desktop's handler; a failure is logged (the chart's links).
class TDesktopShellOpen final : public TShellOpen {
public:
    void ShellOpen(const std::string& url) override;
};

// Opens the address with the desktop's handler; on failure leaves it on the clipboard and raises
// (ShellExecOrClipboard), so the user can paste it into a browser (the main window's commands).
class TClipboardShellOpen final : public TShellOpen {
public:
    void ShellOpen(const std::string& url) override;
};

}  // namespace kelvara
