/*
 * Loads the Redemption library on first use and creates its COM objects without any registration.
 * A new_ method passes a class and an interface identifier to NewObject, which takes the lock, has
 * CreateInstance load the library if needed and ask its class factory for the object, and then
 * queries the wanted interface. The locations and the handle are shared state behind fCritSection.
 * The loader itself is a single object that must be initialised before theRedemptionLoader gives
 * anything but null.
 */
#include "Redemption/RedemptionLoader.h"

#include <array>

#include "Common/Registration.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "platform/Format.h"
#include "platform/OleException.h"
#include "platform/Paths.h"

namespace kelvara {

namespace {

// Pairs a published name with a pointer to member function, so a found operation still needs a
// loader object to be called on.
struct TOperation {
    std::string_view name;
    TRedemptionLoader::TNewOperation operation;
};

// The published creations, for lookup by name.
constexpr std::array kOperations{
    TOperation{"new_RDOSession", &TRedemptionLoader::new_RDOSession},
    TOperation{"new_SafeMailItem", &TRedemptionLoader::new_SafeMailItem},
    TOperation{"new_SafeContactItem", &TRedemptionLoader::new_SafeContactItem},
    TOperation{"new_SafeAppointmentItem", &TRedemptionLoader::new_SafeAppointmentItem},
    TOperation{"new_SafeTaskItem", &TRedemptionLoader::new_SafeTaskItem},
    TOperation{"new_SafeJournalItem", &TRedemptionLoader::new_SafeJournalItem},
    TOperation{"new_SafeMeetingItem", &TRedemptionLoader::new_SafeMeetingItem},
    TOperation{"new_SafePostItem", &TRedemptionLoader::new_SafePostItem},
    TOperation{"new_SafeReportItem", &TRedemptionLoader::new_SafeReportItem},
    TOperation{"new_SafeMAPIFolder", &TRedemptionLoader::new_SafeMAPIFolder},
    TOperation{"new_SafeCurrentUser", &TRedemptionLoader::new_SafeCurrentUser},
    TOperation{"new_SafeDistList", &TRedemptionLoader::new_SafeDistList},
    TOperation{"new_AddressLists", &TRedemptionLoader::new_AddressLists},
    TOperation{"new_MAPITable", &TRedemptionLoader::new_MAPITable},
    TOperation{"new_MAPIUtils", &TRedemptionLoader::new_MAPIUtils},
    TOperation{"new_SafeInspector", &TRedemptionLoader::new_SafeInspector},
    TOperation{"new_SafeExplorer", &TRedemptionLoader::new_SafeExplorer},
    TOperation{"new_Attachment", &TRedemptionLoader::new_Attachment},
};

// Tells a module that is itself a library from a program, whose path has no ".so" ending. The
// comparison is exact, so "plugin.so.1" does not count.
bool IsSharedLibrary(const std::string& modulePath) { return ExtractFileExt(modulePath) == ".so"; }

// Null before initialisation and after finalisation; callers of theRedemptionLoader have to expect
// that.
TRedemptionLoader* gLoader = nullptr;

}  // namespace

// Derives both library paths from the path of the running module. For the program
// "/opt/Kelvara/kelvara" the 64-bit path is "/opt/Kelvara/Redemption64.so"; for the library
// "/opt/Kelvara/x64/plugin.so" the x64 folder is first removed and then added again, giving
// "/opt/Kelvara/x64/Redemption64.so".
TRedemptionLocations RedemptionLocationsFor(const std::string& modulePath)
{
    // Only a whole folder named x64: "/opt/Kelvarax64/" is not "/opt/Kelvara/" plus "x64/".
    const std::string folder = ExcludeTrailingX64Folder(ExtractFilePath(modulePath));
    // The values are given by position, Redemption.so first, so their order has to agree with the
    // declaration of TRedemptionLocations.
    return {folder + "Redemption.so",
            folder + (IsSharedLibrary(modulePath) ? "x64/" : "") + "Redemption64.so"};
}

TRedemptionLoader::~TRedemptionLoader()
{
    std::lock_guard lock(fCritSection);
    // The function pointer leads into the library, so it is cleared before the handle is given up.
    fDllGetClassObject = nullptr;
    fDllHandle.reset();
}

std::string TRedemptionLoader::DllLocation() const { return DllLocation64Bit(); }

// Returns a copy made under the lock, so another thread may change the location meanwhile. It is
// empty until a location is set or the first load fills in the default.
std::string TRedemptionLoader::DllLocation64Bit() const
{
    std::lock_guard lock(fCritSection);
    return fDllLocation64Bit;
}

// Takes effect only if set before the library is loaded: CreateInstance does not load again while
// it has a handle.
void TRedemptionLoader::SetDllLocation64Bit(std::string location)
{
    std::lock_guard lock(fCritSection);
    fDllLocation64Bit = std::move(location);
}

std::string TRedemptionLoader::DllLocation32Bit() const
{
    std::lock_guard lock(fCritSection);
    return fDllLocation32Bit;
}

void TRedemptionLoader::SetDllLocation32Bit(std::string location)
{
    std::lock_guard lock(fCritSection);
    fDllLocation32Bit = std::move(location);
}

// Looks a creation up by its exact, case-sensitive name. An unknown name gives nullptr, which the
// caller must test before calling through it.
TRedemptionLoader::TNewOperation TRedemptionLoader::FindOperation(std::string_view name)
{
    for (const auto& op : kOperations) {
        if (op.name == name) return op.operation;
    }
    return nullptr;
}

// Runs while NewObject holds fCritSection, so it uses the location fields directly and not the
// accessors, which take the lock themselves.
void TRedemptionLoader::LoadLibrary()
{
    if (fDllLocation64Bit.empty() || fDllLocation32Bit.empty()) {
        const TRedemptionLocations locations = RedemptionLocationsFor(GetModuleLongName());
        // Each location is filled in only when empty, so one set by the caller is kept even if the
        // other gets its default.
        if (fDllLocation64Bit.empty()) fDllLocation64Bit = locations.Location64Bit;
        if (fDllLocation32Bit.empty()) fDllLocation32Bit = locations.Location32Bit;
    }
    std::string error;
    // Only the 64-bit library is loaded. On failure the handle stays null, so the next creation
    // tries again, with the locations already filled in.
    fDllHandle = platform::DynamicLibrary::Load(fDllLocation64Bit, error);
    if (!fDllHandle) throw Exception(Format("Could not load \"%s\": %s", {fDllLocation64Bit, error}));
}

olk::ComPtr<olk::IUnknown> TRedemptionLoader::CreateInstance(const olk::CLSID& clsid)
{
    if (!fDllHandle) LoadLibrary();
    // The export is looked up once and kept. If it is missing, the handle remains, so a later call
    // fails at this check again without loading the library anew.
    if (!fDllGetClassObject) {
        fDllGetClassObject = fDllHandle->Export<olk::DllGetClassObjectFunction>(olk::kDllGetClassObject);
        if (!fDllGetClassObject) throw Exception("The dll does not export the 'DllGetClassObject' function");
    }
    olk::ComPtr<olk::IClassFactory> factory;
    olk::HRESULT hr =
        fDllGetClassObject(clsid, olk::IClassFactory::Iid, reinterpret_cast<void**>(factory.put()));
    if (olk::FAILED(hr)) throw EOleSysError("DllGetClassObject returned 0x" + olk::HResultHex(hr), hr);
    olk::ComPtr<olk::IUnknown> object;
    // The null first argument means that the object is not aggregated into another. Only IUnknown
    // is asked for here; the wanted interface is queried in NewObject, which gives an unsupported
    // interface its own error.
    hr = factory->CreateInstance(nullptr, olk::IUnknown::Iid, reinterpret_cast<void**>(object.put()));
    // This code is a failure as well, so it has to be tested before the general check to get its
    // more helpful message.
    if (hr == olk::CO_E_WRONGOSFORAPP) {
        throw EOleSysError(
            "IClassFactory.CreateInstance returned CO_E_WRONGOSFORAPP.\r\n"
            "Make sure the bitness of your application and the MAPI system/Outlook match",
            hr);
    }
    if (olk::FAILED(hr))
        throw EOleSysError("IClassFactory.CreateInstance returned 0x" + olk::HResultHex(hr), hr);
    return object;
}

olk::ComPtr<olk::IUnknown> TRedemptionLoader::NewObject(const olk::CLSID& clsid, const olk::IID& iid)
{
    // Declared outside the locked block because the object is still needed for the query below,
    // which runs after the lock is released.
    olk::ComPtr<olk::IUnknown> object;
    {
        // Held over the whole load and creation: two threads asking at once load the library once.
        std::lock_guard lock(fCritSection);
        object = CreateInstance(clsid);
    }
    olk::ComPtr<olk::IUnknown> typed;
    // The result is declared as IUnknown but holds the pointer returned for iid, so a caller that
    // knows the interface can convert it. The first reference is dropped on return, leaving the
    // caller with the typed one.
    if (olk::FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(typed.put())))) {
        throw EIntfCastError("Interface not supported");
    }
    return typed;
}

