// An opener for tests: remembers each address instead of starting a browser.
#pragma once

#include <string>
#include <vector>

#include "shell/ShellOpen.h"

namespace kelvara::test {

class RecordingShellOpen final : public TShellOpen {
public:
    void ShellOpen(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

}  // namespace kelvara::test
