/*
 * Holds the user's registration profile and keeps it either in XML data files or in registry keys,
 * depending on how the running application stores its settings. Loading tries the data file first,
 * then takes over the values of older versions from the registry and deletes them once the file is
 * saved. The user's name and address are also kept in a place shared with other programs. Around
 * this stand the folder lookups, the copying of install files, the single-instance mutexes and the
 * registry helpers that loading relies on. One global object, set from outside, gives the rest of
 * the program its access.
 */
#include "Common/Registration.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <vector>

#include "Common/Logging.h"
#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/PushedMessageProcessor.h"
#include "CommonUtils/QuorvaneApplication.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/logging/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileStream.h"
#include "platform/KnownFolders.h"
#include "platform/NamedMutex.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/TextCase.h"

namespace kelvara {

// The constructor looks up some properties by these strings, so a name changed here must be
// changed there too.
KELVARA_DEFINE_CLASS(TBasicRegistrationData, [](auto& c) {
    c.Property("FirstName", &TBasicRegistrationData::FirstName)
        .Property("LastName", &TBasicRegistrationData::LastName)
        .Property("EmailAddress", &TBasicRegistrationData::EmailAddress);
})

KELVARA_DEFINE_CLASS(TRegistration, [](auto& c) {
    // Installer and RootDir name a setter, because their values are adjusted or ignored on the way
    // in; the other properties are bound to their members directly.
    c.Property("UserInfo", &TRegistration::UserInfo)
        .Property("Installer", &TRegistration::Installer, &TRegistration::SetInstaller)
        .Property("DateForUpdateCheck", &TRegistration::DateForUpdateCheck)
        .Property("IsFirstDay", &TRegistration::IsFirstDay)
        .Property("InternetProxy", &TRegistration::InternetProxy)
        .Property("InternetProxyUser", &TRegistration::InternetProxyUser)
        .Property("InternetProxyPassword", &TRegistration::InternetProxyPassword)
        .Property("RootDir", &TRegistration::RootDir, &TRegistration::SetRootDir);
})

bool AppAlreadyRunning = false;

namespace {

// The framework built into the mail add-in rather than the chart program: its identity does not
// stand for the chart program's folder.
bool IsAddinBuild()
{
    return CurrentApplicationID() == qvaKelvaraAddin;
}

using platform::TRegistry;

constexpr const char* kDataFile = "application.data";
// The folder is part of the name, whereas kDataFile is a bare file name; the two are also resolved
// against different base folders.
constexpr const char* kUserFile = "Quorvane/user.data";  // shared by the maker's programs
constexpr const char* kSharedKey = "SOFTWARE\\Quorvane";

// Null until setTheRegistration is called. As a function-local static it is built on first use,
// whatever the order in which units start.
std::unique_ptr<TRegistration>& GlobalRegistration()
{
    static std::unique_ptr<TRegistration> registration;
    return registration;
}

std::vector<std::unique_ptr<platform::NamedMutex>>& InstanceMutexes()
{
    static std::vector<std::unique_ptr<platform::NamedMutex>> mutexes;
    return mutexes;
}

TWebSites& Sites()
{
    static TWebSites sites;
    return sites;
}

// Whole days: the fraction of a TDateTime is the time of day, so 45000.75 becomes 45000.
TDateTime Today()
{
    return std::floor(platform::LocalNow());
}

// An unset variable and an empty one look the same to callers.
std::string Variable(const char* name)
{
    return platform::GetEnvironmentVariable(name).value_or(std::string());
}

// A folder with a trailing delimiter, created when missing; empty when it cannot be had.
std::string ExistingFolder(const std::string& folder)
{
    if (folder.empty() || !platform::ForceDirectories(folder)) return {};
    return IncludeTrailingPathDelimiter(folder);
}

// The test is strict: the first byte, or the first after a UTF-8 byte-order mark, must be "<".
// Leading blanks make the file count as not XML.
bool StartsAsXml(std::string_view bytes)
{
    return bytes.starts_with("<") || bytes.starts_with("\xEF\xBB\xBF<");
}

// Loads obj from its data file; false when the file is missing or cannot be loaded. A file that is
// not XML is refused before the loader sees it, whose report would copy the file's bytes (the proxy
// password among them) into the log. A file that cannot be loaded is kept aside before the profile
// starts afresh and is saved over it, and the user is told.
bool LoadDataFile(TSerializableObject& obj, const std::string& fileName)
{
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) return false;
    try {
        const std::string bytes = platform::ReadRegularFile(fileName);
        // An empty file is treated like a missing one: no report and no copy set aside.
        if (bytes.empty()) return false;
        // Thrown inside the try block, so that a refused file is logged and moved aside just like
        // one the loader fails on.
        if (!StartsAsXml(bytes)) throw EPersistenceError("The file is not an XML document in file " + fileName);
        obj.LoadFromFile(fileName);
    } catch (const std::exception& e) {
        LogError(lvError, "Cannot load the user profile from " + fileName, e);
        const std::string backup = MoveDamagedFileAside(fileName);
        // An empty name means that nothing was moved, and then the user gets no message that
        // promises a kept copy.
        if (!backup.empty()) {
            LogFmt("The user profile \"%s\" was kept as \"%s\"", {fileName, backup});
            PushMessage(Format("Cannot load the user profile \"%s\": %s\nIt was kept as \"%s\", and the "
                               "profile starts afresh.",
                               {fileName, e.what(), backup}),
                        3000);
        }
        return false;
    }
    return obj.LoadedFromFileRegistry();
}

void SaveDataFile(TSerializableObject& obj, const std::string& fileName)
{
    // The XML text is complete before the file is touched, so a failure while building it leaves
    // the old file as it was.
    platform::SavePrivateFileAtomically(fileName, obj.ToString(smXML));
}

// Runs save before taken-over registry values are deleted; a failure is logged and answered false,
// and the values then stay in the registry for the next start.
bool SavedBeforeDeleting(const std::function<void()>& save, std::string_view what)
{
    try {
        save();
        return true;
    } catch (const std::exception& e) {
        LogError(lvError, "Cannot save " + std::string(what) + "; the registry values stay for the next start", e);
        return false;
    }
}

}  // namespace

