/*
 * Reads the registry store to list the add-ins to load at start-up and the library each one names.
 * FindRegisteredAddIns walks the add-ins key of both hives, filters the entries and hands each
 * accepted one to ResolveClass, which goes from ProgID to class identifier to library path through
 * ClassesValue. An entry that cannot be resolved stays in the list with its Problem set, so that
 * the host can report it.
 */
#include "mailhost/AddInRegistry.h"

#include <algorithm>

#include "platform/Registry.h"
#include "platform/TextCase.h"

namespace kelvara::mailhost {

using platform::HKEY;
using platform::TRegistry;

namespace {

// The order matters: ClassesValue stops at the first hive that answers, so the user's value wins
// over the machine's.
constexpr HKEY kHives[] = {platform::HKEY_CURRENT_USER, platform::HKEY_LOCAL_MACHINE};

// The default value of key in the first hive that has it; empty when none has.
std::string ClassesValue(const std::string& key)
{
    for (HKEY hive : kHives) {
        TRegistry registry(platform::KEY_READ);
        registry.SetRootKey(hive);
        // The empty name stands for the key's default value.
        if (registry.OpenKeyReadOnly("\\Software\\Classes\\" + key) && registry.ValueExists("")) {
            return registry.ReadString("");
        }
    }
    return {};
}

void ResolveClass(RegisteredAddIn& addIn)
{
    const std::string classId = ClassesValue(addIn.ProgId + "\\CLSID");
    const auto guid = olk::GuidFromString(classId);
    if (!guid) {
        addIn.Problem = classId.empty() ? "the ProgID has no class identifier"
                                        : "the ProgID's class identifier \"" + classId + "\" is not one";
        return;
    }
    addIn.ClassId = *guid;
    addIn.LibraryPath = ClassesValue("CLSID\\" + olk::GuidToString(*guid) + "\\InprocServer32");
    if (addIn.LibraryPath.empty()) addIn.Problem = "the class " + classId + " names no library";
}

}  // namespace

std::vector<RegisteredAddIn> FindRegisteredAddIns()
{
    std::vector<RegisteredAddIn> addIns;
    for (HKEY hive : kHives) {
        TRegistry registry(platform::KEY_READ);
        registry.SetRootKey(hive);
        if (!registry.OpenKeyReadOnly(kOutlookAddInsKey)) continue;
        for (const std::string& progId : registry.GetKeyNames()) {
            // ProgIDs that differ only in case count as the same add-in.
            const bool known = std::any_of(addIns.begin(), addIns.end(), [&](const RegisteredAddIn& a) {
                return AnsiSameText(a.ProgId, progId);
            });
            TRegistry entry(platform::KEY_READ);
            entry.SetRootKey(hive);
            if (known || !entry.OpenKeyReadOnly(std::string(kOutlookAddInsKey) + "\\" + progId)) continue;
            // The type is checked first, so a missing or text value skips the entry and is not
            // read as a number.
            if (entry.GetDataType("LoadBehavior") != platform::rdInteger || entry.ReadInteger("LoadBehavior") != 3) continue;
            RegisteredAddIn addIn;
            addIn.ProgId = progId;
            addIn.Hive = platform::RootKeyName(hive);
            if (entry.GetDataType("FriendlyName") == platform::rdString) addIn.FriendlyName = entry.ReadString("FriendlyName");
            ResolveClass(addIn);
            addIns.push_back(std::move(addIn));
        }
    }
    return addIns;
}

}  // namespace kelvara::mailhost
