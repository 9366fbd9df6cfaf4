// One add-in library loaded into the host: its class factory's object and the interfaces the host
// drives it through. Every call into the library is guarded: a failure code or an exception that
// broke out of the library is reported (naming the add-in and the call) and answered as a code,
// so one broken add-in never ends the host.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mailhost/AddInRegistry.h"
#include "olk/ClassFactory.h"
#include "olk/Office.h"
#include "platform/DynamicLibrary.h"

namespace kelvara::mailhost {

// Receives the host's error lines.
using ErrorReport = std::function<void(const std::string& line)>;

class AddIn {
public:
    // Loads the library of addIn and creates its object. None, after reporting why (with the
    // library's path), when the library is missing, is no library, lacks DllGetClassObject, or
    // serves no such class or no add-in object.
    static std::unique_ptr<AddIn> Load(const RegisteredAddIn& addIn, const ErrorReport& report);
    // Unloads unless Unload was called.
    ~AddIn();

    const std::string& ProgId() const { return progId_; }

    olk::HRESULT OnConnection(olk::IUnknown* application, int connectMode);
    olk::HRESULT OnAddInsUpdate();
    olk::HRESULT OnStartupComplete();
    olk::HRESULT OnBeginShutdown();
    olk::HRESULT OnDisconnection(int removeMode);
    // The customUI markup for ribbonId; empty when the add-in has no ribbon or nothing for it.
    std::string GetCustomUI(const std::string& ribbonId);
    olk::HRESULT InvokeRibbonCallback(const std::string& callback, olk::IRibbonControl* control, olk::Variant* result);

    // Releases the add-in's object (once), then asks the library whether it can be unloaded, as
    // the platform does when it frees unused libraries: true when DllCanUnloadNow answers S_OK or
    // the library has none. A library that answers no stays in use, to be asked again later.
    bool Unload();

    // Runs call (a call into the library) under the guard, reporting a failure as "<ProgID>:
    // <what> failed: <code> <text>".
    template <class Call>
    olk::HRESULT Guarded(const char* what, Call&& call)
    {
        std::string error;
        const olk::HRESULT hr = olk::CallGuarded(std::forward<Call>(call), &error);
        if (olk::FAILED(hr)) ReportFailure(what, hr, error);
        return hr;
    }

private:
    AddIn(std::string progId, ErrorReport report) : progId_(std::move(progId)), report_(std::move(report)) {}
    void ReportFailure(const char* what, olk::HRESULT hr, const std::string& error);

    std::string progId_;
    ErrorReport report_;
    std::unique_ptr<platform::DynamicLibrary> library_;
    bool unloadAsked_ = false;
    olk::ComPtr<olk::IUnknown> object_;
    olk::ComPtr<olk::IDTExtensibility2> events_;
    olk::ComPtr<olk::IRibbonExtensibility> ribbon_;
    olk::ComPtr<olk::IRibbonCallbacks> callbacks_;
};

// Calls the library's DllRegisterServer (or DllUnregisterServer) as a registration tool does and
// reports the outcome in a line naming the library. S_OK when it succeeded.
olk::HRESULT RegisterLibrary(const std::string& path, bool unregister, const std::function<void(const std::string&)>& out,
                             const ErrorReport& report);

}  // namespace kelvara::mailhost