const TWebSites& WebSites()
{
    return Sites();
}

void SetWebSites(TWebSites sites)
{
    Sites() = std::move(sites);
}

// ---- the global identity

TRegistration& theRegistration()
{
    // The stack trace in the log shows which caller came too early. Code that may run before the
    // object exists should use theRegistrationOrNil.
    if (!GlobalRegistration()) {
        Log("TRegistration used before created", lvError, true);
        throw Exception("TRegistration used before created");
    }
    return *GlobalRegistration();
}

TRegistration* theRegistrationOrNil()
{
    return GlobalRegistration().get();
}

void setTheRegistration(std::unique_ptr<TRegistration> registration)
{
    // The previous object, if any, is destroyed here, so references obtained from theRegistration
    // must not be kept across this call.
    GlobalRegistration() = std::move(registration);
}

// ---- construction and loading

TRegistration::TRegistration()
{
    // The same starting values as TakeOverProgramKey uses when the registry has none: the first
    // update check falls due five days from today. A change to one place needs the other.
    DateForUpdateCheck = Today() + 5;
    IsFirstDay = true;
    SetDefaultPropValue("DateForUpdateCheck", DateForUpdateCheck);
    SetDefaultPropValue("IsFirstDay", IsFirstDay);
    FindProp("InternetProxyPassword")->SetFlags({psfObscured});
}

std::unique_ptr<TRegistration> TRegistration::create(std::string programName, std::string eGroupName,
                                                     std::string importKey, TAboutButtonEvent onButton,
                                                     std::string productHomePage, std::string QuorvaneHomePage,
                                                     std::string helpFile)
{
    // The callback has to fill in importKey before AfterConstruction runs, since loading the
    // profile opens that registry key.
    return New<TRegistration>([&](TRegistration& r) {
        r.programName = std::move(programName);
        r.eGroupName = std::move(eGroupName);
        r.importKey = std::move(importKey);
        r.onButton = std::move(onButton);
        r.fproductHomePage = std::move(productHomePage);
        r.helpFile = std::move(helpFile);
        // Read at this moment, so SetWebSites must come before create to have an effect on this
        // object.
        r.fsupportPage = WebSites().SupportPage;
        // One trailing slash is dropped: "home/" becomes "home".
        if (QuorvaneHomePage.ends_with('/')) QuorvaneHomePage.pop_back();
        r.fQuorvaneHomePage = std::move(QuorvaneHomePage);
        int major, minor, release, build;
        r.version = GetFileVersionInfoText(GetModuleFileNameLong(), major, minor, release, build, true);
        if (r.version.empty())
            r.version = "-0.0";
        else if (build == 0)
            r.version = release == 0 ? Format("%d.%d", {major, minor}) : Format("%d.%d.%d", {major, minor, release});
    });
}

