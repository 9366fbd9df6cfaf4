#include "kelvapp-addin/library/KvrOutlookServer.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonOLK/ErrorReporting.h"
#include "CommonOLK/gui/AddinUnits.h"
#include "CommonOLK/gui/AddinWindows.h"
#include "CommonUtils/logging/SplashMessage.h"
#include "CommonUtils/gui/QtMessageDialogs.h"
#include "Components/ThreadedSplash/gui/SplashNotice.h"
#include "Redemption/RedemptionLoader.h"
#include "Redemption/RedemptionUtils.h"
#include "kelvapp-addin/library/KelvaraAddIn.h"
#include "kelvapp-addin/library/RegistrationSwitch.h"
#include "olk/CallGuard.h"
#include "platform/Clock.h"
#include "platform/MachineTimeZone.h"
#include "platform/ModulePath.h"
#include "platform/OleException.h"

namespace kelvara {

using namespace olk;

namespace {

const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

// The add-in pack's class factory of the server: what it serves lives as long as the library's
// code; it is offered from the unit's start to its end.
const TadxAddInClass& KvrAddInClass()
{
    static const TadxAddInClass addIn{
        .ClassId = CLASS_KvrAddIn,
        .ProgId = KvrAddInProgId,
        .CreateModule = [] { return std::make_unique<TKelvaraAddIn>(); },
        // A factory kept past the units' end starts them again for its new object.
        .StartUp = StartKvrOutlook,
        .ShutDown = {},
        .CreateObject = [](std::unique_ptr<TadxCOMAddInModule> module) -> ComPtr<TadxAddInObject> {
            return MakeComObject<TKvrAddIn>(std::move(module));
        }};
    return addIn;
}

const TadxAddInClass* gFactory = nullptr;

std::string LocalZoneLine()
{
    const platform::MachineTimeZone& zone = platform::MachineTimeZone::current();
    const TDateTime now = platform::UtcNow();
    platform::TimeZoneInformation info;
    const bool daylight = zone.GetTimeZoneInformation(now, info) == platform::TIME_ZONE_ID_DAYLIGHT;
    const long offset = std::lround((zone.utcToLocal(now) - now) * MinsPerDay);
    const long minutes = std::labs(offset);
    char abbreviation[16] = "GMT";
    if (offset != 0) {
        std::snprintf(abbreviation, sizeof abbreviation, minutes % 60 ? "GMT%c%02ld:%02ld" : "GMT%c%02ld",
                      offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    return Format("Local Time Zone: %s - %s: %s (is DST on? %s)",
                  {zone.Name(), zone.Abbreviation(now), std::string(abbreviation), BoolText(daylight)});
}

void InitializeKvrOutlookImplUnit()
{
    LogInfo("KvrOutlook_IMPL - init");
    setTheRegistration(TRegistration::create("Kelvara", "quorvane", TSettingsCommon::RegistryKey, {},
                                             WebSites().ProductHomePage, WebSites().QuorvaneHomePage, "kelvapp.chm"));
    gFactory = &KvrAddInClass();
    LogInfo(LocalZoneLine());
    LogInfo("KvrOutlook_IMPL - init - done");
}

void FinalizeKvrOutlookImplUnit()
{
    LogInfo("KvrOutlook_IMPL - finit");
    gFactory = nullptr;
    LogInfo("KvrOutlook_IMPL - finit - done");
}

// The add-in's message boxes are Qt's, which the host (or its script) answers; without an
// application object they go to the log.
TQtMessageDialogs gDialogs;

// The units while the library is in use.
platform::UnitInitList* gUnits = nullptr;

// Why the switch file could not be written when the units last started; empty when it could.
std::string& SwitchWriteProblem()
{
    static std::string problem;
    return problem;
}

// Registers a factory in the registry store, as the add-in pack does for each factory of a server.
class TDummyComServer {
public:
    void FactoryRegister(const TadxAddInClass& factory, bool unregister)
    {
        const char* name = unregister ? "FactoryUnRegister" : "FactoryRegister";
        LogInfo(name);
        try {
            std::string cause;
            const HRESULT hr = AdxDllRegisterServer(factory, unregister, true, &cause);
            if (FAILED(hr)) throw EOleSysError(std::string(name) + " failed: " + cause + " (0x" + HResultHex(hr) + ")", hr);
        } catch (const std::exception& e) {
            ReportError(&e, std::string("error in ") + name);
            throw;
        }
        LogInfo(std::string("  ") + name + " done");
    }
};

}  // namespace

void AddKvrOutlookUnits(platform::UnitInitList& units)
{
    AddAddinUnits(units);
    units.add("settings", RegisterSettingsClasses);
    units.add("uRedemptionLoader", InitializeRedemptionLoaderUnit, FinalizeRedemptionLoaderUnit);
    units.add("RedemptionUtils", InitializeRedemptionUtilsUnit);
    units.add("windows", [] {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            TMessageDialogs::setCurrent(&gDialogs);
            InstallThreadedSplashNotices();
        }
    }, [] {
        SetSplashNoticeFactory(nullptr);
        TMessageDialogs::setCurrent(nullptr);
    });
    units.add("KvrOutlook_IMPL", InitializeKvrOutlookImplUnit, FinalizeKvrOutlookImplUnit);
}

void StartKvrOutlook() noexcept
{
    if (gUnits) return;
    try {
        auto units = std::make_unique<platform::UnitInitList>();
        AddKvrOutlookUnits(*units);
        units->initialize();
        gUnits = units.release();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "KvrOutlook: starting the units failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "KvrOutlook: starting the units failed\n");
    }
    SwitchWriteProblem() = WriteRegistrationSwitchIfMissing(RegistrationSwitchFileName(platform::CurrentModulePath()));
}

void EndKvrOutlook() noexcept
{
    if (!gUnits) return;
    try {
        CloseAddinWindows();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "KvrOutlook: closing the windows failed: %s\n", e.what());
    }
    try {
        gUnits->finalize();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "KvrOutlook: ending the units failed: %s\n", e.what());
    }
    delete gUnits;
    gUnits = nullptr;
}

