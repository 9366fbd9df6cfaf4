// Where the help file opens. The program's help file name ("kelvapp.chm") stands for the HTML
// manual installed beside it in the folder of the same base name with "-help" ("kelvapp-help/"):
// its contents page, its index page, and a topic page per help context, whose anchor is
// "context-" and the number. Pages open with the desktop's handler (xdg-open, given an argument
// vector, never a shell); behind this interface so that tests see what would open instead of
// starting a browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvara {

enum THelpCommand { HH_DISPLAY_TOC, HH_DISPLAY_INDEX };

// The help contexts that the forms carry (a widget's "HelpContext" property) and errors raise.
enum THelpContext : int {
    hcActionsPage = 210,      // the main window's page "1. Actions"
    hcFileMenu = 220,         // the main window's File menu
    hcHelpMenu = 230,         // the main window's Help menu
    hcLanguageText = 530,     // a broken escape in a language file's text
    hcUserInformation = 1350, // the "User Information" dialog
    hcUpdateDialog = 1350,    // the web update dialog
};

class THelpViewer {
public:
    virtual ~THelpViewer() = default;
    // Shows the help file at its contents or index; answers a non-zero handle. Raises on failure.
    virtual std::intptr_t Display(const std::string& helpFile, THelpCommand command) = 0;
    // Shows the topic of a help context (an unknown one shows the contents). Raises on failure.
    // A viewer that knows no topics shows the contents.
    virtual std::intptr_t DisplayContext(const std::string& helpFile, int /*context*/)
    {
        return Display(helpFile, HH_DISPLAY_TOC);
    }

    // The viewer in force; nullptr restores the desktop's.
    static THelpViewer& current();
    static void setCurrent(THelpViewer* viewer);
};

// The manual's folder for a help file name, with a trailing delimiter: "/p/kelvapp.chm" gives
// "/p/kelvapp-help/".
std::string HelpManualFolder(const std::string& helpFile);
// The page of the manual as a file URL: contents.html or keywords.html. A help file that is not
// a ".chm" is its own page.
std::string HelpPageUrl(const std::string& helpFile, THelpCommand command);
// The topic page and anchor of a help context as a file URL.
std::string HelpContextUrl(const std::string& helpFile, int context);
// The help contexts that have a topic.
std::vector<int> KnownHelpContexts();

class TXdgHelpViewer final : public THelpViewer {
public:
    // Open the URL with the desktop's opener and answer the shell's result (above 32). Raise
    // Exception naming the manual's page and the reason when the opener fails.
    std::intptr_t Display(const std::string& helpFile, THelpCommand command) override;
    std::intptr_t DisplayContext(const std::string& helpFile, int context) override;
};

// The application's help file (the program folder and the identity's help file name).
const std::string& ApplicationHelpFile();
void SetApplicationHelpFile(std::string fileName);

// The application's help file at its contents or index, or at a help context, through the viewer
// in force. A failure is shown as "Error displaying HTML Help:" and the reason, and answers 0.
std::intptr_t ShowHelp(THelpCommand command);
std::intptr_t ShowHelpContext(int context);

}  // namespace kelvara
