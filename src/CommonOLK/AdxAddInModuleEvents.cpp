// The event side of TAdxAddInModule: creation of the add-in, connection to the framework, command
// bars for Outlook versions without ribbons, ribbon controls once per kind of window, and where a
// ribbon command was clicked.
#include <charconv>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonOLK/AdxAddInModule.h"
#include "CommonOLK/ErrorReporting.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "shell/LangUtils.h"
#include "shell/StringLoader.h"

namespace kelvara {

using namespace olk;

// Does nothing on purpose of order: the creation work is in DoCreateAddin, which runs when the
// host first asks for a ribbon or initializes the add-in.
void TAdxAddInModule::adxCOMAddInModuleCreate(TadxCOMAddInModule*) {}

// Reached from adxCOMAddInModuleAddInInitialize and adxCOMAddInModuleRibbonBeforeCreate, whichever
// comes first. Both test FCreatedAddin beforehand, so the check here catches only a further
// caller. Finalisation clears the flag, and a later connection then runs all of this again, with
// the button tags starting from 1.
void TAdxAddInModule::DoCreateAddin()
{
    if (FCreatedAddin) {
        Log("Attempting to create Addin when it is already created", lvError, true);
        return;
    }
    // Set ahead of DoOnConnection, which can show messages: a host call arriving meanwhile finds
    // the add-in created and does not start a second creation.
    FCreatedAddin = true;
    LogInfo("DoCreateAddin start");
    fUniqueButtonTag = 1;
    DoOnConnection();
    LogInfo("DoCreateAddin end");
}

// Prepares what the commands rely on: the About box's handler, the language and the instance
// mutex. A standard exception is reported and goes no further, so DoCreateAddin completes and the
// add-in still gets its controls.
void TAdxAddInModule::DoOnConnection()
{
    LogInfo("DoOnConnection - start");
    try {
        theRegistration().onButton = [this](QObject* source, int button) { onAboutButton(source, button); };
        // As in the chart program: a malformed text of the language file leaves its command or
        // caption in English, and the first one is shown (not a fault of the add-in: no bug report).
        ReportBadTextsOnce([](const EUnescapeError& shown) { ShowExceptionMessage(shown); });
        // The language asked for and the one really loaded can differ. If that yields a message,
        // the user is told and the loaded language becomes the setting; otherwise the setting is
        // not touched.
        const std::string configured = language();
        const std::string actual = LoadConfiguredLanguage(configured);
        if (const std::string message = LanguageReplacedMessage(configured, actual); !message.empty()) {
            ShowInformationMessage(message);
            // Loaded afresh and saved under the document's lock: the chart program's rows stay.
            settings().ChangeLanguage(actual);
        }
        GetStringLoader().myIsLibrary = false;
        CreateInstanceMutex(MutexName());
    } catch (const std::exception& e) {
        ReportError(&e, "DoOnConnection");
    }
    LogInfo("DoOnConnection - end");
}

// Sets outlookVersion to the major number of Outlook's version text. On failure the error is
// logged and the field keeps its former value, so initialization goes on with that.
void TAdxAddInModule::ReadOutlookVersion()
{
    try {
        std::string version;
        IOutlookApplication* application = OutlookApp();
        if (!application) throw Exception("no Outlook application");
        if (FAILED(application->get_Version(&version))) throw Exception("Outlook's version cannot be read");
        // "15.0.1" gives "15". A text without a dot is taken whole, because substr accepts npos as
        // the length.
        const std::string major = version.substr(0, version.find('.'));
        int number = 0;
        const auto [end, error] = std::from_chars(major.data(), major.data() + major.size(), number);
        // The whole text must be digits that fit an int: "15" passes, while "15a" stops before the
        // end and an empty text has nothing to convert, and both raise.
        if (error != std::errc() || end != major.data() + major.size() || major.empty())
            throw EConvertError("'" + major + "' is not a valid integer value");
        outlookVersion = number;
    } catch (const std::exception& e) {
        LogError(lvError, "Error setting outlook version", e);
    }
    LogInfo("Outlook version = " + std::to_string(outlookVersion));
}

// Raised by TadxCOMAddInModule::Initialize just before it builds the command bars in Outlook's
// windows, so controls added and bars hidden here take effect in that step.
void TAdxAddInModule::adxCOMAddInModuleAddInInitialize(TadxCOMAddInModule*)
{
    try {
        LogInfo("adxCOMAddInModuleAddInInitialize start");
        if (!FCreatedAddin) DoCreateAddin();
        ReadOutlookVersion();
        // Outlook 2007 has ribbons only in its item windows: a ribbon request there leaves the
        // explorer's command bar the only place for the commands.
        if (!FHasRibbons || outlookVersion <= 12) {
            Log("No ribbons detected. Creating controls for command bars", lvDebug);
            TAdxItemPlaces bars;
            TadxCommandBarControls* itemContext = nullptr;
            if (outlookVersion <= 12) {
                bars.ExplorerBar = cbExplorer->Controls();
                if (TadxCommandBar* bar = FolderContextMenuBar()) bars.ContextMenu = bar->Controls();
                if (TadxCommandBar* bar = ItemContextMenuBar()) itemContext = bar->Controls();
            } else {
                cbExplorer->Visible = false;
            }
            if (outlookVersion <= 11) bars.InspectorBar = cbInspector->Controls();
            else cbInspector->Visible = false;
            CreateControls(bars, rcNotRibbon, true);
            // The item menu needs a call of its own, since a TAdxItemPlaces has one ContextMenu
            // and the folder menu has taken it above.
            if (itemContext) CreateControls({.ContextMenu = itemContext}, rcNotRibbon, false);
        }
        LogInfo("adxCOMAddInModuleAddInInitialize - end");
    } catch (const std::exception& e) {
        ReportError(&e, "adxCOMAddInModuleAddInInitialize");
    }
}

void TAdxAddInModule::adxCOMAddInModuleAddInFinalize(TadxCOMAddInModule*)
{
    try {
        LogInfo("adxCOMAddInModuleAddInFinalize");
        // Lets a reconnection of the same module go through DoCreateAddin again.
        FCreatedAddin = false;
    } catch (const std::exception& e) {
        ReportError(&e, "adxCOMAddInModuleAddInFinalize");
    }
}

// CustomUI raises this before it writes the ribbon's XML, so controls created here are part of
// what the host receives. The inner try block keeps a failure while building one ribbon from
// skipping the closing log entry; the outer one covers the creation of the add-in.
void TAdxAddInModule::adxCOMAddInModuleRibbonBeforeCreate(TadxCOMAddInModule*, const std::string& ribbonId)
{
    try {
        if (!FCreatedAddin) DoCreateAddin();
        LogInfo("adxCOMAddInModuleRibbonBeforeCreate - start");
        // Set for any ribbon id, supported or not, because adxCOMAddInModuleAddInInitialize asks
        // only whether the host has ribbons at all.
        FHasRibbons = true;
        try {
            const TRibbonContext context = GetRibbonTab(ribbonId);
            if (context != rcNotSupported && HasRibbonTab(context)) {
                TadxRibbonTab* tab = RibbonTabFor(context);
                // The controls go into the tab's first item. A tab without items gives null, which
                // is passed on as no ribbon place.
                TadxRibbonControls* group = tab->Controls()->Count() > 0 ? tab->Controls()->Items(0).Controls() : nullptr;
                if (FCreated[context]) {
                    LogFmt("Ribbon controls already created for %s (%d controls)", {ribbonId, group ? group->Count() : 0});
                } else {
                    TadxCommandBarControls *folderContext = nullptr, *itemContext = nullptr;
                    TadxRibbonControls *folderRibbonContext = nullptr, *itemRibbonContext = nullptr;
                    // Only the explorer's request brings the context menus along. From version 15
                    // they are ribbon context menus, before that command bars, so of each pair of
                    // pointers at most one is set.
                    if (context == rcExplorer) {
                        if (outlookVersion >= 15) {
                            if (TadxRibbonContextMenu* menu = FolderRibbonContextMenu()) folderRibbonContext = menu->Controls();
                            if (TadxRibbonContextMenu* menu = ItemRibbonContextMenu()) itemRibbonContext = menu->Controls();
                        } else {
                            if (TadxCommandBar* bar = FolderContextMenuBar()) folderContext = bar->Controls();
                            if (TadxCommandBar* bar = ItemContextMenuBar()) itemContext = bar->Controls();
                        }
                    }
                    LogInfo("Creating ribbon controls for " + ribbonId + " on ribbon tab: " + tab->Name);
                    // Marked before the controls are made: if CreateControls fails halfway, the
                    // next window of this kind does not add the same controls a second time.
                    FCreated[context] = true;
                    CreateControls({.ContextMenu = folderContext, .Ribbon = group, .RibbonContextMenu = folderRibbonContext},
                                   context, true);
                    if (itemRibbonContext || itemContext) {
                        CreateControls({.ContextMenu = itemContext, .RibbonContextMenu = itemRibbonContext}, context, false);
                    }
                }
            }
        } catch (const std::exception& e) {
            ReportError(&e, "adxCOMAddInModuleRibbonBeforeCreate");
        }
        LogInfo("adxCOMAddInModuleRibbonBeforeCreate - end");
    } catch (const std::exception& e) {
        ReportError(&e, "adxCOMAddInModuleRibbonBeforeCreate");
    }
}

// Compares the whole id, case included: "Microsoft.Outlook.Mail.Read" gives rcRead. Ids listed as
// rcNotSupported are known and pass without a warning, while an unlisted id gives the same result
// but is logged and makes rbExplorer visible. An empty id is logged as an error and treated as the
// explorer.
TRibbonContext TAdxAddInModule::GetRibbonTab(const std::string& ribbonId)
{
    static const std::pair<const char*, TRibbonContext> kTable[] = {
        {"Microsoft.Outlook.Mail.Read", rcRead},
        {"Microsoft.Outlook.Mail.Compose", rcCompose},
        {"Microsoft.Outlook.Report", rcReport},
        {"Microsoft.Outlook.Appointment", rcAppointment},
        {"Microsoft.Outlook.Contact", rcContact},
        {"Microsoft.Outlook.DistributionList", rcDistributionList},
        {"Microsoft.Outlook.Post.Compose", rcPostCompose},
        {"Microsoft.Outlook.Post.Read", rcPostRead},
        {"Microsoft.Outlook.Resend", rcResend},
        {"Microsoft.Outlook.Explorer", rcExplorer},
        {"Microsoft.Mso.IMLayerUI", rcNotSupported},
        {"Microsoft.Outlook.Response.Compose", rcNotSupported},
        {"Microsoft.Outlook.MeetingRequest.Read", rcNotSupported},
        {"Microsoft.Outlook.Journal", rcNotSupported},
        {"Microsoft.Outlook.Task", rcNotSupported},
    };
    TRibbonContext context = rcNotSupported;
    const auto found = std::find_if(std::begin(kTable), std::end(kTable), [&](const auto& entry) { return ribbonId == entry.first; });
    if (found != std::end(kTable)) {
        context = found->second;
    } else if (ribbonId.empty()) {
        context = rcExplorer;
        LogError(lvError, "Ribbon creation was requested, but no RibbonID provided.");
    } else {
        rbExplorer->Visible = true;
        LogError(lvWarning, Format("Ribbon %s not implemented", {ribbonId}));
    }
    LogFmt("GetRibbonTab(%s) = %s", {ribbonId, std::string(RibbonContextName(context))}, lvDebug);
    return context;
}

// Tells a ribbon command where it was clicked. True comes back only when a window was found and
// the control's id could be decoded; in all handled failures the outputs are false and
// rcNotSupported, so a caller must test the result first.
bool TAdxAddInModule::GetRibbonOperationContext(IRibbonControl* ribbonControl, bool& isInspector, TRibbonContext& context)
{
    isInspector = false;
    context = rcNotSupported;
    try {
        LogInfo("GetRibbonOperationContext - start");
        ComPtr<IUnknown> window;
        if (IOutlookApplication* application = OutlookApp()) {
            ComPtr<IOutlookWindow> active;
            if (SUCCEEDED(application->get_ActiveWindow(active.put())) && active) window = ComPtr<IUnknown>(active.get());
        }
        // The application's active window comes first; the control's own context is the fallback
        // when there is none.
        if (!window && ribbonControl) ribbonControl->get_Context(window.put());
        if (!window) {
            LogError(lvError, "current window not found!");
            ShowInfoMessage("Current window not found!!!");
            return false;
        }
        std::string id;
        if (!ribbonControl || FAILED(ribbonControl->get_Id(&id))) throw Exception("the ribbon control has no id");
        // The context's name stands between the first two zeros of the id. For "x0Name0y" the
        // first zero is at 1, which leaves "Name0y"; the next is at 4, which leaves "Name".
        // Neither the part in front nor a context name may therefore contain the digit 0.
        const std::size_t first = id.find('0');
        KELVARA_ASSERT(first != std::string::npos, "bad ribbon control id: " + id);
        std::string name = id.substr(first + 1);
        const std::size_t next = name.find('0');
        KELVARA_ASSERT(next != std::string::npos, "bad ribbon control id: " + name + " (" + id + ")");
        name.erase(next);
        const auto named = RibbonContextFromName(name);
        KELVARA_ASSERT(named.has_value(), "bad ribbon control id: " + name + " (" + id + ")");
        // Any window that does not offer IExplorer counts as an inspector.
        isInspector = !window.As<IExplorer>();
        context = *named;
        LogInfo("GetRibbonOperationContext - end");
        return true;
    } catch (const std::exception& e) {
        isInspector = false;
        context = rcNotSupported;
        ReportError(&e, "GetRibbonOperationContext");
        return false;
    }
}

// Comes from TadxCOMAddInModule::Destroy, which raises it once, after the command bars are gone.
// The settings are released before the library's shutdown hook runs.
void TAdxAddInModule::adxCOMAddInModuleDestroy(TadxCOMAddInModule*)
{
    LogInfo("adxCOMAddInModuleDestroy");
    FSettings.reset();
    LibraryShutdownHook();
}

}  // namespace kelvara
