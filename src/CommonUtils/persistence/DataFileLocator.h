// The per-user data folder and the running module's path: the framework's lowest layer, below the
// logger, so it neither logs nor shows anything.
//
// The folder is LOCALAPPDATA (else APPDATA) + company + "/" + product + "/". Company and product
// come from hooks that later units replace during unit initialisation (the logging facade, the
// programs' own product-name units); afterwards they are only read.
#pragma once

#include <string>

namespace kelvara {

using TGetNameProc = std::string (*)();

extern TGetNameProc GetCompanyNameProc;
extern TGetNameProc GetProductNameProc;

// True when the hook holds something other than its built-in default.
bool IsCompanyNameOverridden();
bool IsProductNameOverridden();

// The per-user data folder with a trailing delimiter; the folder is not created. With neither
// LOCALAPPDATA nor APPDATA set it lies in the XDG data folder (a line in the trace file says so).
std::string GetDataFileFolder();
// The running module's path (program or library), canonical.
std::string GetModuleLongName();
// The canonical absolute form of an existing path (symbolic links and "." / ".." resolved), the
// Linux meaning of a long path name. Raises Exception "ShortToLongName: " + the system's message.
std::string ShortToLongName(const std::string& path);

// Unit initialisation: installs both default hooks.
void DataFileLocatorInitialization();

}  // namespace kelvara
