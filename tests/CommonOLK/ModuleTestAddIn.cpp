// An add-in library of the tests' own, built on the add-in module as the real add-in is: a small
// module with its own commands (one before the program popup, one inside it, a tab for the read
// window) on the add-in's own document class, which kvr-mailhost loads. Its commands print what they receive as "addin: " lines, so a
// test sees where a ribbon command was clicked.
#include <cstdio>
#include <memory>
#include <string>

#include "Common/Registration.h"
#include "CommonOLK/AdxAddInModule.h"
#include "CommonOLK/gui/AddinUnits.h"
#include "CommonOLK/gui/AddinWindows.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/gui/QtMessageDialogs.h"
#include "KvrCommon/Settings.h"
#include "platform/Format.h"

namespace kelvara {

namespace {

constexpr olk::CLSID kModuleTestClass = olk::MakeGuid("{6C1D2F0B-8E4A-4F57-9B1E-2D7A5C3E9F41}");

void Trace(const std::string& line)
{
    std::printf("addin: %s\n", line.c_str());
    std::fflush(stdout);
}

class TModuleTestAddIn : public TAdxAddInModule {
public:
    TModuleTestAddIn()
    {
        AddInName = "Kelvara module test add-in";
        RegisterForAllUsers = false;  // a test writes the user's registry store only
        rbExplorer->Caption = "Kelvara Test";
        rbExplorer->Controls()->Items(0).Caption = "Kelvara";
        cbExplorer->CommandBarName = "Kelvara Test";
        cbInspector->CommandBarName = "Kelvara Test";
        rbRead = AddComponent<TadxRibbonTab>("rbRead");
        rbRead->Id = "GENERATE_IT";
        rbRead->Caption = "Kelvara Test";
        rbRead->Ribbons = {msrOutlookMailRead};
        auto* group = rbRead->Controls()->Add<TadxRibbonGroup>();
        group->Name = "rbReadGroup";
        group->Id = "GENERATE_IT";
        group->Caption = "Kelvara";
    }

    std::unique_ptr<TSettingsCommonOLK> CreateSettings() override { return New<TSettings>(); }
    std::string HelpFileName() override { return "kelvapp.chm"; }
    std::string MutexName() override { return "KelvaraModuleTestAddIn"; }

    TadxRibbonTab* RibbonTabFor(TRibbonContext context) override
    {
        return context == rcRead ? rbRead : TAdxAddInModule::RibbonTabFor(context);
    }

    void AddTopLevelItems(TadxCommandBarControls* explorerBar, TadxCommandBarControls* inspectorBar,
                          TadxRibbonControls* ribbon) override
    {
        const TadxClickEvent where = [this](TadxComponent*, olk::IRibbonControl* control) { TraceWhere(control); };
        AddItem({explorerBar, inspectorBar, nullptr, ribbon, nullptr},
                {.Caption = "Zone Info", .FaceId = 611, .TagPrefix = "zone", .ButtonStyle = adxMsoButtonIconAndCaption,
                 .Handlers = {where, where, where, where, where}, .Large = true});
    }

    void AddPopupItems(TadxCommandBarControls* explorerPopup, TadxCommandBarControls* inspectorPopup,
                       TadxRibbonControls* ribbonMenu) override
    {
        const TadxClickEvent settingsClick = [](TadxComponent*, olk::IRibbonControl*) { Trace("settings clicked"); };
        AddItem({explorerPopup, inspectorPopup, nullptr, ribbonMenu, nullptr},
                {.Caption = "Settings...", .FaceId = 3, .TagPrefix = "settings", .ButtonStyle = adxMsoButtonIconAndCaption,
                 .Handlers = {settingsClick, settingsClick, settingsClick, settingsClick, settingsClick},
                 .Tooltip = "The add-in's settings"});
    }

private:
    void TraceWhere(olk::IRibbonControl* control)
    {
        if (!control) {
            Trace("zone info from a command bar");
            return;
        }
        bool isInspector = true;
        TRibbonContext context = rcRead;
        const bool found = GetRibbonOperationContext(control, isInspector, context);
        Trace(Format("zone info %s in %s, context %s",
                     {found ? "found" : "failed", isInspector ? "inspector" : "explorer", std::string(RibbonContextName(context))}));
    }

    TadxRibbonTab* rbRead;
};

// The library's units, run while an object of the library lives.
class LibraryUnits {
public:
    LibraryUnits()
    {
        AddAddinUnits(units_);
        units_.add("settings", RegisterSettingsClasses);
        units_.add("identity", [] {
            setTheRegistration(TRegistration::create("Kelvara", "quorvane", "SOFTWARE\\Quorvane\\Kelvapp", {},
                                                     WebSites().ProductHomePage, WebSites().QuorvaneHomePage, "kelvapp.chm"));
        }, [] { setTheRegistration(nullptr); });
        // Message boxes are Qt's, which the host (or its script) answers.
        units_.add("dialogs", [this] { TMessageDialogs::setCurrent(&dialogs_); }, [] { TMessageDialogs::setCurrent(nullptr); });
    }
    void Start() { units_.initialize(); }
    void End()
    {
        CloseAddinWindows();
        units_.finalize();
    }

private:
    platform::UnitInitList units_;
    TQtMessageDialogs dialogs_;
};

LibraryUnits gUnits;

const TadxAddInClass& ModuleTestClass()
{
    static const TadxAddInClass addIn{kModuleTestClass, "KvrTest.ModuleTestAddIn",
                                      [] { return std::make_unique<TModuleTestAddIn>(); }, [] { gUnits.Start(); },
                                      [] { gUnits.End(); }};
    return addIn;
}

}  // namespace
}  // namespace kelvara

KELVARA_ADX_ADDIN_LIBRARY(kelvara::ModuleTestClass)
