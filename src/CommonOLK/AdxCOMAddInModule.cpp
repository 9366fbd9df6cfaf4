/*
 * Carries an Outlook add-in as an in-process COM server, from the class factory to the registry
 * entries. A request for the class leads through ModuleFactory and NewModule to a TadxAddInObject
 * that owns one module; the host's connection, ribbon and shutdown calls arrive there and are
 * passed to the module inside a guard that turns exceptions into failure codes. The module waits
 * for the application object, then lets the add-in create its controls and builds them as command
 * bars, or describes them as ribbon XML on request. Counters shared across the file decide when
 * the library may be unloaded and when its units start and end.
 */
#include "CommonOLK/AdxCOMAddInModule.h"

#include <QBuffer>

#include <atomic>

#include "Common/Logging.h"
#include "CommonUtils/persistence/XmlDocument.h"
#include "olk/CallGuard.h"
#include "olk/ClassFactory.h"
#include "platform/Format.h"
#include "platform/ModulePath.h"
#include "platform/Registry.h"

namespace kelvara {

using namespace olk;

namespace {

// The schema of Office 2010 and later. CustomUI depends on it for the contextMenus element, which
// the schema of Office 2007 does not have.
constexpr char kCustomUINamespace[] = "http://schemas.microsoft.com/office/2009/07/customui";

// gObjects counts live TadxAddInObject instances and gLocks the host's LockServer calls;
// AdxDllCanUnloadNow needs both at zero. Modules are counted apart in gModules, since registration
// makes one without such an object.
std::atomic<long> gObjects{0};
std::atomic<long> gLocks{0};

// The add-in class whose units run, while modules of it live.
const TadxAddInClass* gRunning = nullptr;
int gModules = 0;

// Ends the library's units after the last module.
void ModuleFreed()
{
    // Must run exactly once for each module NewModule hands out, and after that module is deleted,
    // because the module's destructor may still need the units.
    if (--gModules == 0 && gRunning && gRunning->ShutDown) gRunning->ShutDown();
}

// Runs one of the host's calls into the add-in: what it raises is logged, naming the call, and
// answered as a failure code.
template <class Call>
HRESULT Boundary(const char* what, Call&& call) noexcept
{
    // The call may return an HRESULT or nothing. Only a failure that comes with a text is logged;
    // a plain failure code passes through silently.
    std::string error;
    const HRESULT hr = CallGuarded(std::forward<Call>(call), &error);
    if (FAILED(hr) && !error.empty()) {
        // Building the text or logging it can throw, and in a noexcept function that would end the
        // host's process, so such an error is dropped.
        try {
            LogError(lvError, std::string(what) + " failed: " + error);
        } catch (...) {
        }
    }
    return hr;
}

// A component with an empty Ribbons set belongs to no ribbon, so CustomUI leaves it out.
bool BelongsTo(const TadxRibbons& ribbons, const std::string& ribbonId)
{
    for (TadxRibbon ribbon : ribbons) {
        if (RibbonIdOf(ribbon) == ribbonId) return true;
    }
    return false;
}

std::string PngBytes(const QImage& image)
{
    // The buffer writes into bytes and keeps a pointer to it, so bytes has to be declared first
    // and outlive it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A module of addIn made by its CreateModule, with the library's units started while it lives. The
// host calls on its one user-interface thread.
std::unique_ptr<TadxCOMAddInModule> NewModule(const TadxAddInClass& addIn)
{
    // Runs ahead of the count: if StartUp throws, gModules is still 0 and the next attempt starts
    // the units again.
    if (gModules == 0 && addIn.StartUp) addIn.StartUp();
    gRunning = &addIn;
    // Counted before CreateModule so that the handler below can undo it with ModuleFreed, which
    // also ends the units if this was the only module.
    ++gModules;
    try {
        return addIn.CreateModule();
    } catch (...) {
        ModuleFreed();
        throw;
    }
}

// Keeps only a reference to the add-in class, so that description must live as long as any factory
// made from it.
class ModuleFactory : public ComObject<IClassFactory> {
public:
    explicit ModuleFactory(const TadxAddInClass& addIn) : addIn_(addIn) {}

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override
    {
        // The out pointer is checked and cleared before anything can fail, as COM requires, so the
        // caller never reads a stale pointer after an error.
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return Boundary("creating the add-in", [&] {
            // instance holds the object only for the length of this call; a successful
            // QueryInterface gives the caller its own reference. If the interface is not
            // supported, the object and its module are destroyed on return.
            const ComPtr<TadxAddInObject> instance = addIn_.CreateObject ? addIn_.CreateObject(NewModule(addIn_))
                                                                         : MakeComObject<TadxAddInObject>(NewModule(addIn_));
            return instance->QueryInterface(iid, object);
        });
    }
    HRESULT LockServer(bool lock) override
    {
        lock ? ++gLocks : --gLocks;
        return S_OK;
    }

private:
    const TadxAddInClass& addIn_;
};

}  // namespace

// ---- TadxCOMAddInModule --------------------------------------------------------------------------

TadxCOMAddInModule::~TadxCOMAddInModule() = default;

// Takes the host's application object, which must offer Outlook's interface, and drops any earlier
// one first. An add-in switched on after startup gets no OnStartupComplete, so it is initialized
// at once; otherwise that waits for StartupComplete, and ribbon requests can come in between.
void TadxCOMAddInModule::Connect(IUnknown* application, int connectMode)
{
    application_.reset();
    ComPtr<IUnknown>(application).As(application_);
    if (!application_) throw Exception("the host's application object is no Outlook application");
    if (connectMode == ext_cm_AfterStartup) Initialize();
}

void TadxCOMAddInModule::StartupComplete()
{
    // Keeps the add-in from being initialized twice when Connect has already done it.
    if (!initialized_) Initialize();
}

void TadxCOMAddInModule::Initialize()
{
    // Set before the handler runs, so that Disconnect still raises OnAddInFinalize if the handler
    // throws halfway.
    initialized_ = true;
    if (OnAddInInitialize) OnAddInInitialize(this);
    // Follows the handler, because that is where the add-in fills its bars or hides them.
    RealizeCommandBars();
}

// Builds each command bar in the window it is meant for. The results of the two window calls are
// not checked; a window that is not open leaves a null pointer, and its bars are skipped.
void TadxCOMAddInModule::RealizeCommandBars()
{
    ComPtr<IExplorer> explorer;
    ComPtr<IInspector> inspector;
    application_->get_ActiveExplorer(explorer.put());
    application_->get_ActiveInspector(inspector.put());
    for (const auto& component : components_) {
        auto* bar = dynamic_cast<TadxCommandBar*>(component.get());
        if (!bar) continue;
        // IExplorer and IInspector pointers have no common type for the conditional operator,
        // hence the casts to their shared base.
        IOutlookWindow* window = bar->Window() == adxOlExplorer ? static_cast<IOutlookWindow*>(explorer.get())
                                                                : static_cast<IOutlookWindow*>(inspector.get());
        if (!window) continue;
        ComPtr<ICommandBars> bars;
        if (FAILED(window->get_CommandBars(bars.put())) || !bars) continue;
        bar->Realize(*bars);
    }
}

// Disconnect and Destroy both call this, so Unrealize has to cope with a second call and with a
// bar that was never built.
void TadxCOMAddInModule::RemoveCommandBars() noexcept
{
    for (const auto& component : components_) {
        if (auto* bar = dynamic_cast<TadxCommandBar*>(component.get())) bar->Unrealize();
    }
}

void TadxCOMAddInModule::Disconnect()
{
    // The flag is cleared first, so that a new connection initializes again, but its old value
    // decides whether there is anything to finalise. The application object goes last: the handler
    // can still use it.
    const bool wasInitialized = initialized_;
    initialized_ = false;
    // The host keeps its bars when an add-in is switched off: what this one built there goes
    // with it, whatever the add-in's own finalisation does.
    RemoveCommandBars();
    if (wasInitialized && OnAddInFinalize) OnAddInFinalize(this);
    application_.reset();
}

// TadxAddInObject calls this before it deletes the module, while the object is still whole. From
// the base destructor the handler would come too late, since the members of a derived module are
// gone by then. The module made for registration is deleted without passing through here.
void TadxCOMAddInModule::Destroy()
{
    if (destroyed_) return;
    destroyed_ = true;
    // Freed without a disconnection (the host released it at once): its controls go too.
    RemoveCommandBars();
    if (OnDestroy) OnDestroy(this);
}

// Answers the host's request for a ribbon. The handler runs first, so that controls it adds are
// found by the loops below. The elements around tabs and menus are created with the first match: a
// ribbon with one tab and no menu gets customUI, ribbon and tabs, and one with neither gets an
// empty text.
std::string TadxCOMAddInModule::CustomUI(const std::string& ribbonId)
{
    if (OnRibbonBeforeCreate) OnRibbonBeforeCreate(this, ribbonId);
    XmlDocument document;
    XmlNode customUI = document.DocumentNode().AppendChild("customUI");
    customUI.SetAttribute("xmlns", kCustomUINamespace);
    XmlNode tabs, contextMenus;
    for (const auto& component : components_) {
        if (const auto* tab = dynamic_cast<const TadxRibbonTab*>(component.get()); tab && BelongsTo(tab->Ribbons, ribbonId)) {
            if (!tabs) tabs = customUI.AppendChild("ribbon").AppendChild("tabs");
            tab->WriteXml(tabs, false);
        }
    }
    // A second pass rather than one shared loop, because the schema wants contextMenus after
    // ribbon whatever the order of the components.
    for (const auto& component : components_) {
        if (const auto* menu = dynamic_cast<const TadxRibbonContextMenu*>(component.get());
            menu && BelongsTo(menu->Ribbons, ribbonId)) {
            if (!contextMenus) contextMenus = customUI.AppendChild("contextMenus");
            menu->WriteXml(contextMenus);
        }
    }
    if (!tabs && !contextMenus) return {};
    return document.Save();
}

// Serves the two callbacks named in the ribbon XML. The control is looked up by its id through the
// tabs and context menus in component order, and the first match wins, so ids must be unique
// across the whole module.
HRESULT TadxCOMAddInModule::RibbonCallback(const std::string& callback, IRibbonControl* control, Variant* result)
{
    if (callback != "adxOnAction" && callback != "adxGetImage") return DISP_E_MEMBERNOTFOUND;
    if (!control) return E_POINTER;
    std::string id;
    if (FAILED(control->get_Id(&id))) return E_INVALIDARG;
    TadxRibbonControl* found = nullptr;
    for (const auto& component : components_) {
        if (auto* tab = dynamic_cast<TadxRibbonTab*>(component.get())) found = tab->Controls()->Find(id);
        else if (auto* menu = dynamic_cast<TadxRibbonContextMenu*>(component.get())) found = menu->Controls()->Find(id);
        if (found) break;
    }
    if (!found) {
        LogError(lvError, "ribbon " + callback + " for a control the add-in does not have: \"" + id + "\"");
        return E_INVALIDARG;
    }
    if (callback == "adxGetImage") {
        const auto* picture = dynamic_cast<TadxRibbonPictureControl*>(found);
        // A control that cannot carry a picture and one whose glyph is empty are answered alike,
        // and result stays untouched.
        if (!picture || picture->Glyph.isNull()) return E_INVALIDARG;
        if (result) *result = Variant::FromString(PngBytes(picture->Glyph));
        return S_OK;
    }
    found->Click(control);
    return S_OK;
}

// ---- TadxAddInObject ----------------------------------------------------------------------------

TadxAddInObject::TadxAddInObject(std::unique_ptr<TadxCOMAddInModule> module) : module_(std::move(module))
{
    // Counted before OnCreate runs, so the library cannot be reported as unloadable meanwhile. An
    // exception from the handler is logged and does not stop the construction.
    ++gObjects;
    Boundary("creating the add-in's module", [&] {
        if (module_->OnCreate) module_->OnCreate(module_.get());
    });
}

TadxAddInObject::~TadxAddInObject()
{
    // The order matters: the module says goodbye and is deleted, then the units may end, and
    // gObjects falls last, so AdxDllCanUnloadNow answers S_FALSE until all of it is done. The
    // separate guards let the second step run even if the first one fails.
    Boundary("destroying the add-in", [&] {
        module_->Destroy();
        module_.reset();
    });
    Boundary("ending the add-in's units", [] { ModuleFreed(); });
    --gObjects;
}

HRESULT TadxAddInObject::OnConnection(IUnknown* application, int connectMode, IUnknown*)
{
    return Boundary("OnConnection", [&] { module_->Connect(application, connectMode); });
}

HRESULT TadxAddInObject::OnDisconnection(int)
{
    return Boundary("OnDisconnection", [&] { module_->Disconnect(); });
}

HRESULT TadxAddInObject::OnAddInsUpdate()
{
    return S_OK;
}

HRESULT TadxAddInObject::OnStartupComplete()
{
    return Boundary("OnStartupComplete", [&] { module_->StartupComplete(); });
}

HRESULT TadxAddInObject::OnBeginShutdown()
{
    return S_OK;
}

HRESULT TadxAddInObject::GetCustomUI(const std::string& ribbonId, std::string* customUI)
{
    // Refused before the module is asked, since CustomUI also creates controls and should not do
    // so for an answer nobody can receive.
    if (!customUI) return E_POINTER;
    return Boundary("GetCustomUI", [&] { *customUI = module_->CustomUI(ribbonId); });
}

HRESULT TadxAddInObject::Invoke(const std::string& callback, IRibbonControl* control, Variant* result)
{
    // The code from RibbonCallback goes back to the host as it is; an exception from a control's
    // Click becomes a failure code here.
    return Boundary("ribbon callback", [&] { return module_->RibbonCallback(callback, control, result); });
}

// ---- the library's entry points -----------------------------------------------------------------

HRESULT AdxDllGetClassObject(const TadxAddInClass& addIn, const CLSID& clsid, const IID& iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    // This library serves a single class; any other id is refused before a factory is made.
    if (clsid != addIn.ClassId) return CLASS_E_CLASSNOTAVAILABLE;
    return Boundary("DllGetClassObject", [&] {
        return MakeComObject<ModuleFactory>(addIn)->QueryInterface(iid, object);
    });
}

HRESULT AdxDllCanUnloadNow()
{
    return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE;
}

// Writes or removes the registry keys by which COM and Outlook find the add-in. The first cause of
// a failure is logged and handed to the caller through error, which may be null.
HRESULT AdxDllRegisterServer(const TadxAddInClass& addIn, bool unregister, bool perUser, std::string* error)
{
    using namespace platform;
    std::string cause;
    const HRESULT hr = CallGuarded(
        [&]() -> HRESULT {
            // A module is created just to read its name and scope. The deleter pairs the deletion
            // with ModuleFreed, in that order, however the function is left.
            std::unique_ptr<TadxCOMAddInModule, void (*)(TadxCOMAddInModule*)> module(NewModule(addIn).release(),
                                                                                      [](TadxCOMAddInModule* m) {
                                                                                          delete m;
                                                                                          ModuleFreed();
                                                                                      });
            TRegistry registry;
            // The machine-wide root is used only if the module asks for all users and the caller
            // does not insist on perUser; the other three combinations go to the current user.
            const HKEY root = module->RegisterForAllUsers && !perUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
            registry.SetRootKey(root);
            const std::string classKey = "\\Software\\Classes\\CLSID\\" + GuidToString(addIn.ClassId);
            const std::string progIdKey = "\\Software\\Classes\\" + addIn.ProgId;
            const std::string addInKey = "\\Software\\Microsoft\\Office\\Outlook\\AddIns\\" + addIn.ProgId;
            const auto failed = [&](const char* what, const std::string& key) {
                cause = Format("Cannot %s the registry key \"%s\": %s", {what, RootKeyName(root) + key, registry.LastErrorMsg()});
                return SELFREG_E_CLASS;
            };
            if (unregister) {
                // Every key is tried; a key that is not there is unregistered already. One that
                // stays leaves the add-in loading: the first is the failure's cause.
                HRESULT result = S_OK;
                for (const auto& key : {addInKey, classKey, progIdKey}) {
                    // Testing SUCCEEDED(result) keeps the first cause: if the add-in key and the
                    // class key both stay, the message names the add-in key.
                    if (!registry.DeleteKey(key) && registry.KeyExists(key) && SUCCEEDED(result)) {
                        result = failed("delete", key);
                    }
                }
                return result;
            }
            // Opens (creating) key and writes its values; the cause names the key on failure.
            const auto write = [&](const std::string& key, const std::function<void()>& values) {
                if (!registry.OpenKey(key, true)) {
                    failed("create", key);
                    return false;
                }
                try {
                    values();
                } catch (const ERegistryException& e) {
                    cause = Format("Cannot write to the registry key \"%s\": %s", {RootKeyName(root) + key, e.Message()});
                    return false;
                }
                return true;
            };
            // The chain stops at the first key that fails, so cause names that one, and keys
            // written before it stay. Outlook's own key comes last: the host is pointed to the
            // add-in only once its class can be found.
            const bool written =
                write(progIdKey + "\\CLSID", [&] { registry.WriteString("", GuidToString(addIn.ClassId)); }) &&
                write(classKey, [&] { registry.WriteString("", module->AddInName); }) &&
                write(classKey + "\\ProgID", [&] { registry.WriteString("", addIn.ProgId); }) &&
                write(classKey + "\\InprocServer32", [&] { registry.WriteString("", CurrentModulePath()); }) &&
                write(addInKey, [&] {
                    registry.WriteString("FriendlyName", module->AddInName);
                    registry.WriteString("Description", module->AddInName);
                    registry.WriteInteger("LoadBehavior", 3);
                    registry.WriteInteger("CommandLineSafe", 0);
                });
            return written ? S_OK : SELFREG_E_CLASS;
        },
        &cause);
    if (FAILED(hr)) {
        try {
            LogError(lvError, std::string(unregister ? "DllUnregisterServer" : "DllRegisterServer") + " failed: " + cause);
            if (error) *error = cause;
        } catch (...) {
        }
    }
    return hr;
}

}  // namespace kelvara
