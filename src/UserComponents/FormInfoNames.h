// What the environment gives form placement once the identity exists: the application name a
// placement is stored under, and the explicit load of the forms that do not load automatically.
#pragma once

#include <string>

#include "UserComponents/FormInfo.h"

namespace kelvara {

// The identity's program name with every blank removed (the one-word product name).
std::string GetFormInfoAppName(const TFormInfo& formInfo);
// For a placement that is not loaded automatically and has no application name yet: switches
// AutoLoad on and loads. An assertion failure otherwise.
void LoadFormInfo(TFormInfo& formInfo);
// Installs GetFormInfoAppName into GetFormInfoAppNameProc.
void InstallFormInfoNames();

}  // namespace kelvara
