/*
 * Decides which object answers for each of the three services. Each setCurrent stores a pointer in
 * its interface's Slot, and current() hands out that object or, while none is installed, the
 * built-in default.
 */
#include "shell/gui/MainWindowServices.h"

#include "Common/Logging.h"
#include "shell/gui/HelpPanel.h"
#include "shell/gui/UpdateForm.h"

namespace kelvara {

namespace {

// The framework's own "Need Help?" panel.
class HelpPanelForms final : public THelpPanelFactory {
public:
    QWidget* CreateHelpPanel(QWidget* owner, const TOnlineLinkHandler& onClick) override
    {
        auto* panel = createForm<ThelpPanelForm>(owner);
        panel->OnClick = onClick;
        return panel;
    }
};

class NoSupportEmail final : public TSupportEmail {
public:
    void SendEmail(const TSupportEmailRequest& request) override
    {
        LogFmt("Support e-mail to %s not available", {request.address}, lvInfo);
    }
};

// The installed service of an interface, else its do-nothing default.
template <class Interface, class Default>
struct Slot {
    // Returns the pointer by reference, so that current() can read it and setCurrent assign it
    // through the same function. Each pair of template arguments has its own pointer, null at
    // first.
    static Interface*& installed()
    {
        static Interface* service = nullptr;
        return service;
    }
    static Interface& current()
    {
        // Made at the first call of current(), even when a service is installed, and kept to the
        // end of the process.
        static Default fallback;
        return installed() ? *installed() : fallback;
    }
};

using HelpPanelSlot = Slot<THelpPanelFactory, HelpPanelForms>;
using UpdateCheckSlot = Slot<TUpdateCheck, TUpdateDialogCheck>;
using SupportEmailSlot = Slot<TSupportEmail, NoSupportEmail>;

}  // namespace

THelpPanelFactory& THelpPanelFactory::current() { return HelpPanelSlot::current(); }
// Only the pointer is stored: the installed object must outlive its use here, and nullptr brings
// the default back.
void THelpPanelFactory::setCurrent(THelpPanelFactory* factory) { HelpPanelSlot::installed() = factory; }
TUpdateCheck& TUpdateCheck::current() { return UpdateCheckSlot::current(); }
void TUpdateCheck::setCurrent(TUpdateCheck* check) { UpdateCheckSlot::installed() = check; }
TSupportEmail& TSupportEmail::current() { return SupportEmailSlot::current(); }
void TSupportEmail::setCurrent(TSupportEmail* email) { SupportEmailSlot::installed() = email; }

}  // namespace kelvara
