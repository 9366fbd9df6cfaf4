// The add-in's product codes and the hooks through which it names its data folder and log file.
#pragma once

#include <string>

#include "CommonUtils/QuorvaneApplication.h"

namespace kelvara {

// The short code of an application ("KVA" for the add-in); raises "Not implemented: " for others.
std::string ProductCode(TQuorvaneApplication application);

// The add-in's data folder is the chart program's (product "Kelvara"); a module loaded as a library
// logs to "quorvane-kva.log". Installs the hooks once; later calls do nothing.
void InstallAddinHooks(bool moduleIsLibrary);

}  // namespace kelvara
