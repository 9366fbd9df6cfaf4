/*
 * Sets up the Kelvara module on top of the generic add-in module and leads its one command to the
 * sender time form. The constructor names the bars and prepares three ribbon tabs; the Add methods
 * then place the command either on the ribbon or in the popups, depending on whether ribbon
 * controls are passed. A click goes from the handler made in AddZoneInfoItem to a member function
 * and on to the free function of the same name, which receives TfrmTimeSender::View as the form to
 * show. TKvrAddIn adds one interface to the COM object that holds the module.
 */
#include "kelvapp-addin/library/KelvaraAddIn.h"

#include "kelvapp-addin/SenderTimeZone.h"
#include "kelvapp-addin/gui/frmTimeSender.h"
#include "shell/StringLoader.h"

namespace kelvara {

using namespace olk;

namespace {

// A ribbon tab of the add-in with its one group.
TadxRibbonTab* SetUpTab(TadxRibbonTab* tab, const char* id, const char* groupName, const char* groupId)
{
    tab->Caption = "Kelvara";
    tab->Id = id;
    // A tab that already has controls keeps its first one as the group; a new group is added only
    // to an empty tab, so no second group appears.
    TadxRibbonGroup* group = tab->Controls()->Count() > 0 ? dynamic_cast<TadxRibbonGroup*>(&tab->Controls()->Items(0))
                                                          : tab->Controls()->Add<TadxRibbonGroup>();
    // An existing name is kept, whereas Id and Caption are set in either case.
    if (group->Name.empty()) group->Name = groupName;
    group->Id = groupId;
    group->Caption = "Kelvara";
    return tab;
}

}  // namespace

TKelvaraAddIn::TKelvaraAddIn()
{
    AddInName = "Kelvara for Outlook";
    // rbExplorer is inherited and only configured here, while rbReport and rbRead are created by
    // this constructor. Each tab and each group has an identifier of its own.
    SetUpTab(rbExplorer, "kva336ADD5CEF1D494AA188F227A05ECBF6", "rbExplorerGroup", "kvaF792C15FB28B425497318D63A513E30F");
    rbExplorer->Ribbons = {msrOutlookExplorer};
    cbExplorer->CommandBarName = "Kelvara";
    cbInspector->CommandBarName = "Kelvara";
    rbReport = SetUpTab(AddComponent<TadxRibbonTab>("rbReport"), "kva2C354F6645E045DBB3A0DA24D992F774", "rbReportGroup",
                        "kva1608196C47A34E909206879846AA99B3");
    rbReport->Ribbons = {msrOutlookReport};
    rbRead = SetUpTab(AddComponent<TadxRibbonTab>("rbRead"), "kva702D83849DAD454ABD87D5260A7B98DA", "rbReadGroup",
                      "kva4D2A2F28CF8E4F948170AF6B6F9D81F7");
    rbRead->Ribbons = {msrOutlookMailRead};
}

TSettings& TKelvaraAddIn::settings()
{
    // The cast is unchecked and rests on CreateSettings building a TSettings; if that override
    // made another type, this would be undefined behaviour.
    return static_cast<TSettings&>(TAdxAddInModule::settings());
}

std::unique_ptr<TSettingsCommonOLK> TKelvaraAddIn::CreateSettings()
{
    // Made with no extension of its own, the document takes the chart program's (".kvr"): both
    // share the default document.
    return New<TSettings>();
}

TadxRibbonTab* TKelvaraAddIn::RibbonTabFor(TRibbonContext context)
{
    switch (context) {
    case rcRead: return rbRead;
    case rcCompose: return rbExplorer;
    case rcReport:
    case rcAppointment:
    case rcContact:
    case rcDistributionList: return nullptr;
    default: return TAdxAddInModule::RibbonTabFor(context);
    }
}

bool TKelvaraAddIn::HasRibbonTab(TRibbonContext context)
{
    // RibbonTabFor has no case for these three and would pass them to the base class, so they are
    // answered here first.
    if (context == rcPostCompose || context == rcPostRead || context == rcResend) return false;
    return TAdxAddInModule::HasRibbonTab(context);
}

void TKelvaraAddIn::AddTopLevelItems(TadxCommandBarControls* explorerBar, TadxCommandBarControls* inspectorBar,
                                     TadxRibbonControls* ribbon)
{
    // Together with AddPopupItems this chooses the place: with a ribbon the command stands
    // directly on it, without a ribbon menu it goes into the popups. Dropping either test could
    // show it twice.
    if (ribbon) AddZoneInfoItem(explorerBar, inspectorBar, ribbon);
}

void TKelvaraAddIn::AddPopupItems(TadxCommandBarControls* explorerPopup, TadxCommandBarControls* inspectorPopup,
                                  TadxRibbonControls* ribbonMenu)
{
    if (!ribbonMenu) AddZoneInfoItem(explorerPopup, inspectorPopup, nullptr);
}

void TKelvaraAddIn::AddZoneInfoItem(TadxCommandBarControls* explorerBar, TadxCommandBarControls* inspectorBar,
                                    TadxRibbonControls* ribbon)
{
    // The handlers capture this, so the module must outlive the controls that hold them. Only the
    // ribbon handlers pass the control on, because the window clicked in is worked out from it.
    const TadxClickEvent explorer = [this](TadxComponent* sender, IRibbonControl*) { ZoneInfoExplorerClick(sender); };
    const TadxClickEvent inspector = [this](TadxComponent* sender, IRibbonControl*) { ZoneInfoInspectorClick(sender); };
    const TadxClickEvent ribbonClick = [this](TadxComponent* sender, IRibbonControl* control) {
        ZoneInfoRibbonClick(sender, control);
    };
    const TadxClickEvent notImplemented = [this](TadxComponent* sender, IRibbonControl*) { OnNotImplemented(sender); };
    const TadxClickEvent notImplementedRibbon = [this](TadxComponent* sender, IRibbonControl* control) {
        OnNotImplementedRibbon(sender, control);
    };
    // Places and handlers are matched by position: explorer, inspector, a third place, ribbon, a
    // fifth place. The third and fifth are null here and their handlers are the not-implemented
    // ones, so a new place needs its handler in the same slot.
    AddItem({explorerBar, inspectorBar, nullptr, ribbon, nullptr},
            {.Caption = LoadStr(-1, "Zone Information..."),
             .TagPrefix = "zoneinfo",
             .ControlType = adxButton,
             .ButtonStyle = adxMsoButtonIconAndCaption,
             .BeginGroup = true,
             .Handlers = {explorer, inspector, notImplemented, ribbonClick, notImplementedRibbon}});
}

void TKelvaraAddIn::ZoneInfoExplorerClick(TadxComponent*)
{
    // The qualification is needed: unqualified, the name would find this member function, which
    // hides the free one.
    kelvara::ZoneInfoExplorerClick(OutlookApp(), TfrmTimeSender::View);
}

void TKelvaraAddIn::ZoneInfoInspectorClick(TadxComponent*)
{
    kelvara::ZoneInfoInspectorClick(OutlookApp(), TfrmTimeSender::View);
}

void TKelvaraAddIn::ZoneInfoRibbonClick(TadxComponent*, IRibbonControl* ribbonControl)
{
    bool isInspector = false;
    TRibbonContext context = rcNotSupported;
    // When no context can be found for the control, the click is dropped without a message. Of the
    // two results only isInspector is used afterwards.
    if (!GetRibbonOperationContext(ribbonControl, isInspector, context)) return;
    kelvara::ZoneInfoRibbonClick(OutlookApp(), isInspector, TfrmTimeSender::View);
}

// ---- TKvrAddIn ----------------------------------------------------------------------------------

HRESULT TKvrAddIn::QueryInterface(const IID& iid, void** object)
{
    // The cast matters because the object has two base classes with interface tables of their own:
    // storing plain this in a void pointer could hand out the wrong address for IKvrAddIn.
    if (iid == IKvrAddIn::Iid) {
        if (!object) return E_POINTER;
        *object = static_cast<IKvrAddIn*>(this);
        // By the COM rules the caller receives a counted reference and releases it later.
        AddRef();
        return S_OK;
    }
    // Everything else, IUnknown included, is answered by the base class, whichever interface the
    // question came through.
    return TadxAddInObject::QueryInterface(iid, object);
}

}  // namespace kelvara
