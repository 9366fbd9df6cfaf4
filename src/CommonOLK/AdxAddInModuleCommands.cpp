// What the add-in module's standard commands do when clicked: help, the web pages, the update
// check, the language, About and the crash test; the About box's buttons and the help dispatcher
// they reach; and the answer of a command placed where it is not available.
#include <QObject>
#include <QVariant>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "Common/HelpViewer.h"
#include "Common/InstallFolder.h"
#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonOLK/AddinWindows.h"
#include "CommonOLK/AdxAddInModule.h"
#include "CommonOLK/AdxCommandBars.h"
#include "CommonOLK/ErrorReporting.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/MessageDialogs.h"
#include "olk/Office.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "shell/ShellExc.h"
#include "shell/StringLoader.h"

namespace kelvara {

namespace {

const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

// The class name as the code writes it ("TadxRibbonButton").
std::string ClassNameOf(const TadxComponent& object)
{
    // typeid on a reference to a polymorphic object gives the class it was created as, not
    // TadxComponent. The name comes back mangled, as the Itanium C++ ABI writes it.
    const char* mangled = typeid(object).name();
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. When it fails,
    // the mangled name serves instead, so the caller gets a text either way.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cuts through the last "::". In "kelvara::TadxRibbonButton" it stands at index 7, so the
    // first 9 characters go and "TadxRibbonButton" is left.
    if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

// Has no default case: a value outside the named ones drops to the last return and is shown as its
// number.
std::string ApplicationIdName(TQuorvaneApplication application)
{
    switch (application) {
    case qvaCurrent: return "qvaCurrent";
    case qvaLintrove: return "qvaLintrove";
    case qvaKelvara: return "qvaKelvara";
    case qvaKelvaraAddin: return "qvaKelvaraAddin";
    }
    return std::to_string(int(application));
}

}  // namespace

// The path WebClick puts directly behind ServerName, so it must be empty or carry its own leading
// slash. Identifiers without a page here, qvaCurrent and qvaKelvara among them, go to
// RaiseNotImplemented with their name in the text.
std::string AppUrlPath(TQuorvaneApplication application)
{
    switch (application) {
    case qvaLintrove: return "";
    case qvaKelvaraAddin: return "/kelvapp.html";
    default: RaiseNotImplemented("app url path for " + ApplicationIdName(application));
    }
}

void TAdxAddInModule::HelpClick(TadxComponent*)
{
    // Read outside the try block because the handler below needs the folder for its report too.
    const std::string folder = getAppPathRegistry(qvaCurrent);
    try {
        // The help file's name stands for the HTML manual beside it: its contents page opens.
        ShellExecOrClipboard(HelpPageUrl(folder + HelpFileName(), HH_DISPLAY_TOC));
    } catch (const std::exception& e) {
        ReportError(&e, "opening help file:" + folder + HelpFileName());
    }
}

void TAdxAddInModule::WebClick(TadxComponent*)
{
    const std::string address = settings().ServerName() + AppUrlPath(CurrentApplicationID());
    ShellExecOpen(theRegistration().trackURL(address, settings().TrackUrlSource()), {}, {}, SW_SHOW);
}

void TAdxAddInModule::HomeClick(TadxComponent*)
{
    ShellExecOpen(theRegistration().trackURL(settings().ServerName(), settings().TrackUrlSource()), {}, {}, SW_SHOW);
}

void TAdxAddInModule::UpdateClick(TadxComponent*)
{
    try {
        AddinWindows().ShowUpdateDialog();
    } catch (const std::exception& e) {
        ReportError(&e, "Updates dialog");
    }
}

void TAdxAddInModule::Changelanguage1Click(TadxComponent* sender)
{
    try {
        LogInfo("Changelanguage1Click - start");
        // Kept from before the dialog and the save, since the restart notice below compares it
        // with the new choice.
        const std::string before = language();
        // An empty optional means there is nothing to save. Links clicked in the dialog go to
        // Usermanual1Click, which sorts them by their Tag.
        const std::optional<std::string> chosen =
            AddinWindows().ChooseLanguage(before, [this](QObject* link) { Usermanual1Click(link); });
        if (chosen) {
            // Loaded afresh and saved: the chart program's values in the shared document stay.
            settings().ChangeLanguage(*chosen);
            LogFmt("Changelanguage1Click: Sender is nil? %s Language=%s LanguageBefore=%s",
                   {BoolText(!sender), *chosen, before});
            // The choice is saved by now; this decides only about the notice. A null sender, an
            // empty choice or one that differs only in case stays silent: "de" to "DE" shows
            // nothing, "de" to "fr" shows the message.
            if (sender && !chosen->empty() && !AnsiSameText(*chosen, before)) {
                AddInMessageBox(LoadStrFmt(4440, "You must exit %s before the new language will take effect",
                                           {theRegistration().programName}),
                                "Lintrove Change Language", mtError, mbOK);
            }
        }
        LogInfo("Changelanguage1Click - end");
    } catch (const std::exception& e) {
        ReportError(&e, "Changelanguage");
    }
}

void TAdxAddInModule::OnAbout(TadxComponent*)
{
    try {
        LogInfo("OnAbout - start");
        AddinWindows().ShowAbout();
        LogInfo("OnAbout - end");
    } catch (const std::exception& e) {
        ReportError(&e, "About dialog2");
    }
}

// DoOnConnection installs this as theRegistration()'s onButton handler. It turns the button number
// into the Tag that Usermanual1Click dispatches on: 3 becomes 7, the home page, and 4 stays 4, the
// products text. Other numbers leave the Tag alone, so whatever the source already carries
// decides.
void TAdxAddInModule::onAboutButton(QObject* source, int button)
{
    try {
        LogInfo("onAboutButton - start");
        KELVARA_ASSERT(source, "OnAboutButton called with NULL sender");
        if (button == 3) source->setProperty("Tag", 7);
        if (button == 4) source->setProperty("Tag", 4);
        Usermanual1Click(source);
        LogInfo("onAboutButton - end");
    } catch (const std::exception& e) {
        ReportError(&e, "onAboutButton");
    }
}

void TAdxAddInModule::Usermanual1Click(QObject* sender)
{
    try {
        // A null sender, or an object without a Tag property, counts as 0 and matches no branch,
        // so nothing opens. The branches can therefore use sender without testing it again.
        const int tag = sender ? sender->property("Tag").toInt() : 0;
        if (tag == 7) {
            ShellExecOrClipboard(theRegistration().QuorvaneHomePage(sender->objectName().toStdString()));
        } else if (tag == 4) {
            ShellExecOrClipboard(InstallFilePath(getAppPathRegistry(qvaCurrent), "Products.Txt"));
        } else if (tag == 13) {
            // The language dialog's "More languages online..." link, as in the chart program.
            ShellExecOrClipboard(theRegistration().languagePage(sender->objectName().toStdString()));
        }
    } catch (const std::exception& e) {
        ReportError(&e, "Usermanual1Click");
    }
}

// Exercises both error paths in turn: the first exception ends in ReportError, the second is
// thrown outside the try block and leaves for the caller.
void TAdxAddInModule::OnCrashMe(TadxComponent*)
{
    try {
        throw Exception("This is a handled exception.");
    } catch (const std::exception& e) {
        ReportError(&e, "OnCrashMe");
    }
    throw Exception("This is an unhandled exception.");
}

// Builds the warning text for both handlers below. Null gives just "Not implemented"; an unnamed
// TadxCommandBarButton captioned Help gives "Not implemented: Class = TadxCommandBarButton
// (Caption = Help)". An error on the way is logged and marked in the text, so what was gathered up
// to then is still shown.
std::string TAdxAddInModule::GetMsgForObject(const TadxComponent* object)
{
    std::string text = "Not implemented";
    if (!object) return text;
    try {
        text += ": Class = " + ClassNameOf(*object);
        // A button the host made at run time has no name in the module; its caption tells it.
        const auto* button = dynamic_cast<const TadxCommandBarButton*>(object);
        if (object->Name.empty() && button) text += " (Caption = " + button->Caption + ")";
        else text += " (Name = " + object->Name + ")";
    } catch (const std::exception& e) {
        LogError(lvError, "error in GetMsgForObject", e);
        text += " [ERROR in GetMsgForObject]";
    }
    return text;
}

void TAdxAddInModule::OnNotImplemented(TadxComponent* sender)
{
    try {
        ShowWarningMessage(GetMsgForObject(sender));
    } catch (const std::exception& e) {
        LogError(lvError, "OnNotImplemented", e);
    }
}

void TAdxAddInModule::OnNotImplementedRibbon(TadxComponent* sender, olk::IRibbonControl* ribbonControl)
{
    try {
        std::string text = GetMsgForObject(sender);
        if (ribbonControl) {
            // Both strings start empty and the results of the two calls are not checked, so the
            // warning appears even if the control does not answer.
            std::string id, tag;
            ribbonControl->get_Id(&id);
            ribbonControl->get_Tag(&tag);
            text += " - RibbonID = " + id + " | RibbonTag = " + tag;
        }
        ShowWarningMessage(text);
    } catch (const std::exception& e) {
        LogError(lvError, "OnNotImplementedRibbon", e);
    }
}

}  // namespace kelvara
