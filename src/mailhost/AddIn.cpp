/*
 * Drives an add-in library through its exported functions and COM interfaces. Load goes from the
 * library to its class factory, then to the object and its interfaces, and a step that fails
 * reports why and returns nothing. Later calls into the object pass through Guarded, which turns a
 * failure into a report and a code. The interfaces are held from Load to Unload, so the host's
 * event calls belong between the two. RegisterLibrary stands apart: it loads a library just to
 * call its registration entry.
 */
#include "mailhost/AddIn.h"

namespace kelvara::mailhost {

using namespace olk;

namespace {

std::string CodeText(HRESULT hr, const std::string& error)
{
    std::string text = "0x" + HResultHex(hr);
    if (!error.empty()) text += " (" + error + ")";
    return text;
}

}  // namespace

std::unique_ptr<AddIn> AddIn::Load(const RegisteredAddIn& registered, const ErrorReport& report)
{
    const std::string name = registered.ProgId + " (" + registered.LibraryPath + ")";
    if (!registered.Problem.empty()) {
        report(registered.ProgId + ": not loaded: " + registered.Problem);
        return nullptr;
    }
    // From here on, returning nothing destroys the add-in, and its destructor runs Unload. The
    // factory below is declared later, so it is released before the library is asked whether it
    // can go.
    std::unique_ptr<AddIn> addIn(new AddIn(registered.ProgId, report));
    std::string error;
    addIn->library_ = platform::DynamicLibrary::Load(registered.LibraryPath, error);
    if (!addIn->library_) {
        report(name + ": not loaded: " + error);
        return nullptr;
    }
    auto* getClassObject = addIn->library_->Export<DllGetClassObjectFunction>(kDllGetClassObject);
    if (!getClassObject) {
        report(name + ": not loaded: the library does not export " + kDllGetClassObject);
        return nullptr;
    }
    void* raw = nullptr;
    HRESULT hr = CallGuarded([&] { return getClassObject(registered.ClassId, IClassFactory::Iid, &raw); }, &error);
    // Adopted before the result is checked, so a reference handed out along with a failure code is
    // still released.
    const auto factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
    if (FAILED(hr) || !factory) {
        // A success code without a factory is reported as E_POINTER, so the line does not give a
        // success as the reason.
        report(name + ": not loaded: DllGetClassObject returned " + CodeText(FAILED(hr) ? hr : E_POINTER, error));
        return nullptr;
    }
    raw = nullptr;
    hr = CallGuarded([&] { return factory->CreateInstance(nullptr, IUnknown::Iid, &raw); }, &error);
    addIn->object_ = ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(raw));
    if (FAILED(hr) || !addIn->object_) {
        report(name + ": not loaded: IClassFactory.CreateInstance returned " + CodeText(FAILED(hr) ? hr : E_POINTER, error));
        return nullptr;
    }
    // Only events_ is required below; ribbon_ and callbacks_ may stay empty, which GetCustomUI and
    // InvokeRibbonCallback allow for.
    CallGuarded([&] {
        addIn->object_.As(addIn->events_);
        addIn->object_.As(addIn->ribbon_);
        addIn->object_.As(addIn->callbacks_);
    });
    if (!addIn->events_) {
        report(name + ": not loaded: the object is no add-in (it lacks the connection events)");
        return nullptr;
    }
    return addIn;
}

AddIn::~AddIn()
{
    if (!unloadAsked_) Unload();
}

bool AddIn::Unload()
{
    // Set first so that the destructor does not ask again. A repeated direct call finds nothing
    // left to release and just repeats the question.
    unloadAsked_ = true;
    // Releasing runs the library's destructors: guarded like every other call.
    Guarded("Release", [&] {
        callbacks_.reset();
        ribbon_.reset();
        events_.reset();
        object_.reset();
    });
    // library_ is null when Load could not load the file; the answer is then true, as for a
    // library without the export.
    auto* canUnload = library_ ? library_->Export<DllCanUnloadNowFunction>(kDllCanUnloadNow) : nullptr;
    // S_FALSE is a success code, so a library that wants to stay is not reported as failing, yet
    // the comparison answers false.
    return !canUnload || Guarded(kDllCanUnloadNow, [&] { return canUnload(); }) == S_OK;
}

void AddIn::ReportFailure(const char* what, HRESULT hr, const std::string& error)
{
    report_(progId_ + ": " + what + " failed: " + CodeText(hr, error));
}

HRESULT AddIn::OnConnection(IUnknown* application, int connectMode)
{
    return Guarded("OnConnection", [&] { return events_->OnConnection(application, connectMode, nullptr); });
}

HRESULT AddIn::OnAddInsUpdate()
{
    return Guarded("OnAddInsUpdate", [&] { return events_->OnAddInsUpdate(); });
}

HRESULT AddIn::OnStartupComplete()
{
    return Guarded("OnStartupComplete", [&] { return events_->OnStartupComplete(); });
}

HRESULT AddIn::OnBeginShutdown()
{
    return Guarded("OnBeginShutdown", [&] { return events_->OnBeginShutdown(); });
}

HRESULT AddIn::OnDisconnection(int removeMode)
{
    return Guarded("OnDisconnection", [&] { return events_->OnDisconnection(removeMode); });
}

std::string AddIn::GetCustomUI(const std::string& ribbonId)
{
    std::string markup;
    // Markup written before a failure is dropped, so a failed call yields empty text.
    if (ribbon_ && FAILED(Guarded("GetCustomUI", [&] { return ribbon_->GetCustomUI(ribbonId, &markup); }))) markup.clear();
    return markup;
}

HRESULT AddIn::InvokeRibbonCallback(const std::string& callback, IRibbonControl* control, Variant* result)
{
    if (!callbacks_) {
        ReportFailure(("ribbon callback " + callback).c_str(), E_NOINTERFACE, "the add-in has no ribbon callbacks");
        return E_NOINTERFACE;
    }
    return Guarded(("ribbon callback " + callback).c_str(), [&] { return callbacks_->Invoke(callback, control, result); });
}

HRESULT RegisterLibrary(const std::string& path, bool unregister, const std::function<void(const std::string&)>& out,
                        const ErrorReport& report)
{
    const char* entry = unregister ? kDllUnregisterServer : kDllRegisterServer;
    std::string error;
    const auto library = platform::DynamicLibrary::Load(path, error);
    if (!library) {
        report("\"" + path + "\": cannot be loaded: " + error);
        return E_FAIL;
    }
    auto* function = library->Export<DllRegisterServerFunction>(entry);
    if (!function) {
        report("\"" + path + "\": the library does not export " + entry);
        return E_FAIL;
    }
    const HRESULT hr = CallGuarded([&] { return function(); }, &error);
    if (FAILED(hr)) {
        report(std::string(entry) + " in \"" + path + "\" failed: " + CodeText(hr, error));
        return hr;
    }
    // Other success codes are flattened: S_FALSE from the entry is announced as success and
    // answered as S_OK.
    out(std::string(entry) + " in \"" + path + "\" succeeded.");
    return S_OK;
}

}  // namespace kelvara::mailhost