void TRegistration::AfterConstruction()
{
    TSerializableObject::AfterConstruction();
    LoadProfile();
}

void TRegistration::LoadProfile()
{
    const bool fileStored = IsFileStoredApp(qvaCurrent);
    // The registry serves two cases: a program that stores its settings there, and a file-based
    // one whose data file is missing or could not be loaded.
    if (!fileStored || !LoadDataFile(*this, GetRegistryFileName(kDataFile, frftUserData)))
        TakeOverProgramKey(fileStored);
    // The shared name and address are a fallback; a first name found in the program's own profile
    // prevents the lookup.
    if (FirstName().empty()) LoadUserInfo(fileStored);
}

// The values that older versions kept under the program's key. They are deleted only once the
// data file holds them: deleting while reading would lose them if the save then failed.
void TRegistration::TakeOverProgramKey(bool fileStored)
{
    // Full access is requested just for the take-over, which deletes values; a program that stays
    // with the registry reads them and changes nothing.
    TRegistry reg(fileStored ? platform::KEY_ALL_ACCESS : platform::KEY_READ);
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    const bool opened = reg.OpenKey(importKey, false);
    if (opened) {
        if (fileStored) {
            // These have no declared property, so they are added as extra string properties, and
            // just when the registry holds them.
            for (const char* name : {"Name", "Organization", "Company"})
                if (reg.ValueExists(name)) AddProperty(name, svtString, ReadRegString(reg, name, "", false));
            // The chart program's RootDir ignores it; the add-in's keeps it in the data file.
            if (IsAddinBuild() && reg.ValueExists("rootDir")) SetRootDir(ReadRegString(reg, "rootDir", "", false));
        }
        // A missing value passes an empty string to the setter, which turns it into "UN".
        SetInstaller(ReadRegString(reg, "Installer", "", false));
        SetEmailAddress(ReadRegString(reg, "emailAddress", "", false));
        SetFirstName(ReadRegString(reg, "First", "", false));
        SetLastName(ReadRegString(reg, "Last", "", false));
        // The registry holds the date as a whole number of days, hence the cast of the default.
        DateForUpdateCheck = ReadRegInteger(reg, "updateDate", static_cast<std::int32_t>(Today() + 5), false);
        IsFirstDay = ReadRegBool(reg, "isFirstDay", true, false);
        InternetProxy = ReadRegString(reg, "proxy", "", false);
        InternetProxyUser = ReadRegString(reg, "proxyUser", "", false);
        InternetProxyPassword = ReadRegString(reg, "proxyPassword", "", false);  // clear text, as older versions stored it
    } else {
        DateForUpdateCheck = Today() + 5;
        IsFirstDay = true;
    }
    if (!fileStored) {
        CloseRegKey(reg, false, importKey);
        return;
    }
    // Runs even when the key did not exist, so that a first start leaves a data file behind and
    // later starts need not come here.
    if (!SavedBeforeDeleting([this] { SaveDataFile(); }, "the user profile")) {
        CloseRegKey(reg, false, importKey);
        return;
    }
    if (opened) {
        for (const char* name : {"Name", "Organization", "Company", "Installer", "rootDir", "emailAddress", "ChatId",
                                 "First", "Last", "updateDate", "isFirstDay", "proxy", "proxyUser", "proxyPassword"})
            reg.DeleteValue(name);
        // The key itself goes too if it is empty by now; remaining values or subkeys keep it.
        CloseRegKey(reg, true, importKey);
    }
}

