#include "Common/EnvironmentHooks.h"

#include "Common/Logging.h"
#include "Common/WindowsDiagnostics.h"
#include "CommonUtils/Logger.h"
#include "CommonUtils/TempNames.h"
#include "platform/TempFolder.h"

namespace kelvara {

std::string GetUniqueTempFileName() { return platform::CreateUniqueTempFile(GetTempFolder(), "QVA"); }

void LogEnvironmentDiagnostics(const platform::TOsInformation& os)
{
    const auto version = InitSysInfoLogged(os, lvInfo);
    WriteDiagnosis(version.Entries);
    Log("GetWindowsEdition = " + os.Edition, lvInfo);
    WriteDiagnosis(GetNtProductTypeLogged(os, version.Result, lvInfo).Entries);
    const auto user = GetUserInfoReport(os);
    WriteDiagnosis(user.Entries);
    Log(user.Result, lvInfo);
}

}  // namespace kelvara
