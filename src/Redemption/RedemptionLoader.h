// Loads the Outlook-automation library from the program's own folder (it is not registered with
// COM) and creates its objects through the library's exported class-object routine.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "olk/ClassFactory.h"
#include "olk/ComPtr.h"
#include "platform/DynamicLibrary.h"

namespace kelvara {

// Where the two builds of the library lie for a module (program or shared library) at modulePath:
// the module's folder, less a last folder named "x64" (any case); the 64-bit build beside a program,
// and in that folder's "x64/" for a shared library.
struct TRedemptionLocations {
    std::string Location32Bit;  // folder + "Redemption.so"
    std::string Location64Bit;  // folder + "Redemption64.so" or folder + "x64/Redemption64.so"
};
TRedemptionLocations RedemptionLocationsFor(const std::string& modulePath);

class TRedemptionLoader {
public:
    using TNewOperation = olk::ComPtr<olk::IUnknown> (TRedemptionLoader::*)();

    TRedemptionLoader() = default;
    TRedemptionLoader(const TRedemptionLoader&) = delete;
    TRedemptionLoader& operator=(const TRedemptionLoader&) = delete;
    ~TRedemptionLoader();

    // The location for this build's bitness (always the 64-bit one).
    std::string DllLocation() const;
    std::string DllLocation64Bit() const;
    void SetDllLocation64Bit(std::string location);
    std::string DllLocation32Bit() const;
    void SetDllLocation32Bit(std::string location);

    // One creation per library class, each answering the object as that class's interface. The
    // first loads the library (filling empty locations from the running module). Raise Exception
    // 'Could not load "%s": %s' or "The dll does not export the 'DllGetClassObject' function",
    // EOleSysError for a failed class object or instance, EIntfCastError for a missing interface.
    olk::ComPtr<olk::IUnknown> new_RDOSession();
    olk::ComPtr<olk::IUnknown> new_SafeMailItem();
    olk::ComPtr<olk::IUnknown> new_SafeContactItem();
    olk::ComPtr<olk::IUnknown> new_SafeAppointmentItem();
    olk::ComPtr<olk::IUnknown> new_SafeTaskItem();
    olk::ComPtr<olk::IUnknown> new_SafeJournalItem();
    olk::ComPtr<olk::IUnknown> new_SafeMeetingItem();
    olk::ComPtr<olk::IUnknown> new_SafePostItem();
    olk::ComPtr<olk::IUnknown> new_SafeReportItem();
    olk::ComPtr<olk::IUnknown> new_SafeMAPIFolder();
    olk::ComPtr<olk::IUnknown> new_SafeCurrentUser();
    olk::ComPtr<olk::IUnknown> new_SafeDistList();
    olk::ComPtr<olk::IUnknown> new_AddressLists();
    olk::ComPtr<olk::IUnknown> new_MAPITable();
    olk::ComPtr<olk::IUnknown> new_MAPIUtils();
    olk::ComPtr<olk::IUnknown> new_SafeInspector();
    olk::ComPtr<olk::IUnknown> new_SafeExplorer();
    olk::ComPtr<olk::IUnknown> new_Attachment();

    // The published creation of that name ("new_SafeMailItem" ...), or nullptr.
    static TNewOperation FindOperation(std::string_view name);

private:
    olk::ComPtr<olk::IUnknown> NewObject(const olk::CLSID& clsid, const olk::IID& iid);
    olk::ComPtr<olk::IUnknown> CreateInstance(const olk::CLSID& clsid);  // under the lock
    void LoadLibrary();                                                  // under the lock

    mutable std::mutex fCritSection;
    std::string fDllLocation64Bit;
    std::string fDllLocation32Bit;
    std::unique_ptr<platform::DynamicLibrary> fDllHandle;
    olk::DllGetClassObjectFunction* fDllGetClassObject = nullptr;
};

// The one loader, made by the unit's initialisation; nullptr before and after.
TRedemptionLoader* theRedemptionLoader();
void InitializeRedemptionLoaderUnit();
void FinalizeRedemptionLoaderUnit();

}  // namespace kelvara
