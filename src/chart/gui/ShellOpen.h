// Where the chart's links go: the desktop's handler for the address (xdg-open), behind a narrow
// interface so that tests see the address instead of starting a browser.
#pragma once

#include <string>

namespace kelvara {

class TShellOpen {
public:
    virtual ~TShellOpen() = default;
    virtual void ShellOpen(const std::string& url) = 0;
};

// Opens the address with the desktop's handler; a failure is logged.
class TDesktopShellOpen final : public TShellOpen {
public:
    void ShellOpen(const std::string& url) override;
};

}  // namespace kelvara
