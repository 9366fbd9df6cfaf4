#include "UserComponents/FormInfoNames.h"

#include <algorithm>

#include "Common/Registration.h"
#include "platform/Exception.h"

namespace kelvara {

// The main window's document class names itself after the program as well, so the two ways the
// platform distinguishes (main window or other owner) give the same name here.
std::string GetFormInfoAppName(const TFormInfo&)
{
    std::string name = theRegistration().programName;
    std::erase(name, ' ');
    return name;
}

void LoadFormInfo(TFormInfo& formInfo)
{
    if (formInfo.AutoLoad || !formInfo.AppName.empty())
        RaiseAssertionFailed("LoadFormInfo: AutoLoad is on or AppName is set", "Common\\StdRegistry", __LINE__);
    formInfo.AutoLoad = true;
    formInfo.Load();
}

void InstallFormInfoNames() { GetFormInfoAppNameProc = GetFormInfoAppName; }

}  // namespace kelvara
