// The add-in pack's module: the base of an add-in's module, owning its ribbon tabs, context menus
// and command bars and raising its events as the host drives the add-in. The host talks to the
// module's add-in object (TadxAddInObject) through the Office interfaces; every call is caught at
// that boundary, so no exception reaches the host. The library's entry points (registration in
// the registry store, the class factory) are made by KELVARA_ADX_ADDIN_LIBRARY.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CommonOLK/AdxCommandBars.h"
#include "CommonOLK/AdxRibbon.h"
#include "olk/ComObject.h"
#include "olk/Guid.h"
#include "olk/Office.h"
#include "olk/Outlook.h"

namespace kelvara {

enum TadxHostApp { ohaOutlook };

class TadxCOMAddInModule {
public:
    TadxCOMAddInModule() = default;
    TadxCOMAddInModule(const TadxCOMAddInModule&) = delete;
    TadxCOMAddInModule& operator=(const TadxCOMAddInModule&) = delete;
    virtual ~TadxCOMAddInModule();

    using TNotifyEvent = std::function<void(TadxCOMAddInModule* sender)>;
    using TRibbonBeforeCreateEvent = std::function<void(TadxCOMAddInModule* sender, const std::string& ribbonId)>;

    std::string AddInName;
    bool RegisterForAllUsers = false;
    std::set<TadxHostApp> SupportedApps;

    // Raised when the pack has created the module and before it frees it; when the add-in is
    // initialised (connected, and the host's start-up complete) and finalised (disconnected);
    // and before the markup of a ribbon is given to the host (once per ribbon id).
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnAddInInitialize;
    TNotifyEvent OnAddInFinalize;
    TRibbonBeforeCreateEvent OnRibbonBeforeCreate;

    // The host's application object while the add-in is connected, else nullptr.
    olk::IOutlookApplication* OutlookApp() const { return application_.get(); }

    // A new component of the module, owned by it, called name.
    template <class Component>
    Component* AddComponent(std::string name)
    {
        auto component = std::make_unique<Component>();
        component->Name = std::move(name);
        Component* added = component.get();
        components_.push_back(std::move(component));
        return added;
    }

    // ---- what the host's calls do; TadxAddInObject catches what they raise
    void Connect(olk::IUnknown* application, int connectMode);
    void StartupComplete();
    void Disconnect();
    // The markup for ribbonId: the tabs and context menus that belong to that ribbon; empty when
    // none does.
    std::string CustomUI(const std::string& ribbonId);
    // A callback of the markup: DISP_E_MEMBERNOTFOUND for a name the pack does not answer;
    // E_INVALIDARG (logged) for a control id the module does not know.
    olk::HRESULT RibbonCallback(const std::string& callback, olk::IRibbonControl* control, olk::Variant* result);

    // The pack's destruction sequence: raises OnDestroy (the add-in object's last release).
    void Destroy();

private:
    void Initialize();
    void RealizeCommandBars();
    void RemoveCommandBars() noexcept;

    std::vector<std::unique_ptr<TadxComponent>> components_;
    olk::ComPtr<olk::IOutlookApplication> application_;
    bool initialized_ = false;
    bool destroyed_ = false;
};

// The add-in object the host creates: it owns a module and answers the host's calls with it.
class TadxAddInObject : public olk::ComObject<olk::IDTExtensibility2, olk::IRibbonExtensibility, olk::IRibbonCallbacks> {
public:
    explicit TadxAddInObject(std::unique_ptr<TadxCOMAddInModule> module);
    ~TadxAddInObject() override;

    olk::HRESULT OnConnection(olk::IUnknown* application, int connectMode, olk::IUnknown* addInInst) override;
    olk::HRESULT OnDisconnection(int removeMode) override;
    olk::HRESULT OnAddInsUpdate() override;
    olk::HRESULT OnStartupComplete() override;
    olk::HRESULT OnBeginShutdown() override;
    olk::HRESULT GetCustomUI(const std::string& ribbonId, std::string* customUI) override;
    olk::HRESULT Invoke(const std::string& callback, olk::IRibbonControl* control, olk::Variant* result) override;

    TadxCOMAddInModule& Module() { return *module_; }

private:
    std::unique_ptr<TadxCOMAddInModule> module_;
};

// What an add-in library serves: its class identifier, ProgID and how to make its module.
struct TadxAddInClass {
    olk::CLSID ClassId;
    std::string ProgId;
    std::function<std::unique_ptr<TadxCOMAddInModule>()> CreateModule;
    // The library's unit start-up and shut-down, run while any module of the library lives (from
    // before the first is made to after the last is freed); either may be empty.
    std::function<void()> StartUp;
    std::function<void()> ShutDown;
    // The add-in object for a new module; empty for a TadxAddInObject.
    std::function<olk::ComPtr<TadxAddInObject>(std::unique_ptr<TadxCOMAddInModule>)> CreateObject{};
};

// The library's entry points, for KELVARA_ADX_ADDIN_LIBRARY.
olk::HRESULT AdxDllGetClassObject(const TadxAddInClass& addIn, const olk::CLSID& clsid, const olk::IID& iid, void** object);
olk::HRESULT AdxDllCanUnloadNow();
// Writes (or deletes) the class, ProgID and Outlook add-in keys in the registry store: for all
// users when the module's RegisterForAllUsers is set, else (or when perUser) for the current user.
// A failure is logged, and its cause in words (the key and the store's reason) goes to error.
// Unregistering fails when a key stays; one that is not there counts as removed.
olk::HRESULT AdxDllRegisterServer(const TadxAddInClass& addIn, bool unregister, bool perUser = false,
                                  std::string* error = nullptr);

}  // namespace kelvara

// Defines the four entry points of an add-in library serving the TadxAddInClass that
// addInClassFunction (a function without arguments) answers.
#define KELVARA_ADX_ADDIN_LIBRARY(addInClassFunction)                                                                  \
    extern "C" [[gnu::visibility("default")]] ::kelvara::olk::HRESULT DllGetClassObject(                               \
        const ::kelvara::olk::CLSID& clsid, const ::kelvara::olk::IID& iid, void** object)                             \
    {                                                                                                                  \
        return ::kelvara::AdxDllGetClassObject(addInClassFunction(), clsid, iid, object);                              \
    }                                                                                                                  \
    extern "C" [[gnu::visibility("default")]] ::kelvara::olk::HRESULT DllCanUnloadNow()                                \
    {                                                                                                                  \
        return ::kelvara::AdxDllCanUnloadNow();                                                                        \
    }                                                                                                                  \
    extern "C" [[gnu::visibility("default")]] ::kelvara::olk::HRESULT DllRegisterServer()                              \
    {                                                                                                                  \
        return ::kelvara::AdxDllRegisterServer(addInClassFunction(), false);                                           \
    }                                                                                                                  \
    extern "C" [[gnu::visibility("default")]] ::kelvara::olk::HRESULT DllUnregisterServer()                            \
    {                                                                                                                  \
        return ::kelvara::AdxDllRegisterServer(addInClassFunction(), true);                                            \
    }
