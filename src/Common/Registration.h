// The application identity and the user's profile: one TRegistration per process tells the
// framework who the running program is (name, version, folders, web addresses) and carries the
// user's name, e-mail address, proxy settings and update schedule. It is a persistent object kept
// in the file registry ("application.data", readable by the user only); the user's name and address
// are shared with the maker's other programs in "Quorvane/user.data"; values older versions kept in
// the registry are taken over once and then deleted. The unit also holds the single-instance
// mutex, the copying of install files and the registry helpers the settings documents share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "CommonUtils/persistence/SerializableObject.h"
#include "platform/DateTime.h"
#include "platform/Registry.h"

class QObject;

namespace kelvara {

class TBasicRegistrationData : public TSerializableObject {
    KELVARA_CLASS(TBasicRegistrationData, TSerializableObject)

public:
    std::string FirstName;
    std::string LastName;
    std::string EmailAddress;

protected:
    TBasicRegistrationData() = default;
};

enum TCopyInstallFileMode { cifmFirstRun, cifmUpgradeKeepExisting, cifmUpgradeOverwrite };

// The About box reports the button pressed (3 web site, 4 other products) with the button as
// source, whose "Tag" property the main window's help dispatch sets.
using TAboutButtonEvent = std::function<void(QObject* source, int button)>;

// The host parts of every web address: settings of the deliverables, https throughout.
struct TWebSites {
    std::string QuorvaneHomePage = "https://www.quorvane.com";  // without a trailing "/"
    std::string ProductHomePage = "https://www.quorvane.com/kelvara";
    std::string SupportPage = "https://www.quorvane.com/support.html";
    std::string ChatSupportPage = "https://www.quorvane.com/chatsupport.html";
    std::string DownloadPage = "https://www.quorvane.com/kelvara/download.html";  // the update check's default
    std::string MailingListSite = "https://groups.quorvane.com";  // its subscription page is /subscribe/<group>
    std::string MailingListDomain = "groups.quorvane.com";
    std::string SupportEmail = "support@quorvane.com";
    std::string TellAFriendRecipient = "friend@example.com";
};
const TWebSites& WebSites();
void SetWebSites(TWebSites sites);

class TRegistration : public TSerializableObject {
    KELVARA_CLASS(TRegistration, TSerializableObject)

public:
    // Creates the identity and loads the profile (see AfterConstruction). The caller installs it
    // with setTheRegistration.
    static std::unique_ptr<TRegistration> create(std::string programName, std::string eGroupName,
                                                 std::string importKey, TAboutButtonEvent onButton,
                                                 std::string productHomePage, std::string QuorvaneHomePage,
                                                 std::string helpFile);

    // ---- persisted
    std::unique_ptr<TBasicRegistrationData> UserInfo;
    const std::string& Installer() const { return installer_; }
    // "" becomes "UN"; "tag[...]" becomes "TAG"; anything else stays.
    void SetInstaller(std::string value);
    TDateTime DateForUpdateCheck = 0;  // whole days; 0: never
    bool IsFirstDay = false;
    std::string InternetProxy;
    std::string InternetProxyUser;
    std::string InternetProxyPassword;  // stored obscured
    // The chart program's: its program folder, so the data file records where the program runs
    // from (writes are ignored). The add-in's, which runs from another folder: a plain stored value
    // (what the data file holds, or an older version's "rootDir" taken over), written back as read.
    std::string RootDir() const;
    void SetRootDir(std::string value);

    const std::string& FirstName() const { return UserInfo->FirstName; }
    void SetFirstName(std::string v) { UserInfo->FirstName = std::move(v); }
    const std::string& LastName() const { return UserInfo->LastName; }
    void SetLastName(std::string v) { UserInfo->LastName = std::move(v); }
    const std::string& EmailAddress() const { return UserInfo->EmailAddress; }
    void SetEmailAddress(std::string v) { UserInfo->EmailAddress = std::move(v); }

    // ---- not persisted
    std::string programName;
    std::string version;
    std::string BitNess = "x64";
    std::string helpFile;
    std::string importKey;
    std::string logFilenameBaseName = "Quorvane";
    TAboutButtonEvent onButton;
    std::string eGroupName;
    std::string fproductHomePage;
    std::string fQuorvaneHomePage;
    std::string fsupportPage;

    // Saves the profile (IsFirstDay stored as false, kept true in memory for the rest of the run),
    // then stdSaveForOtherPrograms.
    void StdSaveRegistry();
    void stdSaveForOtherPrograms();

    // ---- folders, each with a trailing delimiter unless empty
    static std::string myDocuments();
    static std::string appData();
    static std::string programFiles();
    static std::string programFilesX64();
    static std::string programFilesX86();
    std::string userFolder();      // My Documents/Quorvane/<programName>/, created (and made current) once
    std::string userDataFolder();  // LOCALAPPDATA (else APPDATA)/Quorvane/<programName>/, created
    // LanguageFolderOf(userFolder()).
    std::string UserLanguageFolder();
    std::string InstallLanguageFolder();