void TRegistration::LoadUserInfo(bool fileStored)
{
    // Success ends the method. Otherwise the shared registry key is read, and if that is missing
    // too, the names stay as they are and no file is written.
    if (fileStored && LoadDataFile(*UserInfo, GetRegistryFileName(kUserFile, frftUser))) return;
    TRegistry reg(fileStored ? platform::KEY_ALL_ACCESS : platform::KEY_READ);
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    // Opened without creating it, so that merely looking for a name leaves no empty key behind.
    if (!reg.OpenKey(kSharedKey, false)) return;
    // A key that still holds other programs' keys keeps its values.
    const bool deleteValues = fileStored && !reg.HasSubKeys();
    SetFirstName(ReadRegString(reg, "First", "", false));
    SetLastName(ReadRegString(reg, "Last", "", false));
    SetEmailAddress(ReadRegString(reg, "emailAddress", "", false));
    // The file is written even if the key has subkeys and its values are to stay; it must exist
    // before anything is deleted below.
    if (fileStored && !SavedBeforeDeleting([this] { SaveUserInfoFile(); }, "the user's name")) {
        CloseRegKey(reg, false, kSharedKey);
        return;
    }
    if (deleteValues)
        for (const char* name : {"First", "Last", "emailAddress", "ChatId"}) reg.DeleteValue(name);
    CloseRegKey(reg, deleteValues, kSharedKey);
}

void TRegistration::SaveDataFile()
{
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no arguments, and hides the free function.
    kelvara::SaveDataFile(*this, GetRegistryFileName(kDataFile, frftUserData));
}

void TRegistration::SaveUserInfoFile()
{
    kelvara::SaveDataFile(*UserInfo, GetRegistryFileName(kUserFile, frftUser));
}

// ---- saving

void TRegistration::StdSaveRegistry()
{
    if (IsFileStoredApp(qvaCurrent)) {
        // The next start is no first day; this run keeps its first-day actions.
        const bool firstDay = IsFirstDay;
        // Changed in the object because the whole object is written out. Both the normal and the
        // failing path put the old value back, so the running program does not notice.
        IsFirstDay = false;
        try {
            SaveDataFile();
        } catch (...) {
            IsFirstDay = firstDay;
            throw;
        }
        IsFirstDay = firstDay;
    } else {
        TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        // Creates the key if needed. If it cannot be opened, nothing is written here, and the
        // shared values below are still attempted.
        if (reg.OpenKey(importKey, true)) {
            reg.WriteString("First", FirstName());
            reg.WriteString("Last", LastName());
            if (!IsAddinBuild()) reg.WriteString("rootDir", GetProgramFolder());
            // The cast drops any time of day, matching the integer that TakeOverProgramKey reads
            // back.
            reg.WriteInteger("updateDate", static_cast<std::int32_t>(DateForUpdateCheck));
            reg.WriteBool("isFirstDay", false);
            reg.WriteString("emailAddress", EmailAddress());
        }
    }
    // Reached just when the saving above did not throw.
    stdSaveForOtherPrograms();
}

void TRegistration::stdSaveForOtherPrograms()
{
    if (IsFileStoredApp(qvaCurrent)) {
        SaveUserInfoFile();
        return;
    }
    TRegistry reg;
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    // Holds the same three values that LoadUserInfo reads, so the value names in the two methods
    // must agree.
    if (reg.OpenKey(kSharedKey, true)) {
        reg.WriteString("First", FirstName());
        reg.WriteString("Last", LastName());
        reg.WriteString("emailAddress", EmailAddress());
    }
}

// ---- properties

void TRegistration::SetInstaller(std::string value)
{
    // Keeps the part before the first bracket, in capitals: "web[12]" becomes "WEB". Text without
    // a bracket is stored as given, and empty text becomes "UN".
    if (value.empty())
        value = "UN";
    else if (const std::size_t bracket = value.find('['); bracket != std::string::npos)
        value = AnsiUpperCase(value.substr(0, bracket));
    installer_ = std::move(value);
}

std::string TRegistration::RootDir() const
{
    // The chart program derives its folder from where it runs now, so a stored value cannot go
    // stale after the program is moved.
    return IsAddinBuild() ? storedRootDir_ : GetProgramFolder();
}

