#include "CommonUtils/persistence/DataFileLocator.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "CommonUtils/logging/SimpleLogging.h"
#include "CommonUtils/text/qvSysUtils.h"
#include "platform/Exception.h"
#include "platform/KnownFolders.h"
#include "platform/ModulePath.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

namespace kelvara {

namespace {

// A placeholder only: the logging facade installs the maker's name before any folder is used.
std::string DefaultCompanyName()
{
    return "DefaultCompany";
}

std::string DefaultProductName()
{
    return ChangeFileExt(ExtractFileName(GetModuleLongName()), "");
}

}  // namespace

// Plain function pointers: constant-initialised, so no code runs before main.
TGetNameProc GetCompanyNameProc = DefaultCompanyName;
TGetNameProc GetProductNameProc = DefaultProductName;

bool IsCompanyNameOverridden()
{
    return GetCompanyNameProc != DefaultCompanyName;
}

bool IsProductNameOverridden()
{
    return GetProductNameProc != DefaultProductName;
}

std::string GetDataFileFolder()
{
    std::string base = GetEnvVar(platform::kLocalAppDataVar);
    if (base.empty()) {
        base = GetEnvVar(platform::kAppDataVar);
    }
    if (base.empty()) {
        // Without our main (a library user, a fuzz target) nothing fills the variables; the drive
        // root of the other platform would be the file system root here, where nothing of ours
        // belongs.
        base = platform::XdgDataHome();
        if (base.empty()) {
            base = platform::PrivateTempFolder();
        }
        WriteSimpleLog("GetDataFileFolder: LOCALAPPDATA and APPDATA are not set; using " + base);
    }
    return IncludeTrailingPathDelimiter(base) + GetCompanyNameProc() + PathDelim + GetProductNameProc() + PathDelim;
}

std::string GetModuleLongName()
{
    return ShortToLongName(platform::CurrentModulePath());
}

std::string ShortToLongName(const std::string& path)
{
    std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), std::free);
    if (!resolved) {
        if (errno == ENAMETOOLONG) {
            throw Exception("Cannot convert short path name to long name.");
        }
        throw Exception(std::string("ShortToLongName: ") + SysErrorMessage(errno));
    }
    return resolved.get();
}

void DataFileLocatorInitialization()
{
    GetCompanyNameProc = DefaultCompanyName;
    GetProductNameProc = DefaultProductName;
}

}  // namespace kelvara