    // Copies the program folder's files matching wildcard (a Windows mask, case ignored) below offset
    // into newFolder; existing files are replaced only in cifmUpgradeOverwrite, and only by a newer
    // source. Each copy keeps the source's time; failures are logged.
    void copyInstallFiles(std::string_view offset, std::string_view wildcard, std::string_view newFolder,
                          TCopyInstallFileMode ACopyMode);

    static std::string getYear();
    static std::string deHex(std::string_view hex);

    // ---- web addresses (WebAddresses.cpp)
    std::string trackURL(std::string_view url, std::string_view source) const;
    std::string QuorvaneHomePage(std::string_view source) const;
    std::string productHomePage(std::string_view source) const;
    std::string supportPage(std::string_view source) const;
    std::string languagePage(std::string_view source) const;
    std::string chatSupportPage(std::string_view source) const;
    std::string installPage(std::string_view source) const;
    std::string uninstallPage(std::string_view source) const;
    std::string troubleshootingPage(std::string_view source) const;
    std::string eGroupsURL(std::string_view groupname) const;
    std::string eGroupsSubscribeURL() const;
    std::string eGroupsSubscribeEmail() const;
    std::string tellAFriend() const;
    std::string supportEmail() const;
    // True when the automatic update check is due (and then moves it on by seven days).
    bool updateRequired();
    // Open the application's help file at its contents or index; 0 after an error, which is shown.
    std::intptr_t ShowHelpContents();
    std::intptr_t ShowHelpIndex();

protected:
    TRegistration();
    void AfterConstruction() override;

private:
    void LoadProfile();
    void TakeOverProgramKey(bool fileStored);
    void LoadUserInfo(bool fileStored);
    void SaveDataFile();
    void SaveUserInfoFile();

    std::string installer_;
    std::string storedRootDir_;  // the add-in's RootDir
    std::string fUserFolder;
};

// The global identity: raises "TRegistration used before created" (logged with a stack trace)
// when none is installed.
TRegistration& theRegistration();
TRegistration* theRegistrationOrNil();
void setTheRegistration(std::unique_ptr<TRegistration> registration);

// The running module's folder with a trailing delimiter, without a last folder named "x64".
std::string GetProgramFolder();
// folder with a trailing delimiter and without a last path component "x64" (any case): the 64-bit
// files in an "x64" subfolder share the install folder. ".../Appx64/" stays.
std::string ExcludeTrailingX64Folder(std::string_view folder);

// The user's language folder below userFolder, with its delimiter: an existing subfolder named
// "Languages" in any case (older versions made "languages"; a second folder would be read by
// nobody), else userFolder + "Languages/".
std::string LanguageFolderOf(std::string_view userFolder);

// Creates folder and its parents; a failure is logged and answered false with errno kept (0 when
// a file stands in the way), an exception on the way raised as "Unable to create directory <folder>".
bool ForceDirectoriesLogged(const std::string& folder);

// The single-instance check: holds the named mutexes name and "Global\" + name until exit (or
// ReleaseInstanceMutexes); AppAlreadyRunning tells whether another copy held name.
void CreateInstanceMutex(std::string_view name);
extern bool AppAlreadyRunning;
void ReleaseInstanceMutexes();

// Registry helpers on an open key: the value, or the default when it is missing or of another
// type; with deleteValue the value is deleted afterwards, whether it existed or not.
std::int32_t ReadRegInteger(platform::TRegistry& reg, std::string_view name, std::int32_t defaultValue,
                            bool deleteValue);
bool ReadRegBool(platform::TRegistry& reg, std::string_view name, bool defaultValue, bool deleteValue);
std::string ReadRegString(platform::TRegistry& reg, std::string_view name, std::string_view defaultValue,
                          bool deleteValue);
// Closes the open key; with deleteIfEmpty a key left without values and subkeys is deleted (keyPath
// relative to the root).
void CloseRegKey(platform::TRegistry& reg, bool deleteIfEmpty, std::string_view keyPath);
void FreeRegistry(std::unique_ptr<platform::TRegistry>& reg, bool deleteIfEmpty, std::string_view keyPath);

// Percent-encodes text (UTF-8) for a query value: letters, digits and "*-._" stay, every other byte
// becomes "%" and its two upper-case hexadecimal digits, so that servers decode non-ASCII text as
// UTF-8 ("é" gives %C3%A9).
std::string URLEncode(std::string_view text);

// Unit initialisation (registers the classes) and finalisation (frees the identity, releases the mutexes).
void InitializeRegistrationUnit();
void FinalizeRegistrationUnit();

}  // namespace kelvara
