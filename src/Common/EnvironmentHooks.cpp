/*
 * Works out names, log paths and temporary paths from the registration and installs these
 * functions in the hook variables other units call. InitializeEnvironmentUnit sets up the
 * registration, logs the diagnostics and then fills the hooks; FinalizeEnvironmentUnit removes the
 * process folder before it gives the registration up. The display name and log file functions also
 * work without a registration, while ExpandPathMacros asks for one unconditionally.
 */
#include "Common/EnvironmentHooks.h"

#include <algorithm>
#include <filesystem>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "Common/WindowsDiagnostics.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/text/TempNames.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

// Bytes outside A to Z pass unchanged, so multi-byte UTF-8 sequences are never altered.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// text with every occurrence of macro (ASCII, as all of ours are), in any case, replaced by value.
// Matched on the text itself: a copy of it in another case may differ in byte length ("ı" and "ſ"
// have one-byte capitals), so that its offsets would cut the text in the wrong places.
std::string ReplaceIgnoringCase(const std::string& text, std::string_view macro, const std::string& value)
{
    const auto same = [](char a, char b) { return AsciiLower(a) == AsciiLower(b); };
    std::string result;
    auto from = text.begin();
    // from marks the end of the last match and at the place to search on. Both move through the
    // source text, so an inserted value is not searched again. For "a%M%b", macro "%m%" and value
    // "X", the loop appends "a" and "X", moves to offset 4, and the return adds "b". macro must
    // not be empty, or at would never advance.
    for (auto at = text.begin(); (at = std::search(at, text.end(), macro.begin(), macro.end(), same)) != text.end();) {
        result.append(from, at).append(value);
        at += static_cast<std::ptrdiff_t>(macro.size());
        from = at;
    }
    return result.append(from, text.end());
}

}  // namespace

std::string GetApplicationDisplayName()
{
    if (const TRegistration* r = theRegistrationOrNil()) return r->programName;
    return DefaultApplicationName();
}

std::string GetErrorLogFileName() noexcept
{
    // An exception in this block and an empty Documents path both lead on to the temporary folder.
    try {
        if (TRegistration* r = theRegistrationOrNil()) return r->userDataFolder() + r->logFilenameBaseName + ".log";
        const std::string documents = TRegistration::myDocuments();
        if (!documents.empty()) return documents + "quorvane.log";
    } catch (...) {
    }
    try {
        return GetTempFolder() + "quorvane.log";
    } catch (...) {
        // The last resort is a bare name, which resolves against the current folder.
        return "quorvane.log";
    }
}

std::string ExpandPathMacros(const std::string& text)
{
    TRegistration& r = theRegistration();
    std::string result = text;
    // Dropping the trailing delimiter lets the text supply its own: with "/home/u/Documents/" as
    // the folder, "%mydocuments%/a.txt" becomes "/home/u/Documents/a.txt". The replacements run
    // one after another, so a macro in an inserted path is expanded too if its turn comes later.
    result = ReplaceIgnoringCase(result, "%MyDocuments%", ExcludeTrailingPathDelimiter(TRegistration::myDocuments()));
    result = ReplaceIgnoringCase(result, "%QVUserFolder%", ExcludeTrailingPathDelimiter(r.userFolder()));
    result = ReplaceIgnoringCase(result, "%QVAppFolder%", ExcludeTrailingPathDelimiter(GetProgramFolder()));
    result = ReplaceIgnoringCase(result, "%QVUserDataFolder%", ExcludeTrailingPathDelimiter(r.userDataFolder()));
    return result;
}

std::string GetUniqueTempFileName() { return platform::CreateUniqueTempFile(GetTempFolder(), "QVA"); }

std::string GetProcessTempFolder() { return ProcessTempFolderNamed(GetApplicationDisplayName()); }

void LogEnvironmentDiagnostics(const platform::TOsInformation& os)
{
    const auto version = InitSysInfoLogged(os, lvInfo);
    WriteDiagnosis(version.Entries);
    Log("GetWindowsEdition = " + os.Edition, lvInfo);
    // Takes the version result from above, so the version has to be read first.
    WriteDiagnosis(GetNtProductTypeLogged(os, version.Result, lvInfo).Entries);
    const auto user = GetUserInfoReport(os);
    WriteDiagnosis(user.Entries);
    Log(user.Result, lvInfo);
}

void InitializeEnvironmentUnit()
{
    LogInfo("StdRegistry - init");
    InitializeRegistrationUnit();
    LogEnvironmentDiagnostics(platform::ReadOsInformation());
    // Lines logged before this point still use whatever the hooks held earlier.
    GetAppDisplayNameProc = GetApplicationDisplayName;
    GetErrorLogFileNameProc = GetErrorLogFileName;
    ExpandPathMacrosProc = ExpandPathMacros;
    GetTempFileNameProc = GetUniqueTempFileName;
    GetProcessTempFolderProc = GetProcessTempFolder;
    const std::string module = GetModuleFileNameLong();
    LogInfo(module + " (x64) - " + GetFileVersionInfoText(module, true));
    LogInfo("StdRegistry - init - done");
}

void FinalizeEnvironmentUnit()
{
    LogInfo("StdRegistry - finit");
    try {
        // Named while the identity still exists; a folder that still holds files stays.
        std::error_code ec;
        // Removes only an empty directory and reports failure through ec; the catch is for
        // exceptions raised while the folder's name is worked out.
        std::filesystem::remove(GetProcessTempFolder(), ec);
    } catch (const std::exception& e) {
        LogError(lvError, "Cannot remove the process's temporary folder", e);
    }
    FinalizeRegistrationUnit();
    LogInfo("StdRegistry - finit - done");
}

}  // namespace kelvara
