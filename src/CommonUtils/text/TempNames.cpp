/*
 * Builds temporary file and folder names below the platform's temporary path and presets both
 * hooks with these defaults, so calls through the hooks work before any replacement is installed.
 */
#include "CommonUtils/text/TempNames.h"

#include <unistd.h>

#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/TempFolder.h"

namespace kelvara {

TGetNameProc GetTempFileNameProc = DefaultTempFileName;
TGetNameProc GetProcessTempFolderProc = DefaultProcessTempFolder;

std::string GetTempFolder() { return IncludeTrailingPathDelimiter(platform::GetTempPath()); }

std::string DefaultTempFileName() { return platform::CreateUniqueTempFile(GetTempFolder(), "CST"); }

std::string ProcessTempFolderNamed(const std::string& name)
{
    // The process id keeps running instances apart: "app" in process 4321 gives "app-4321/".
    const std::string folder = GetTempFolder() + name + "-" + std::to_string(::getpid()) + "/";
    platform::ForceDirectories(folder);
    return folder;
}

std::string DefaultProcessTempFolder() { return ProcessTempFolderNamed(ExtractFileName(GetModuleLongName())); }

}  // namespace kelvara
