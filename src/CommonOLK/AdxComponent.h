// The add-in pack's role, in our own small form: a module owns named components (ribbon tabs,
// context menus, command bars) that describe the add-in's user interface as data; the pack turns
// them into the host's ribbons and command bars and dispatches their clicks.
#pragma once

#include <functional>
#include <string>

namespace kelvara {

namespace olk {
struct IRibbonControl;
}

class TadxComponent {
public:
    TadxComponent() = default;
    TadxComponent(const TadxComponent&) = delete;
    TadxComponent& operator=(const TadxComponent&) = delete;
    virtual ~TadxComponent() = default;

    // The component's name in its module ("rbExplorer"); empty for controls made at run time.
    std::string Name;
};

// A click of a control. sender: the control clicked; ribbonControl: the host's ribbon control
// (its id and window) for a ribbon click, none for a command-bar click.
using TadxClickEvent = std::function<void(TadxComponent* sender, olk::IRibbonControl* ribbonControl)>;

}  // namespace kelvara
