// A help viewer for tests: remembers the address of each page it is asked to show (the manual's
// contents or index page, a help context's topic) instead of starting a browser; with fail set it
// raises as a viewer that cannot open anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/HelpViewer.h"
#include "platform/Exception.h"

namespace kelvara::test {

class RecordingHelpViewer final : public THelpViewer {
public:
    std::intptr_t Display(const std::string& helpFile, THelpCommand command) override
    {
        if (fail) throw Exception("no viewer");
        shown.push_back(HelpPageUrl(helpFile, command));
        return 77;
    }
    std::intptr_t DisplayContext(const std::string& helpFile, int context) override
    {
        if (fail) throw Exception("no viewer");
        shown.push_back(HelpContextUrl(helpFile, context));
        return 78;
    }

    std::vector<std::string> shown;
    bool fail = false;
};

}  // namespace kelvara::test