HRESULT KvrDllGetClassObject(const CLSID& clsid, const IID& iid, void** object) noexcept
{
    StartKvrOutlook();
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!gFactory) return CLASS_E_CLASSNOTAVAILABLE;
    return AdxDllGetClassObject(*gFactory, clsid, iid, object);
}

HRESULT KvrDllCanUnloadNow() noexcept
{
    // Nothing runs to be asked about or ended.
    if (!gUnits) return AdxDllCanUnloadNow();
    HRESULT result = S_FALSE;
    try {
        LogInfo("DllCanUnloadNow");
        result = AdxDllCanUnloadNow();
        if (result == S_OK && ModalWindowOpen()) {
            result = S_FALSE;
            LogInfo("a modal window is open: the library stays until it has closed");
        }
        LogInfo(std::string("result is S_OK? ") + BoolText(result == S_OK));
    } catch (const std::exception& e) {
        ReportError(&e, "error in DllCanUnloadNow");
    }
    if (result == S_OK) EndKvrOutlook();
    return result;
}

HRESULT KvrDllRegisterServer(bool unregister) noexcept
{
    StartKvrOutlook();
    const std::string entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    HRESULT result = E_FAIL;
    return CallGuarded([&] {
        LogInfo(entry + " called");
        bool perUser = false;
        std::string machineWide;  // why the registration is for all users
        try {
            if (!gFactory) throw Exception("the add-in's units did not start");
            const std::string switchFile = RegistrationSwitchFileName(platform::CurrentModulePath());
            perUser = RegistersPerUser(switchFile, &machineWide);
            if (perUser) {
                LogInfo(unregister ? "uninstalling as regular user" : "installing as regular user");
                TDummyComServer().FactoryRegister(*gFactory, unregister);
                result = S_OK;
            } else {
                LogInfo(unregister ? "uninstalling as admin user" : "installing as admin user");
                if (!SwitchWriteProblem().empty()) machineWide += ": it cannot be written: " + SwitchWriteProblem();
            }
        } catch (const std::exception& e) {
            ReportError(&e, "error in " + entry);
        }
        LogInfo(entry + (unregister ? " partial result is S_OK> " : " partial result is S_OK? ") + BoolText(result == S_OK));
        if (result != S_OK && gFactory) {
            std::string cause;
            const HRESULT standard = AdxDllRegisterServer(*gFactory, unregister, false, &cause);
            if (!perUser) {
                result = standard;
                // A per-user failure was reported above; this one is told here, with the reason
                // the registration was for all users.
                if (FAILED(result)) {
                    ReportError(nullptr, (unregister ? "Unregistering the add-in for all users failed: "
                                                     : "Registering the add-in for all users failed: ") +
                                             cause + (unregister ? "\r\nIt unregisters" : "\r\nIt registers") +
                                             " for all users because " + machineWide + ".");
                }
            } else if (!unregister && SUCCEEDED(standard)) {
                // Registered for all users after all. An unregistration that failed for the user
                // stays a failure: the entries it left are what the host still loads.
                result = standard;
            }
        }
        // A registration tool unloads the library next.
        if (AdxDllCanUnloadNow() == S_OK && !ModalWindowOpen()) EndKvrOutlook();
        return result;
    });
}

}  // namespace kelvara