void TRegistration::SetRootDir(std::string value)
{
    // In the chart program the value is dropped silently, so a RootDir in an old data file does no
    // harm.
    if (IsAddinBuild()) storedRootDir_ = std::move(value);
}

// ---- folders

std::string ExcludeTrailingX64Folder(std::string_view folder)
{
    std::string result = IncludeTrailingPathDelimiter(folder);
    const std::string name = ExtractFileName(ExcludeTrailingPathDelimiter(result));
    // The four characters removed are "x64/": "/opt/app/x64" becomes "/opt/app/x64/" and then
    // "/opt/app/". The size test keeps a bare "x64/" from becoming an empty path.
    if (AnsiSameText(name, "x64") && result.size() > 4) result.resize(result.size() - 4);
    return result;
}

std::string GetProgramFolder()
{
    return ExcludeTrailingX64Folder(ExtractFilePath(GetModuleFileNameLong()));
}

bool ForceDirectoriesLogged(const std::string& folder)
{
    try {
        // Cleared first, so that an error left by an earlier call is not reported as the reason
        // for this one.
        errno = 0;
        if (platform::ForceDirectories(folder)) return true;
        // Kept for the caller, who may name the reason: logging may change errno.
        const int error = errno;
        TLogger::GetLogger()->logError(Format("cannot force directories for %s", {folder}), TSystemError{error});
        errno = error;
        return false;
    } catch (const std::exception& e) {
        // Callers meet two kinds of failure: false with errno set, or this exception when the
        // platform call itself throws. Both are logged.
        TLogger::GetLogger()->logError(Format("cannot force directories for %s", {folder}), &e);
        throw EInOutError("Unable to create directory " + folder);
    }
}

std::string TRegistration::myDocuments()
{
    // Asking for the folder also creates it; an empty string means that it could not be had.
    return ExistingFolder(platform::GetMyDocumentsFolder());
}

std::string TRegistration::appData()
{
    return ExistingFolder(Variable(platform::kAppDataVar));
}

std::string TRegistration::programFiles()
{
    // The start menu's programs: the desktop's application entries.
    const std::string data = platform::XdgDataHome();
    // The emptiness test matters, because the suffix alone would name a folder at the root of the
    // file system.
    return data.empty() ? std::string() : ExistingFolder(data + "/applications");
}

namespace {

// The first non-empty of the variables, the machine-wide registry values, then /opt.
std::string ProgramFilesChain(std::initializer_list<const char*> variables, std::initializer_list<const char*> values)
{
    // A value counts as soon as it is not empty. Unlike ExistingFolder, nothing is checked on disk
    // or created.
    for (const char* name : variables)
        if (std::string v = Variable(name); !v.empty()) return IncludeTrailingPathDelimiter(v);
    TRegistry reg(platform::KEY_READ);
    reg.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows\\CurrentVersion")) {
        for (const char* name : values) {
            std::string v;
            // A value that cannot be read is treated as empty, so the next name still gets its
            // turn.
            try {
                v = reg.ReadString(name);
            } catch (const std::exception&) {
            }
            if (!v.empty()) return IncludeTrailingPathDelimiter(v);
        }
    }
    return "/opt/";
}

}  // namespace

std::string TRegistration::programFilesX64()
{
    // On Windows, a 32-bit process finds its 32-bit folder in the general variable, which is why
    // the specific 64-bit name is asked first.
    return ProgramFilesChain({"ProgramW6432", platform::kProgramFilesVar}, {"ProgramW6432Dir", "ProgramFilesDir"});
}

std::string TRegistration::programFilesX86()
{
    return ProgramFilesChain({"ProgramFiles(x86)", platform::kProgramFilesVar},
                             {"ProgramFilesDir (x86)", "ProgramFilesDir"});
}

std::string TRegistration::userDataFolder()
{
    // The local folder is preferred. With the base "/home/u/data" and the program name "Chart",
    // the result is "/home/u/data/Quorvane/Chart/".
    std::string base = Variable(platform::kLocalAppDataVar);
    if (base.empty()) base = Variable(platform::kAppDataVar);
    if (base.empty()) throw Exception("Neither LOCALAPPDATA nor APPDATA environment variables are set.");
    const std::string folder = IncludeTrailingPathDelimiter(base) + "Quorvane/" + programName + "/";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) ForceDirectoriesLogged(folder);
    return folder;
}

