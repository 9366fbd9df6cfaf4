#include "CommonOLK/ErrorReporting.h"

#include <cerrno>
#include <cstdio>

#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/Logger.h"
#include "platform/Clock.h"
#include "platform/CrashReport.h"
#include "platform/DateTime.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/Synchronize.h"
#include "platform/TempFolder.h"

namespace kelvara {

namespace {

// Enough for any burst of reports; a folder full of taken names must not keep us looping.
constexpr int MaxNameAttempts = 1000;

// Writes content as a new file folder + base + ".txt", or with " (2)", " (3)" ... before ".txt"
// when the name is taken; the file appears whole under its name. Answers its path.
std::string SaveNewFile(const std::string& folder, const std::string& base, const std::string& content)
{
    if (!platform::ForceDirectories(folder))
        throw EInOutError("Cannot create the folder " + folder + ": " + SysErrorMessage(errno));
    const std::string temp = platform::CreateUniqueTempFile(folder, "." + base + "-", ".tmp");
    try {
        platform::RewriteFile(temp, content);
        for (int n = 1; n <= MaxNameAttempts; ++n) {
            const std::string path = folder + base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".txt";
            if (platform::RenameNoReplace(temp, path)) return path;
            if (errno != EEXIST) throw EInOutError("Cannot create " + path + ": " + SysErrorMessage(errno));
        }
        throw EInOutError("Cannot create " + folder + base + ".txt: too many reports of the same second");
    } catch (...) {
        std::remove(temp.c_str());
        throw;
    }
}

}  // namespace

int AddInMessageBox(const std::string& text, const std::string& caption, TMsgDlgType type, unsigned buttons)
{
    return TMessageDialogs::current().Show(caption + " " + GetAppTitleVersion(), text, type, buttons);
}

std::string SaveBugReport(const std::exception& e)
{
    TLogger* logger = TLogger::GetLogger({}, DefaultLogMaxSize);
    const std::string report = platform::BugReportText(e, GetAppTitleVersion());
    const std::string base = "bugreport_" + FormatDateTime("yyyy-mm-dd_hh-nn-ss", platform::LocalNow());
    const std::string folder = IncludeTrailingPathDelimiter(GetDataFileFolder());
    try {
        return SaveNewFile(folder, base, report);
    } catch (const std::exception& saveError) {
        logger->logError("Error saving bugreport to: " + folder + base + ".txt", &saveError);
    }
    // Saving to the same folder again would fail the same way.
    std::string path = SaveNewFile(IncludeTrailingPathDelimiter(platform::PrivateTempFolder()), base, report);
    logger->logError("   fall-back succeeded !!");
    return path;
}

void ReportError(const std::exception* e, std::string_view text) noexcept
{
    try {
        TLogger* logger = TLogger::GetLogger();
        if (!e) {
            logger->logError(text);
            AddInMessageBox(std::string(text), "Lintrove Error", mtError, mbOK);
            return;
        }
        if (dynamic_cast<const EAbort*>(e)) return;
        std::string message = platform::IsMainThread() ? "(MainThread)\r\n" : "(NOT MainThread)\r\n";
        message += Format("%s %s: %s", {text, ExceptionClassName(*e), e->what()});
        logger->logError(message, e);
        try {
            message += "\r\nBugreport saved to: " + SaveBugReport(*e);
        } catch (const std::exception& saveError) {
            logger->logError("The bugreport could not be saved", &saveError);
        }
        message += "\r\nInformation logged to file: " + logger->LogFile();
        AddInMessageBox(message, "Lintrove Logged Error", mtError, mbOK);
    } catch (...) {
        // Called from the add-in's event handlers, where nothing may reach the host.
    }
}

void InitializeErrorReportingUnit()
{
    if (!platform::BugReportFile().empty()) return;
    try {
        // A fixed name belongs in a folder nobody else can write to.
        const auto temp = platform::GetEnvironmentVariable("TEMP");
        const std::string folder = temp && platform::IsPrivateFolder(*temp) ? *temp : platform::PrivateTempFolder();
        platform::SetBugReportFile(IncludeTrailingPathDelimiter(folder) + "bugreport.txt");
    } catch (const std::exception& e) {
        TLogger::GetLogger()->logError("No folder for the crash reporter's bugreport.txt", &e);
    }
}

}  // namespace kelvara
