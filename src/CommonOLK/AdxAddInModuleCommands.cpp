// The standard commands' handlers of TAdxAddInModule. What each command does comes with the
// add-in's own module; until then a click is logged and tells the user the command is not there.
#include "Common/Logging.h"
#include "CommonOLK/AdxAddInModule.h"
#include "CommonOLK/ErrorReporting.h"

namespace kelvara {

namespace {

void NotAvailable(const char* command)
{
    LogInfo(std::string(command) + ": not available in this build");
    AddInMessageBox(std::string(command) + " is not available in this build.", "Lintrove", mtInformation, mbOK);
}

}  // namespace

void TAdxAddInModule::HelpClick(TadxComponent*) { NotAvailable("HelpClick"); }
void TAdxAddInModule::WebClick(TadxComponent*) { NotAvailable("WebClick"); }
void TAdxAddInModule::HomeClick(TadxComponent*) { NotAvailable("HomeClick"); }
void TAdxAddInModule::UpdateClick(TadxComponent*) { NotAvailable("UpdateClick"); }
void TAdxAddInModule::Changelanguage1Click(TadxComponent*) { NotAvailable("Changelanguage1Click"); }
void TAdxAddInModule::OnAbout(TadxComponent*) { NotAvailable("OnAbout"); }
void TAdxAddInModule::OnCrashMe(TadxComponent*) { NotAvailable("OnCrashMe"); }
void TAdxAddInModule::OnNotImplemented(TadxComponent*) { NotAvailable("OnNotImplemented"); }
void TAdxAddInModule::OnNotImplementedRibbon(TadxComponent*) { NotAvailable("OnNotImplementedRibbon"); }
void TAdxAddInModule::onAboutButton(QObject*, int) { NotAvailable("onAboutButton"); }

}  // namespace kelvara
