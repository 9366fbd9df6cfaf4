// The mail add-in proper: TKelvaraAddIn makes the generic add-in module into Kelvara's (its name,
// ribbon tabs and command bars, the settings document, the "Zone Information..." command), and
// TKvrAddIn is the object the mail program creates by class identifier or ProgID.
#pragma once

#include <memory>
#include <string>

#include "CommonOLK/AdxAddInModule.h"
#include "KvrCommon/Settings.h"
#include "olk/Guid.h"

namespace kelvara {

// The type library's identifiers and the class's ProgID (library name, ".", coclass name).
inline constexpr olk::GUID LIBID_KvrOutlook = olk::MakeGuid("{5B86C45E-F161-4E8D-9360-2A9A8E89FC73}");
inline constexpr olk::CLSID CLASS_KvrAddIn = olk::MakeGuid("{D514D0C5-88EE-4835-A411-12AD2CC46FD7}");
inline constexpr char KvrAddInProgId[] = "KvrOutlook.KvrAddIn";

// The add-in object's own interface: no members beyond those of every add-in.
struct IKvrAddIn : olk::IUnknown {
    using Base = olk::IUnknown;
    static constexpr olk::GUID Iid = olk::MakeGuid("{556214C0-152C-4D9E-9451-207FF145A9D9}");
};

class TKelvaraAddIn : public TAdxAddInModule {
public:
    TKelvaraAddIn();

    TadxRibbonTab* rbReport;
    TadxRibbonTab* rbRead;

    // The module's settings document, the add-in's build of the chart document.
    TSettings& settings();

    std::unique_ptr<TSettingsCommonOLK> CreateSettings() override;
    // rcRead: rbRead; rcCompose: rbExplorer; the other item windows: none; the rest as the base.
    TadxRibbonTab* RibbonTabFor(TRibbonContext context) override;
    // False for the windows the add-in has no tab for, which the base would ask RibbonTabFor about
    // (and fail on) when they open.
    bool HasRibbonTab(TRibbonContext context) override;
    std::string HelpFileName() override { return "kelvapp.chm"; }
    std::string MutexName() override { return "KelvaraAddin"; }
    void AddTopLevelItems(TadxCommandBarControls* explorerBar, TadxCommandBarControls* inspectorBar,
                          TadxRibbonControls* ribbon) override;
    void AddPopupItems(TadxCommandBarControls* explorerPopup, TadxCommandBarControls* inspectorPopup,
                       TadxRibbonControls* ribbonMenu) override;

    // "Zone Information..." in the places given.
    void AddZoneInfoItem(TadxCommandBarControls* explorerBar, TadxCommandBarControls* inspectorBar,
                         TadxRibbonControls* ribbon);

private:
    void ZoneInfoExplorerClick(TadxComponent* sender);
    void ZoneInfoInspectorClick(TadxComponent* sender);
    void ZoneInfoRibbonClick(TadxComponent* sender, olk::IRibbonControl* ribbonControl);
};

// The add-in pack's add-in object for TKelvaraAddIn, which also answers IKvrAddIn.
class TKvrAddIn final : public TadxAddInObject, public IKvrAddIn {
public:
    explicit TKvrAddIn(std::unique_ptr<TadxCOMAddInModule> module) : TadxAddInObject(std::move(module)) {}

    olk::HRESULT QueryInterface(const olk::IID& iid, void** object) override;
    std::uint32_t AddRef() override { return TadxAddInObject::AddRef(); }
    std::uint32_t Release() override { return TadxAddInObject::Release(); }
};

}  // namespace kelvara
