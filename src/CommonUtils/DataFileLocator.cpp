#include "CommonUtils/DataFileLocator.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "CommonUtils/qvSysUtils.h"
#include "platform/Exception.h"
#include "platform/ModulePath.h"
#include "platform/Paths.h"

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
    std::string base = GetEnvVar("LOCALAPPDATA");
    if (base.empty()) {
        base = GetEnvVar("APPDATA");
    }
    // With neither variable set this starts at the root, as the platform does with the drive root.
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
