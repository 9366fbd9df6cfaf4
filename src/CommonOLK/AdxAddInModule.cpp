/*
 * Builds the add-in's commands for Outlook's command bars, ribbon and context menus. The
 * constructor wires the module's events and makes the ribbon tab and two bars. CreateControls
 * drops places already filled, lets the descendant's virtual methods add commands around and
 * inside the program popup, and puts the standard commands into that popup through AddItem, which
 * makes one control per place given. The ribbon context text is shared state: CreateControls sets
 * it before any control is made, because NewRibbonControlId writes it into the ids. Settings are
 * created on first use, so whichever call comes first may meet a load error.
 */
#include "CommonOLK/AdxAddInModule.h"

#include <random>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonOLK/AddinHooks.h"
#include "CommonOLK/ButtonPictures.h"
#include "CommonOLK/ErrorReporting.h"
#include "CommonUtils/QuorvaneApplication.h"
#include "olk/Guid.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"
#include "shell/StringLoader.h"

namespace kelvara {

using namespace olk;

namespace {

const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

bool IsAsciiAlphanumeric(char c)
{
    // Explicit ranges keep the test independent of the locale and well defined for bytes above
    // 127, which the standard isalnum does not accept as negative chars.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string CollectionText(const TadxCommandBarControls* controls)
{
    return controls ? controls->Owner().Name : "[nil]";
}

std::string CollectionText(const TadxRibbonControls* controls)
{
    return controls ? controls->Owner().Caption + " - " + controls->Owner().MarkupId() : "[nil]";
}

// A place that already holds controls counts as missing: commands are never made twice there.
template <class Controls>
void SkipFilled(Controls*& controls)
{
    // The pointer is taken by reference, so the caller's own place becomes nullptr and later steps
    // pass over it.
    if (controls && controls->Count() > 0) controls = nullptr;
}

}  // namespace

std::string LoadStrApp(int lintroveIndex, int otherIndex, std::string_view defaultText)
{
    const TQuorvaneApplication application = CurrentApplicationID();
    KELVARA_ASSERT(application == qvaLintrove || application == qvaKelvaraAddin, "unexpected application id");
    // For the Help caption, called with 7060 and 20001, qvaLintrove loads text 7060 and the add-in
    // loads 20001.
    return LoadStr(application == qvaLintrove ? lintroveIndex : otherIndex, defaultText);
}

std::string LoadStrFmtApp(int lintroveIndex, int otherIndex, std::string_view defaultFormat,
                          std::initializer_list<FormatArg> args)
{
    const TQuorvaneApplication application = CurrentApplicationID();
    KELVARA_ASSERT(application == qvaLintrove || application == qvaKelvaraAddin, "unexpected application id");
    return LoadStrFmt(application == qvaLintrove ? lintroveIndex : otherIndex, defaultFormat, args);
}

TAdxAddInModule::TAdxAddInModule()
{
    AddInName = "Generic ADX FrameWork";
    RegisterForAllUsers = true;
    SupportedApps = {ohaOutlook};
    // The event lambdas capture this, so they must not be called once the module is destroyed.
    OnCreate = [this](TadxCOMAddInModule* sender) { adxCOMAddInModuleCreate(sender); };
    OnDestroy = [this](TadxCOMAddInModule* sender) { adxCOMAddInModuleDestroy(sender); };
    OnAddInInitialize = [this](TadxCOMAddInModule* sender) { adxCOMAddInModuleAddInInitialize(sender); };
    OnAddInFinalize = [this](TadxCOMAddInModule* sender) { adxCOMAddInModuleAddInFinalize(sender); };
    OnRibbonBeforeCreate = [this](TadxCOMAddInModule* sender, const std::string& ribbonId) {
        adxCOMAddInModuleRibbonBeforeCreate(sender, ribbonId);
    };

    rbExplorer = AddComponent<TadxRibbonTab>("rbExplorer");
    rbExplorer->Caption = "GENERIC caption";
    rbExplorer->Id = "GENERATE_IT";
    rbExplorer->Ribbons = {msrOutlookExplorer};
    auto* group = rbExplorer->Controls()->Add<TadxRibbonGroup>();
    group->Name = "rbExplorerGroup";
    group->Id = "GENERATE_IT";
    group->Caption = "GENERIC caption";
    group->AutoScale = true;

    cbExplorer = AddComponent<TadxOlExplorerCommandBar>("cbExplorer");
    cbExplorer->CommandBarName = "GENERIC name";
    cbInspector = AddComponent<TadxOlInspectorCommandBar>("cbInspector");
    cbInspector->CommandBarName = "GENERIC name";
    cbInspector->UseForRibbon = true;
}

TAdxAddInModule::~TAdxAddInModule()
{
    // The handler is set outside the object's own members, so it is emptied here to keep it from
    // being called after the module is gone.
    SetBadTextHandler({});
}

// ---- settings -----------------------------------------------------------------------------------

TSettingsCommonOLK& TAdxAddInModule::settings()
{
    if (!FSettings) {
        try {
            // Stored before the load, so the object survives a load that throws and the next call
            // returns it without entering this block.
            FSettings = CreateSettings();
            FSettings->ApplyLogLevelToProcess();
            FSettings->loadFromFile({});
        } catch (const std::exception& e) {
            LogError(lvError, "error getting settings: ", e);
            throw;
        }
    }
    return *FSettings;
}

std::string TAdxAddInModule::language()
{
    // Goes through settings(), so the first call can create and load the document, and can throw.
    return settings().Language();
}

void TAdxAddInModule::setLanguage(const std::string& value)
{
    settings().SetLanguage(value);
}

// ---- commands -----------------------------------------------------------------------------------

std::string TAdxAddInModule::NewRibbonControlId(const std::string& kindName) const
{
    // A zero separates the parts of the id, so the kind must not contain one; otherwise the
    // context could not be found between the first two zeros.
    KELVARA_ASSERT(kindName.find('0') == std::string::npos, "provided prefix \"" + kindName + "\" is invalid");
    // For the add-in and kind "RibbonButton" the id starts with "kvaRibbonButton0", followed by
    // the context name, another zero and the unique suffix.
    std::string id = AnsiLowerCase(ProductCode(CurrentApplicationID())) + kindName + "0" + FRibbonContextStr + "0";
    if (const auto guid = NewGuid()) {
        id += GuidToString(*guid);
    } else {
        // Without a GUID the suffix is three random numbers joined without padding: 42, 7 and 1234
        // give "4271234".
        std::random_device device;
        std::mt19937 random(device());
        for (int limit : {100000, 50000, 8574368}) id += std::to_string(std::uniform_int_distribution<int>(0, limit - 1)(random));
    }
    // Drops the braces and dashes of the GUID. Other punctuation goes too, so a context name has
    // to be alphanumeric to come through unchanged.
    std::erase_if(id, [](char c) { return !IsAsciiAlphanumeric(c); });
    return id;
}

TadxClickEvent TAdxAddInModule::Handler(void (TAdxAddInModule::*operation)(TadxComponent*))
{
    // The ribbon control is dropped here; an operation that needs it has to be bound with a lambda
    // of its own, as CreateControls does for OnNotImplementedRibbon.
    return [this, operation](TadxComponent* sender, IRibbonControl*) { (this->*operation)(sender); };
}

// Works through the places in a fixed order, command bars first and ribbons after, using one local
// builder for each family. A null place yields a null result, so callers must test the returned
// pointers.
TAdxAddedItem TAdxAddInModule::AddItem(const TAdxItemPlaces& places, const TAdxItem& item)
{
    LogFmt("Adding item \"%s\" visible = %s", {item.Caption, BoolText(item.Visible)});
    const std::string tooltip = item.Tooltip.empty() ? item.Caption : item.Tooltip;
    TAdxAddedItem added;

    const auto addBarControl = [&](TadxCommandBarControls* controls, const TadxClickEvent& handler) -> TadxCommandBarControl* {
        if (!controls) return nullptr;
        LogInfo("command bar: " + item.Caption);
        TadxCommandBarControl* control = controls->Add(item.ControlType);
        control->Tag = item.Tag;
        // Only buttons take a style, a click handler and a picture; for a popup or an edit control
        // this cast gives nullptr and the handler in the item goes unused.
        auto* button = dynamic_cast<TadxCommandBarButton*>(control);
        if (button) {
            button->Style = item.ButtonStyle;
            button->OnClick = handler;
        }
        control->Caption = item.Caption;
        control->TooltipText = tooltip;
        control->DescriptionText = tooltip;
        control->BeginGroup = item.BeginGroup;
        // The counter is shared by all commands and command-bar places of this module, so one
        // command gets a different tag in each bar: "help_3" in the explorer bar would be followed
        // by "help_4" in the inspector bar.
        control->OfficeTag = item.TagPrefix + "_" + std::to_string(++fUniqueButtonTag);
        LogInfo("... bmp name = " + item.BitmapName);
        if (!item.BitmapName.empty() && button) ResourceToBitmap(item.BitmapName, button->Glyph, item.Large);
        if (button && item.FaceId > 0) button->FaceId = item.FaceId;
        control->Visible = item.Visible;
        return control;
    };
    added.ExplorerBar = addBarControl(places.ExplorerBar, item.Handlers[0]);
    added.InspectorBar = addBarControl(places.InspectorBar, item.Handlers[1]);
    added.ContextMenu = addBarControl(places.ContextMenu, item.Handlers[2]);

    const auto addPicture = [&](TadxRibbonPictureControl& control) {
        control.Size = item.Large ? csLarge : csRegular;
        if (!item.BitmapName.empty()) ResourceToBitmap(item.BitmapName, control.Glyph, control.Size == csLarge);
        // The Office picture is a fallback here, used when no bitmap was named or the glyph is
        // still null after loading. A command-bar button, by contrast, is given both when the item
        // has both.
        if (control.Glyph.isNull()) control.ImageMso = FaceIDToRibbonMSO(item.FaceId);
    };
    const auto addRibbonControl = [&](TadxRibbonControls* controls, const TadxClickEvent& handler) -> TadxRibbonControl* {
        if (!controls) return nullptr;
        LogInfo("ribbon item: " + item.Caption);
        LogInfo("... bmp name = " + item.BitmapName);
        TadxRibbonControl* control = nullptr;
        switch (item.ControlType) {
        case adxButton: {
            auto* button = controls->Add<TadxRibbonButton>();
            const std::string before = button->Id;
            button->Id = NewRibbonControlId("RibbonButton");
            LogInfo("... id before = " + before);
            button->Caption = item.Caption;
            button->Description = button->ScreenTip = button->SuperTip = tooltip;
            button->Visible = item.Visible;
            button->OnClick = handler;
            addPicture(*button);
            control = button;
            break;
        }
        case adxEdit:
        case adxDropdown:
        case adxComboBox: {
            // These three kinds get no click handler and no picture, so a caller that wants to
            // react to them must use the returned control.
            if (item.ControlType == adxEdit) {
                control = controls->Add<TadxRibbonEditBox>();
                control->Id = NewRibbonControlId("RibbonEditBox");
            } else if (item.ControlType == adxDropdown) {
                control = controls->Add<TadxRibbonDropDown>();
                control->Id = NewRibbonControlId("RibbonDropDown");
            } else {
                control = controls->Add<TadxRibbonComboBox>();
                control->Id = NewRibbonControlId("RibbonComboBox");
            }
            control->Caption = item.Caption;
            control->ScreenTip = tooltip;
            control->Visible = item.Visible;
            break;
        }
        case adxPopup: {
            // A menu takes no handler from the item; its commands are added afterwards through its
            // own Controls(), as CreateControls does with the program popup.
            auto* menu = controls->Add<TadxRibbonMenu>();
            menu->Id = NewRibbonControlId("RibbonMenu");
            menu->Caption = item.Caption;
            menu->ScreenTip = tooltip;
            addPicture(*menu);
            menu->Visible = item.Visible;
            control = menu;
            break;
        }
        // Reached only with a ribbon place given, and by then the command-bar controls of the same
        // item have already been made and stay.
        default: RaiseNotImplemented("Control type for " + ControlTypeName(item.ControlType));
        }
        control->Tag = item.Tag;
        return control;
    };
    added.Ribbon = addRibbonControl(places.Ribbon, item.Handlers[3]);
    added.RibbonContextMenu = addRibbonControl(places.RibbonContextMenu, item.Handlers[4]);
    return added;
}

void TAdxAddInModule::CreateControls(const TAdxItemPlaces& offered, TRibbonContext ribbonContext, bool isFolderContextMenu)
{
    LogInfo("creating controls ");
    LogFmt("  %s = %s", {"AExplorerParentControls", CollectionText(offered.ExplorerBar)});
    LogFmt("  %s = %s", {"AInspectorParentControls", CollectionText(offered.InspectorBar)});
    LogFmt("  %s = %s", {"AContextMenuParentControls", CollectionText(offered.ContextMenu)});
    LogFmt("  %s = %s", {"ARibbonParentControls", CollectionText(offered.Ribbon)});
    LogFmt("  %s = %s", {"ARibbonContextMenuParentControls", CollectionText(offered.RibbonContextMenu)});
    if (!offered.ExplorerBar && !offered.InspectorBar && !offered.ContextMenu && !offered.Ribbon && !offered.RibbonContextMenu) {
        LogInfo("nothing to create. aborting.");
        return;
    }
    try {
        // Must come before the first AddItem, since each ribbon control's id takes this text.
        FRibbonContextStr = std::string(RibbonContextName(ribbonContext));
        LogInfo("  RibbonContext = " + FRibbonContextStr);
        LogInfo(std::string("  AIsFolderContextMenu = ") + BoolText(isFolderContextMenu));
        // Works on a copy, and the fill test runs once before anything is added. Testing later
        // would see the commands made below and skip the rest of them.
        TAdxItemPlaces places = offered;
        SkipFilled(places.ExplorerBar);
        SkipFilled(places.InspectorBar);
        SkipFilled(places.ContextMenu);
        SkipFilled(places.Ribbon);
        SkipFilled(places.RibbonContextMenu);
        // Both context menus are left out, so the crash button and the program popup cannot land
        // there; the assertion on the popup relies on it.
        const TAdxItemPlaces topLevel{places.ExplorerBar, places.InspectorBar, nullptr, places.Ribbon, nullptr};

        LogInfo("doing buttons");
        // If the settings have not been created yet, a failed load throws here and ends in the
        // catch block below before any command is made.
        if (settings().DebuggingOptions->CrashMeButton) {
            const TadxClickEvent crash = Handler(&TAdxAddInModule::OnCrashMe);
            AddItem(topLevel, {.Caption = "Crash Me",
                               .BitmapName = "help",
                               .TagPrefix = "crashme",
                               .ButtonStyle = adxMsoButtonIconAndCaption,
                               .BeginGroup = true,
                               .Handlers = {crash, crash, crash, crash, crash},
                               .Tooltip = "Click to generate a bug report",
                               .Large = true});
        }
        // Called even if all three places are null, so an override has to accept null, which
        // AddItem does for it.
        AddTopLevelItems(places.ExplorerBar, places.InspectorBar, places.Ribbon);

        const std::string programName = theRegistration().programName;
        const TAdxAddedItem popup = AddItem(topLevel, {.Caption = programName,
                                                        .ControlType = adxPopup,
                                                        .ButtonStyle = adxMsoButtonAutomatic,
                                                        .BeginGroup = true});
        KELVARA_ASSERT(!popup.ContextMenu && !popup.RibbonContextMenu, "the program popup has no context-menu controls");
        // Where the popup was not made, the place inside it stays null too, so the commands below
        // skip that bar or ribbon without further tests.
        const TAdxItemPlaces inPopup{popup.ExplorerBar ? popup.ExplorerBar->Controls() : nullptr,
                                     popup.InspectorBar ? popup.InspectorBar->Controls() : nullptr, nullptr,
                                     popup.Ribbon ? popup.Ribbon->Controls() : nullptr, nullptr};
        AddPopupItems(inPopup.ExplorerBar, inPopup.InspectorBar, inPopup.Ribbon);

        // Takes the item by value because it overwrites the handlers, type and button style;
        // values given for these by a caller are lost. The two context-menu handlers merely fill
        // their slots, as inPopup has no such places.
        const auto standard = [&](TAdxItem item, void (TAdxAddInModule::*operation)(TadxComponent*)) {
            const TadxClickEvent own = Handler(operation);
            item.Handlers = {own, own, Handler(&TAdxAddInModule::OnNotImplemented), own,
                             [this](TadxComponent* sender, IRibbonControl* control) { OnNotImplementedRibbon(sender, control); }};
            item.ControlType = adxButton;
            item.ButtonStyle = adxMsoButtonIconAndCaption;
            AddItem(inPopup, item);
        };
        // No Tooltip is given, so AddItem uses the caption as tooltip and description.
        standard({.Caption = LoadStrApp(7060, 20001, "Help"), .FaceId = 47, .BitmapName = "help", .TagPrefix = "help"},
                 &TAdxAddInModule::HelpClick);
        standard({.Caption = LoadStrFmtApp(7080, 20003, "%s on the Web", {programName}), .FaceId = 2083, .TagPrefix = "web"},
                 &TAdxAddInModule::WebClick);
        // Left out for qvaLintrove, the other application the text lookups above accept.
        if (CurrentApplicationID() == qvaKelvaraAddin) {
            standard({.Caption = LoadStr(-1, "Quorvane on the Web"), .TagPrefix = "home", .Tooltip = "Quorvane on the Web"},
                     &TAdxAddInModule::HomeClick);
        }
        standard({.Caption = LoadStrFmt(7110, "Check Web for %s Updates", {programName}), .TagPrefix = "update"},
                 &TAdxAddInModule::UpdateClick);
        standard({.Caption = LoadStr(7120, "Change language"), .BitmapName = "language2", .TagPrefix = "language"},
                 &TAdxAddInModule::Changelanguage1Click);
        standard({.Caption = LoadStr(7130, "About..."),
                  .FaceId = 487,
                  .BitmapName = "about",
                  .TagPrefix = "about",
                  .BeginGroup = true,
                  .Tooltip = "About..."},
                 &TAdxAddInModule::OnAbout);

        LogInfo("doing context menus (if any are defined)");
        // Uses the places left after the fill test, not the popup's. It is called even when both
        // are null, so an override must cope with that.
        AddContextMenuItems(isFolderContextMenu, places.ContextMenu, places.RibbonContextMenu);
    } catch (const std::exception& e) {
        // The error ends here and does not reach the caller. Places that already received a
        // command count as filled in a later call.
        ReportError(&e, "CreateControls");
    }
}

// ---- virtual operations -------------------------------------------------------------------------

TadxRibbonTab* TAdxAddInModule::RibbonTabFor(TRibbonContext context)
{
    if (context == rcExplorer) return rbExplorer;
    RaiseNotImplemented("ribbon tab for: " + std::string(RibbonContextName(context)));
}

bool TAdxAddInModule::HasRibbonTab(TRibbonContext context)
{
    // These two contexts are answered first because RibbonTabFor raises an error for them instead
    // of returning nullptr. Any other context without a tab raises too, unless a descendant
    // overrides RibbonTabFor.
    if (context == rcNotRibbon || context == rcNotSupported) return false;
    return RibbonTabFor(context) != nullptr;
}

namespace {

// Guards the default versions of the virtual methods below: doing nothing is a valid answer for
// the Kelvara add-in alone, so another application that forgets an override is noticed at the
// first call.
void AssertKelvaraAddin()
{
    KELVARA_ASSERT(CurrentApplicationID() == qvaKelvaraAddin, "an add-in of another application must override this");
}

}  // namespace

TadxCommandBar* TAdxAddInModule::FolderContextMenuBar()
{
    // After the check, nullptr means that there is no such menu; the next three methods follow the
    // same pattern.
    AssertKelvaraAddin();
    return nullptr;
}

TadxCommandBar* TAdxAddInModule::ItemContextMenuBar()
{
    AssertKelvaraAddin();
    return nullptr;
}

TadxRibbonContextMenu* TAdxAddInModule::FolderRibbonContextMenu()
{
    AssertKelvaraAddin();
    return nullptr;
}

TadxRibbonContextMenu* TAdxAddInModule::ItemRibbonContextMenu()
{
    AssertKelvaraAddin();
    return nullptr;
}

void TAdxAddInModule::AddTopLevelItems(TadxCommandBarControls*, TadxCommandBarControls*, TadxRibbonControls*)
{
    AssertKelvaraAddin();
}

void TAdxAddInModule::AddPopupItems(TadxCommandBarControls*, TadxCommandBarControls*, TadxRibbonControls*)
{
    // Fails for the Kelvara add-in as well, unlike the neighbouring defaults, because no
    // application may go without its own popup commands.
    KELVARA_ASSERT(false, "AddPopupItems must be overridden");
}

void TAdxAddInModule::AddContextMenuItems(bool, TadxCommandBarControls*, TadxRibbonControls*)
{
    AssertKelvaraAddin();
}

}  // namespace kelvara