// clang-format off
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_RDOSession() { return NewObject(olk::MakeGuid("{29AB7A12-B531-450E-8F7A-EA94C2F3C05F}"), olk::MakeGuid("{E54C5168-AA8C-405F-9C14-A4037302BD9D}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeMailItem() { return NewObject(olk::MakeGuid("{741BEEFD-AEC0-4AFF-84AF-4F61D15F5526}"), olk::MakeGuid("{0A95BE2D-1543-46BE-AD6D-18653034BF87}")); }
// The first identifier names the class and the second the interface wanted from it. A class that
// the loaded library does not serve ends as an EOleSysError from the DllGetClassObject step.
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeContactItem() { return NewObject(olk::MakeGuid("{4FD5C4D3-6C15-4EA0-9EB9-EEE8FC74A91B}"), olk::MakeGuid("{3120A5E4-552D-4EDF-8C48-70C5D5FF22D2}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeAppointmentItem() { return NewObject(olk::MakeGuid("{620D55B0-F2FB-464E-A278-B4308DB1DB2B}"), olk::MakeGuid("{35EFAD55-134A-47BF-912A-44A9D9FD556F}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeTaskItem() { return NewObject(olk::MakeGuid("{7A41359E-0407-470F-B3F7-7C6A0F7C449A}"), olk::MakeGuid("{F961CE9D-AE2B-4CFB-887C-3A055FF685C9}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeJournalItem() { return NewObject(olk::MakeGuid("{C5AA36A1-8BD1-47E0-90F8-47E7239C6EA1}"), olk::MakeGuid("{E3EC74BB-5522-462D-A00F-2728C53FCA04}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeMeetingItem() { return NewObject(olk::MakeGuid("{FA2CBAFB-F7B1-4F41-9B7A-73329A6C1CB7}"), olk::MakeGuid("{F7919641-3978-4668-8388-7310329C800E}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafePostItem() { return NewObject(olk::MakeGuid("{11E2BC0C-5D4F-4E0C-B438-501FFE05A382}"), olk::MakeGuid("{6A5D680A-8F9F-4752-A056-2C0273F60B4E}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeReportItem() { return NewObject(olk::MakeGuid("{D46BA7B2-899F-4F60-85C7-4DF5713F6F18}"), olk::MakeGuid("{03C3860D-86B7-4F36-924C-3B1AD93B4C79}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeMAPIFolder() { return NewObject(olk::MakeGuid("{03C4C5F4-1893-444C-B8D8-002F0034DA92}"), olk::MakeGuid("{31CE2164-4D5C-4508-BCA7-B10E11D08E6B}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeCurrentUser() { return NewObject(olk::MakeGuid("{7ED1E9B1-CB57-4FA0-84E8-FAE653FE8E6B}"), olk::MakeGuid("{D7E6FB7C-A22F-4A9D-A89D-653D1AA37324}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeDistList() { return NewObject(olk::MakeGuid("{7C4A630A-DE98-4E3E-8093-E8F5E159BB72}"), olk::MakeGuid("{EBB4EBA9-D546-4C85-A05A-167BF875FB83}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_AddressLists() { return NewObject(olk::MakeGuid("{37587889-FC28-4507-B6D3-8557305F7511}"), olk::MakeGuid("{86797248-1A4E-41D0-A0C3-2175A36B3D0E}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_MAPITable() { return NewObject(olk::MakeGuid("{A6931B16-90FA-4D69-A49F-3ABFA2C04060}"), olk::MakeGuid("{6CCD925E-E833-4BE3-A62E-D3C8838C5D6D}")); }
// The identifiers equal CLSID_MAPIUtils and IMAPIUtils::Iid in RedemptionInterfaces.h.
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_MAPIUtils() { return NewObject(olk::MakeGuid("{4A5E947E-C407-4DCC-A0B5-5658E457153B}"), olk::MakeGuid("{D45B0772-5801-4E61-9CBA-84120557A4D7}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeInspector() { return NewObject(olk::MakeGuid("{ED323630-B4FD-4628-BC6A-D4CC44AE3F00}"), olk::MakeGuid("{6E4C6020-2932-4DDD-BDA8-998AE4CDF50D}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_SafeExplorer() { return NewObject(olk::MakeGuid("{C3B05695-AE2C-4FD5-A191-2E4C782C03E0}"), olk::MakeGuid("{D6B8D3F2-18AE-453D-86FA-05DFD01DB618}")); }
olk::ComPtr<olk::IUnknown> TRedemptionLoader::new_Attachment() { return NewObject(olk::MakeGuid("{0A6881C9-176C-4029-A97F-6CFAAA81D18C}"), olk::MakeGuid("{47146231-B550-4B13-B9E7-4257F740F39D}")); }
// clang-format on

TRedemptionLoader* theRedemptionLoader() { return gLoader; }

// A repeated call keeps the existing loader with its locations and loaded library. No lock guards
// the pointer, so initialisation and finalisation belong where no other thread uses the loader.
void InitializeRedemptionLoaderUnit()
{
    if (!gLoader) gLoader = new TRedemptionLoader;
}

// The pointer is set to null before the loader is destroyed, so theRedemptionLoader does not hand
// out a dying object; a second call deletes null, which does nothing.
void FinalizeRedemptionLoaderUnit() { delete std::exchange(gLoader, nullptr); }

}  // namespace kelvara
