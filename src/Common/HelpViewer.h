// Where the help file opens: the program's manual is HTML beside the program, opened with the
// desktop's handler (xdg-open, given an argument vector, never a shell). Behind this interface so
// that tests see what would open instead of starting a browser.
#pragma once

#include <cstdint>
#include <string>

namespace kelvara {

enum THelpCommand { HH_DISPLAY_TOC, HH_DISPLAY_INDEX };

class THelpViewer {
public:
    virtual ~THelpViewer() = default;
    // Shows the help file at its contents or index; answers a non-zero handle. Raises on failure.
    virtual std::intptr_t Display(const std::string& helpFile, THelpCommand command) = 0;

    // The viewer in force; nullptr restores the desktop's.
    static THelpViewer& current();
    static void setCurrent(THelpViewer* viewer);
};

// The manual for a help file name: the name with ".html" for ".chm", as a file URL, with the
// fragment "index" for the index.
std::string HelpPageUrl(const std::string& helpFile, THelpCommand command);

class TXdgHelpViewer final : public THelpViewer {
public:
    // Opens HelpPageUrl with the desktop's opener and answers the shell's result (above 32).
    // Raises Exception naming the help file when the opener fails.
    std::intptr_t Display(const std::string& helpFile, THelpCommand command) override;
};

// The application's help file (the program folder and the identity's help file name).
const std::string& ApplicationHelpFile();
void SetApplicationHelpFile(std::string fileName);

}  // namespace kelvara
