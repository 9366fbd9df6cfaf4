// The add-ins registered for Outlook in the registry store, found as Outlook finds them: the
// Office add-ins key of the user, then of the machine, entries with LoadBehavior 3 (load at
// start-up); the ProgID names the class identifier, whose in-process server names the library.
// The user's class registration is looked up before the machine's.
#pragma once

#include <string>
#include <vector>

#include "olk/Guid.h"

namespace kelvara::mailhost {

inline constexpr char kOutlookAddInsKey[] = "\\Software\\Microsoft\\Office\\Outlook\\AddIns";

struct RegisteredAddIn {
    std::string ProgId;
    std::string FriendlyName;
    std::string Hive;  // "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE"
    olk::CLSID ClassId;
    std::string LibraryPath;
    // Why the add-in cannot be loaded (no class identifier, no library); empty when it can.
    std::string Problem;
};

// Every add-in to load at start-up; a ProgID registered for the user and the machine is the user's.
std::vector<RegisteredAddIn> FindRegisteredAddIns();

}  // namespace kelvara::mailhost
