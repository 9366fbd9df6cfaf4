#include "Common/InstallFolder.h"

#include <array>
#include <memory>
#include <filesystem>
#include <optional>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/TextCase.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TSettingsRegistryData, [](auto& c) { c.Property("RootDir", &TSettingsRegistryData::RootDir); })

namespace {

std::array<std::string, 12>& Cache()
{
    static std::array<std::string, 12> cache;
    return cache;
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The folder of a registry value, kept only when it holds the application.
std::string FromRegistry(TQuorvaneApplication application, platform::HKEY root, const std::string& key,
                         const char* valueName)
{
    platform::TRegistry reg(platform::KEY_READ);
    reg.SetRootKey(root);
    if (!reg.KeyExists(key)) return {};
    std::string value;
    if (root == platform::HKEY_CURRENT_USER) {
        // The per-user value is taken over into the file registry, so it goes.
        reg.SetAccess(platform::KEY_ALL_ACCESS);
        if (!reg.OpenKey(key, false)) return {};
        value = ReadRegString(reg, valueName, "", true);
        CloseRegKey(reg, true, key);
    } else {
        // The machine-wide hive is read only for users: read, never delete.
        if (!reg.OpenKeyReadOnly(key)) return {};
        value = ReadRegString(reg, valueName, "", false);
        reg.CloseKey();
    }
    if (value.empty()) return {};
    value = ExcludeTrailingX64Folder(value);
    return IsInstallFolder(application, value) ? value : std::string();
}

// The user's own record of an application's install folder. A file of its own: the chart program's
// per-user file registry is written back whole by a running copy at its end, which would drop a
// record that the add-in made meanwhile. One per application identifier, since the add-in and the
// chart program share a name (and so a folder) but not an install folder.
std::unique_ptr<TSettingsRegistryData> UserRecord(TQuorvaneApplication application, const std::string& name)
{
    return CreateFromFileRegistryOrAfresh<TSettingsRegistryData>(
        GetCompanyNameProc() + PathDelim + name + PathDelim + "installfolder" + std::to_string(application) + ".info",
        frftUser);
}

std::string RegistryLookup(TQuorvaneApplication application, const std::string& name)
{
    const std::string key = "SOFTWARE\\Quorvane\\" + name;
    std::string folder = FromRegistry(application, platform::HKEY_CURRENT_USER, key, "rootDir");
    if (folder.empty()) folder = FromRegistry(application, platform::HKEY_LOCAL_MACHINE, key, "rootdir");
    for (const std::string& programFiles : {TRegistration::programFilesX64(), TRegistration::programFilesX86()}) {
        if (!folder.empty()) break;
        const std::string candidate = programFiles + "Quorvane/" + name + "/";
        if (IsInstallFolder(application, candidate)) folder = candidate;
    }
    if (!folder.empty()) return folder;

    ShowInfoMessage("Error - could not locate " + name + "'s install path in the registry under\r\n'HKCU\\SOFTWARE\\Quorvane\\" +
                    name + "\\rootDir' (or HKLM). Click OK to use the browse dialog to locate this folder,\r\nor " +
                    name + " will not work properly");
    // The maker's programs are installed beside each other: the browser starts at the running module.
    const std::string caption = "Browse for " + name + "'s installation folder";
    std::string start = ExtractFilePath(GetModuleFileNameLong());
    for (;;) {
        std::optional<std::string> chosen;
        if (!IsServiceMode()) chosen = TMessageDialogs::current().BrowseForFolder(caption, start);
        if (!chosen) {
            ShowWarningMessage("Cannot set the application path for %s. Aborting.", {name}, true);
            throw EAbort("Operation aborted");  // not reached: the warning aborts
        }
        const std::string candidate = ExcludeTrailingX64Folder(*chosen);
        if (IsInstallFolder(application, candidate)) return candidate;
        start = *chosen;  // asked again, the user goes on from where they were
    }
}

}  // namespace

std::string GetAppNameFor(TQuorvaneApplication application)
{
    switch (ActualApplicationID(application)) {
    case qvaLintrove: return "Lintrove";
    case qvaKelvara:
    case qvaKelvaraAddin: return "Kelvara";
    default: RaiseNotImplemented();
    }
}

std::string GetAppModuleNameFor(TQuorvaneApplication application, TArchitecture architecture)
{
    if (architecture != arIntelX86 && architecture != arIntelX64) RaiseNotImplemented();
    switch (ActualApplicationID(application)) {
    case qvaKelvara: return "kelvapp";
    case qvaKelvaraAddin:
        if (IsDebugging()) return "KvrOutlook.so";
        return architecture == arIntelX86 ? "KvrOutlook32.so" : "KvrOutlook64.so";
    default: RaiseNotImplemented();
    }
}

bool IsInstallFolder(TQuorvaneApplication application, const std::string& folder)
{
    const bool exists = Exists(folder);
    LogFmt("IsInstallFolder (1) checking %s for %s? Folder exists? %s", {folder, "arIntelX64", exists ? "True" : "False"});
    bool result = false;
    if (exists) {
        const std::string dir = IncludeTrailingPathDelimiter(folder);
        for (const std::string& file : {dir + GetAppModuleNameFor(application, arIntelX64),
                                        dir + "x64/" + GetAppModuleNameFor(application, arIntelX64),
                                        dir + GetAppModuleNameFor(application, arIntelX86)}) {
            result = Exists(file);
            LogFmt("checking if file \"%s\" exists => %s", {file, result ? "True" : "False"});
            if (result) break;
        }
    }
    LogFmt("   IsInstallFolder returns %s for %s", {result ? "True" : "False", folder});
    return result;
}

std::string getAppPathRegistry(TQuorvaneApplication application)
{
    application = ActualApplicationID(application);
    const std::string name = GetAppNameFor(application);
    TFileRegistry& registry = GetAppRegistry(application, frftAdmin);
    auto& machine = registry.GetOrCreate<TSettingsRegistryData>();
    std::string& cached = Cache()[application];
    if (!cached.empty()) return cached;
    const std::unique_ptr<TSettingsRegistryData> user = UserRecord(application, name);

    std::string folder;
    if (application == CurrentApplicationID()) {
        folder = ExcludeTrailingX64Folder(ExtractFilePath(GetModuleFileNameLong()));
        if (!IsInstallFolder(application, folder)) folder = RegistryLookup(application, name);
    } else {
        // The user's own record first: it is the one a user who may not write the machine-wide
        // store has.
        for (const TSettingsRegistryData* record : {user.get(), &machine}) {
            const std::string recorded = ExcludeTrailingX64Folder(record->RootDir);
            if (!record->RootDir.empty() && IsInstallFolder(application, recorded)) {
                folder = recorded;
                break;
            }
        }
        if (folder.empty()) folder = RegistryLookup(application, name);
    }
    folder = ExcludeTrailingX64Folder(folder);
    if (!AnsiSameText(user->RootDir, folder)) {
        user->RootDir = folder;
        try {
            user->SaveToFileRegistry(smXML, {});
        } catch (const std::exception& e) {
            LogError(lvError, "Cannot record the install folder of " + name + " for this user", e);
        }
    }
    if (!AnsiSameText(machine.RootDir, folder)) {
        machine.RootDir = folder;
        try {
            SaveAppRegistry(application, frftAdmin);
        } catch (const std::exception& e) {
            // A user who may not write there has the record of their own: nothing is wrong.
            LogInfo("The install folder of " + name + " is not recorded for every user: " + e.what());
        }
    }
    cached = folder;
    return cached;
}

void ClearInstallFolderCache()
{
    Cache().fill({});
}

void InitializeInstallFolderUnit()
{
    RegisterClasses<TSettingsRegistryData>();
}

}  // namespace kelvara