std::string TRegistration::userFolder()
{
    // The path is stored just after everything below has succeeded, so a call that threw is tried
    // in full the next time.
    if (!fUserFolder.empty()) return fUserFolder;
    const std::string documents = myDocuments();
    if (documents.empty()) throw Exception("'My Documents' folder does not exist - nowhere to copy settings");
    const std::string folder = documents + "Quorvane/" + programName + "/";
    std::error_code ec;
    // The message below depends on ForceDirectoriesLogged leaving the reason in errno; ENOTDIR
    // stands in when errno is 0.
    if (!std::filesystem::is_directory(folder, ec)) {
        // The reason it cannot be made (a Documents folder that may not be written), not the
        // change of folder that would fail after it.
        if (!ForceDirectoriesLogged(folder))
            throw EInOutError("Cannot create folder \"" + folder + "\": " + SysErrorMessage(errno ? errno : ENOTDIR));
        // Happens just for a folder created in this call, and it affects the whole process:
        // relative paths resolve against the new folder from here on.
        std::filesystem::current_path(folder, ec);
        if (ec) throw EInOutError("Cannot change to folder \"" + folder + "\": " + ec.message());
    }
    fUserFolder = folder;
    return fUserFolder;
}

std::string TRegistration::UserLanguageFolder()
{
    return LanguageFolderOf(userFolder());
}

std::string LanguageFolderOf(std::string_view userFolder)
{
    // An existing folder is found in any spelling, such as "languages", which matters where file
    // names are case-sensitive. Otherwise the standard name is returned; the folder is not created
    // here.
    const std::optional<std::string> existing = FindFileIgnoringCase(userFolder, "Languages");
    return IncludeTrailingPathDelimiter(existing ? *existing : IncludeTrailingPathDelimiter(userFolder) + "Languages");
}

std::string TRegistration::InstallLanguageFolder()
{
    return GetProgramFolder() + "Languages/";
}

void TRegistration::copyInstallFiles(std::string_view offset, std::string_view wildcard, std::string_view newFolder,
                                     TCopyInstallFileMode ACopyMode)
{
    const std::string target = IncludeTrailingPathDelimiter(newFolder);
    // Comes before the source is looked up, so the target folder may be created even when there is
    // nothing to copy.
    ForceDirectoriesLogged(target);
    std::string source = GetProgramFolder();
    if (!offset.empty()) {
        // Install folders are named in any case ("Languages").
        const auto found = FindFileIgnoringCase(source, offset);
        if (!found) return;
        source = IncludeTrailingPathDelimiter(*found);
    }
    namespace fs = std::filesystem;
    for (const std::string& name : ListFiles(source, wildcard)) {
        const std::string from = source + name;
        const std::string to = target + name;
        std::error_code ec;
        // Looks at the link itself, so a link with a missing target counts as an existing file and
        // is not mistaken for a free name.
        const bool exists = fs::exists(fs::symlink_status(to, ec));
        if (exists) {
            // In the other modes an existing file is left alone, whatever its age.
            if (ACopyMode != cifmUpgradeOverwrite) continue;
            const auto targetTime = fs::last_write_time(to, ec);
            // Replaces a target just when it is strictly older than its source; equal times are
            // skipped. The terms run from left to right: the first ec belongs to the target's
            // time, and the last one to the source's, whose call sets ec anew. A time that cannot
            // be read leaves the file untouched.
            if (ec || targetTime >= fs::last_write_time(from, ec) || ec) continue;
        }
        try {
            // Keeping the time gives the copy the same age as its source, so the next upgrade run
            // passes over it. One failed file is logged and the loop goes on with the rest.
            platform::CopyFileKeepingTime(from, to, exists);
        } catch (const std::exception& e) {
            TLogger::GetLogger()->logError(Format("Cannot copy the install file %s to %s", {from, to}), &e);
        }
    }
}

std::string TRegistration::getYear()
{
    return FormatDateTime("yyyy", platform::LocalNow());
}

