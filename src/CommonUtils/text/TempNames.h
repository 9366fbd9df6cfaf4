// Temporary names: two replaceable hooks for a unique temporary file and the process's own
// temporary folder, with defaults that need nothing but the running module. The environment unit
// installs implementations named after the program.
#pragma once

#include <string>

#include "CommonUtils/persistence/DataFileLocator.h"

namespace kelvara {

extern TGetNameProc GetTempFileNameProc;       // default: DefaultTempFileName
extern TGetNameProc GetProcessTempFolderProc;  // default: DefaultProcessTempFolder

// The private temporary folder, with a trailing delimiter.
std::string GetTempFolder();
// A new empty file in GetTempFolder whose name starts with "CST"; raises EOSError.
std::string DefaultTempFileName();
// GetTempFolder + the module's file name + "-" + the process id + "/", created when missing.
std::string DefaultProcessTempFolder();
// GetTempFolder + name + "-" + the process id + "/", created when missing.
std::string ProcessTempFolderNamed(const std::string& name);

}  // namespace kelvara
