// The windows the add-in module's standard commands open: the About box, the update dialog and the
// language dialog. They are the framework's own windows (shell/gui); the add-in's units install them
// (gui/AddinUnits.h), so that the module itself links no widgets.
#pragma once

#include <functional>
#include <optional>
#include <string>

class QObject;

namespace kelvara {

struct TAddinWindows {
    // The About box, modal; a second call while it is showing does nothing.
    std::function<void()> ShowAbout;
    // The update dialog without an owner: it shows itself and frees itself when closed.
    std::function<void()> ShowUpdateDialog;
    // The language dialog with current selected, modal; the language chosen with OK, none when
    // cancelled. onlineLink receives the "More languages online..." link (its Tag is 13).
    std::function<std::optional<std::string>(const std::string& current, std::function<void(QObject*)> onlineLink)>
        ChooseLanguage;
};

// The windows installed; raises "the add-in's windows are not installed" while none are.
const TAddinWindows& AddinWindows();
void SetAddinWindows(TAddinWindows windows);

}  // namespace kelvara
