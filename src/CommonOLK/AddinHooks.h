// The add-in's product codes and the hooks through which it names its data folder and log file.
#pragma once

#include <string>

#include "CommonUtils/QuorvaneApplication.h"

namespace kelvara {

// The short code of an application ("KVA" for the add-in); raises "Not implemented: " for others.
std::string ProductCode(TQuorvaneApplication application);

// The add-in's data folder is the chart program's (product "Kelvara"); a module loaded as a library
// logs to "quorvane-kva.log". Called at every start of the units: the units before it put the
// defaults back each time, and a library switched off and on again starts them anew in the same
// process.
void InstallAddinHooks(bool moduleIsLibrary);

}  // namespace kelvara