std::string TRegistration::deHex(std::string_view hex)
{
    static constexpr std::string_view digits = "0123456789ABCDEF";
    std::string out;
    // Takes two digits per byte: "4A6" gives the single character "J" (0x4A), and the unpaired
    // last digit is ignored. A character outside the table counts as 0.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const std::size_t hi = digits.find(hex[i]);
        const std::size_t lo = digits.find(hex[i + 1]);
        out += static_cast<char>(((hi == std::string_view::npos ? 0 : hi) << 4) | (lo == std::string_view::npos ? 0 : lo));
    }
    return out;
}

// ---- single instance

void CreateInstanceMutex(std::string_view name)
{
    try {
        auto own = std::make_unique<platform::NamedMutex>(name);
        // Just the mutex with the plain name decides whether another instance runs; the flag is
        // set here and not cleared again in this function.
        if (own->AlreadyExisted()) AppAlreadyRunning = true;
        // The vector keeps the mutexes alive after this function returns, since they mark this
        // instance as running until ReleaseInstanceMutexes. If the second one fails, the first
        // stays held.
        InstanceMutexes().push_back(std::move(own));
        InstanceMutexes().push_back(std::make_unique<platform::NamedMutex>("Global\\" + std::string(name)));
    } catch (const std::exception&) {
        // Not reported: the program runs without the check.
    }
}

void ReleaseInstanceMutexes()
{
    InstanceMutexes().clear();
}

// ---- registry helpers

namespace {

template <class T, class Read>
T ReadRegValue(TRegistry& reg, std::string_view name, T defaultValue, bool deleteValue, Read read)
{
    T result = std::move(defaultValue);
    try {
        // The default stands when the value is missing or the registry reports an error, such as
        // another type than the one asked for. Other exceptions pass through before anything is
        // deleted.
        if (reg.ValueExists(name)) result = read(name);
    } catch (const platform::ERegistryException&) {
    }
    // Deletes even if the read failed and the default was returned. The loading code above
    // therefore passes false and deletes by itself after its save.
    if (deleteValue) reg.DeleteValue(name);
    return result;
}

}  // namespace

std::int32_t ReadRegInteger(TRegistry& reg, std::string_view name, std::int32_t defaultValue, bool deleteValue)
{
    return ReadRegValue(reg, name, defaultValue, deleteValue, [&](std::string_view n) { return reg.ReadInteger(n); });
}

bool ReadRegBool(TRegistry& reg, std::string_view name, bool defaultValue, bool deleteValue)
{
    return ReadRegValue(reg, name, defaultValue, deleteValue, [&](std::string_view n) { return reg.ReadBool(n); });
}

std::string ReadRegString(TRegistry& reg, std::string_view name, std::string_view defaultValue, bool deleteValue)
{
    return ReadRegValue(reg, name, std::string(defaultValue), deleteValue,
                        [&](std::string_view n) { return reg.ReadString(n); });
}

void CloseRegKey(TRegistry& reg, bool deleteIfEmpty, std::string_view keyPath)
{
    platform::TRegKeyInfo info;
    // The key has to be examined while it is still open, and deleted after it is closed. If the
    // information cannot be had, the key counts as not empty and stays.
    const bool empty = deleteIfEmpty && reg.GetKeyInfo(info) && info.NumSubKeys == 0 && info.NumValues == 0;
    reg.CloseKey();
    if (empty) reg.DeleteKey(keyPath);
}

void FreeRegistry(std::unique_ptr<TRegistry>& reg, bool deleteIfEmpty, std::string_view keyPath)
{
    if (!reg) return;
    try {
        CloseRegKey(*reg, deleteIfEmpty, keyPath);
    } catch (...) {
        // The object is released on the failing path too, so the caller's pointer is null whether
        // or not closing threw.
        reg.reset();
        throw;
    }
    reg.reset();
}

// ---- unit

void InitializeRegistrationUnit()
{
    RegisterClasses<TBasicRegistrationData, TRegistration>();
}

void FinalizeRegistrationUnit()
{
    // From here on theRegistration throws and theRegistrationOrNil answers null.
    setTheRegistration(nullptr);
    ReleaseInstanceMutexes();
}

}  // namespace kelvara
