/*
 * Turns a file name with a folder type, or a registry key with a path, into a file path, and
 * creates, loads and saves persistent objects there. The key-and-path overloads pass through
 * MapRegistryPath to the folder-type ones, and GetRegistryFileName builds the final path from the
 * environment. GetAppRegistry resolves the application identifier, fills its slot in a static
 * table on first use and hands out a reference that stays valid until FinalizeFileRegistryUnit.
 * The company and product hooks are read whenever a path needs them, so they must be installed
 * before the first registry is asked for.
 */
#include "CommonUtils/persistence/FileRegistry.h"

#include <array>
#include <filesystem>

#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/persistence/VersionedSerializableObject.h"
#include "CommonUtils/PushedMessageProcessor.h"
#include "platform/Environment.h"
#include "platform/Format.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/TextCase.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TFileRegistry, [](auto& c) { c.Property("Data", &TFileRegistry::Data); })

namespace {

// An unset variable and an empty one both come back as "", so the empty() tests in RootFolder
// cover the two cases alike.
std::string Variable(const char* name)
{
    return platform::GetEnvironmentVariable(name).value_or(std::string());
}

std::string RootFolder(TFileRegistryFolderType folderType)
{
    switch (folderType) {
    // Both kinds share this root; GetRegistryFileName adds the company and product folders for
    // frftUserData. Unlike GetDataFileFolder, there is no further fallback when both variables are
    // empty.
    case frftUser:
    case frftUserData: {
        std::string folder = Variable(platform::kLocalAppDataVar);
        if (folder.empty()) folder = Variable(platform::kAppDataVar);
        if (folder.empty())
            throw EFileRegistryError("Neither LOCALAPPDATA nor APPDATA environment variables are set.");
        return folder;
    }
    case frftAdmin: {
        std::string folder = Variable(platform::kAllUsersProfileVar);
        if (folder.empty()) throw EFileRegistryError("ALLUSERSPROFILE environment variable not set.");
        return folder;
    }
    case frftHidden:
    case frftPublicDocuments: {
        std::string folder;
        // A failed lookup leaves folder empty, so it ends in the same EFileRegistryError as a
        // folder that does not exist.
        try {
            folder = GetPublicDocumentsFolder();
        } catch (const std::exception&) {
        }
        // With an error code is_directory answers false instead of throwing, which keeps
        // EFileRegistryError the one error of this case.
        std::error_code ec;
        if (folder.empty() || !std::filesystem::is_directory(folder, ec))
            throw EFileRegistryError("Cannot get public documents folder.");
        return folder;
    }
    }
    // Reached just for a value outside the enumeration, since each case above returns or raises.
    RaiseNotImplemented();
}

// The table's dimensions: folder types 0 to 4 and application identifiers 0 to 11. A new folder
// type or a higher identifier needs a larger number here, or Slot's assertion fails for it.
constexpr int kFolderTypes = 5;
constexpr int kApplications = 12;

using RegistryTable = std::array<std::array<std::unique_ptr<TFileRegistry>, kApplications>, kFolderTypes>;

// A local static is built on the first call, so the table does not depend on the initialisation
// order of other files.
RegistryTable& Table()
{
    static RegistryTable table;
    return table;
}

// Answers the owning pointer itself, so that GetAppRegistry can fill it in place. Pass an
// identifier already resolved by ActualApplicationID: 11 still fits the table, 12 fails the
// assertion.
std::unique_ptr<TFileRegistry>& Slot(TQuorvaneApplication application, TFileRegistryFolderType folderType)
{
    KELVARA_ASSERT(folderType < kFolderTypes && application < kApplications, "No file registry for this pair");
    return Table()[folderType][application];
}

std::unique_ptr<TFileRegistry> CreateAppRegistry(TFileRegistryFolderType folderType)
{
    const std::string name = GetCompanyNameProc() + PathDelim + GetProductNameProc() + PathDelim + "application.info";
    return CreateFromFileRegistryOrAfresh<TFileRegistry>(name, folderType);
}

}  // namespace

// With LOCALAPPDATA "/d", company "A" and product "B", the name "x.xml" gives "/d/x.xml" for
// frftUser and "/d/A/B/x.xml" for frftUserData. The folder is not created here.
std::string GetRegistryFileName(std::string_view AFileName, TFileRegistryFolderType AFolderType)
{
    std::string path = RootFolder(AFolderType);
    if (AFolderType == frftUserData)
        path = IncludeTrailingPathDelimiter(path) + GetCompanyNameProc() + PathDelim + GetProductNameProc();
    return IncludeTrailingPathDelimiter(path) + std::string(AFileName);
}

TRegistryFileLocation MapRegistryPath(std::string_view AFileName, platform::HKEY ARegKey, std::string_view ARegPath)
{
    TFileRegistryFolderType folderType;
    if (ARegKey == platform::HKEY_CURRENT_USER) {
        folderType = frftUser;
    } else if (ARegKey == platform::HKEY_LOCAL_MACHINE) {
        folderType = frftAdmin;
    } else {
        // A root key without a known name is shown in the message as a hexadecimal number.
        std::string name = platform::RootKeyName(ARegKey);
        if (name.empty()) name = Format("%x", {static_cast<std::uint32_t>(ARegKey)});
        throw EFileRegistryError("Key " + name + " is not supported for file persistance.");
    }
    std::vector<std::string_view> parts;
    // Splits at each backslash; the last round finds none and takes the whole rest.
    // "\Software\A\B" gives "", "Software", "A", "B", and an empty path gives one empty part.
    for (std::string_view rest = ARegPath;;) {
        const std::size_t slash = rest.find('\\');
        parts.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    // Drops the empty part that a leading backslash leaves, so "\Software\A\B" and "Software\A\B"
    // map alike.
    if (!parts.empty() && parts.front().empty()) parts.erase(parts.begin());
    // Must come before the next check, because front() needs a list that is not empty.
    KELVARA_ASSERT(parts.size() >= 3, "Path too short? " + std::string(ARegPath));
    KELVARA_ASSERT(AnsiSameText(parts.front(), "Software"), "path not from \"Software\" " + std::string(ARegPath));
    std::string fileName;
    // Starts at 1 to leave out "Software": the parts "Software", "A", "B" become "A/B/", and the
    // file name follows.
    for (std::size_t i = 1; i < parts.size(); ++i) fileName += std::string(parts[i]) + PathDelim;
    return {fileName + std::string(AFileName), folderType};
}

std::unique_ptr<TSerializableObject> CreateAnonymousFromFileRegistry(std::string_view AActualClassName,
                                                                     std::string_view AFileName,
                                                                     TFileRegistryFolderType AFolderType,
                                                                     const TClassInfo& cls)
{
    const std::string path = GetRegistryFileName(AFileName, AFolderType);
    // The callback gives the object its represented class name and its file before that file is
    // read.
    auto obj = cls.CreateInstance([&](TObject& o) {
        auto& so = static_cast<TSerializableObject&>(o);
        so.MakeAnonymousFor(AActualClassName);
        so.SetRegistryFileName(path);
    });
    // The cast is unchecked, so cls must be TSerializableObject or derive from it. Ownership
    // passes from the released pointer straight into the new one.
    return std::unique_ptr<TSerializableObject>(static_cast<TSerializableObject*>(obj.release()));
}

std::unique_ptr<TSerializableObject> CreateAnonymousFromFileRegistry(std::string_view AActualClassName,
                                                                     std::string_view AFileName,
                                                                     platform::HKEY ARegKey,
                                                                     std::string_view ARegPath, const TClassInfo& cls)
{
    const TRegistryFileLocation at = MapRegistryPath(AFileName, ARegKey, ARegPath);
    return CreateAnonymousFromFileRegistry(AActualClassName, at.FileName, at.FolderType, cls);
}

void TSerializableObject::LoadFromFileRegistry(std::string_view fileName, TFileRegistryFolderType folderType)
{
    LoadFromFileRegistry(GetRegistryFileName(fileName, folderType));
}

void TSerializableObject::LoadFromFileRegistry(std::string_view fileName, platform::HKEY regKey,
                                               std::string_view regPath)
{
    const TRegistryFileLocation at = MapRegistryPath(fileName, regKey, regPath);
    LoadFromFileRegistry(at.FileName, at.FolderType);
}

void TSerializableObject::SaveToFileRegistry(std::string_view fileName, TFileRegistryFolderType folderType,
                                             TSerializationMode mode, TSerializationFlags flags)
{
    SaveToFileRegistry(GetRegistryFileName(fileName, folderType), mode, flags);
}

// The error is logged before the file is touched, so the cause is on record whatever becomes of
// the move. An empty backup path selects the first of the two messages.
void SetDamagedFileAside(const std::string& fileName, const std::exception& e)
{
    TLogger::GetLogger()->logError(
        Format("Error loading file registry %s. Assuming corrupt and moving it aside.", {fileName}), &e);
    const std::string backup = MoveDamagedFileAside(fileName);
    // The values it held (the language, the recent files ...) start afresh: the user is told why.
    PushMessage(backup.empty()
                    ? Format("Cannot load the settings file \"%s\": %s\nIt could not be kept aside, and the settings "
                             "it held start afresh.",
                             {fileName, e.what()})
                    : Format("Cannot load the settings file \"%s\": %s\nIt was kept as \"%s\", and the settings it "
                             "held start afresh.",
                             {fileName, e.what(), backup}),
                3000);
}

std::string MoveDamagedFileAside(const std::string& fileName)
{
    TLogger* logger = TLogger::GetLogger();
    const std::string extension = ExtractFileExt(fileName);
    std::string backup;
    for (int n = 0;; ++n) {
        // For "application.info" the names tried are "application_Backup_0.info",
        // "application_Backup_1.info" and so on, keeping the extension last.
        backup = ChangeFileExt(fileName, "_Backup_" + std::to_string(n) + extension);
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as a taken name. If
        // the status cannot be read, exists answers false and the loop ends instead of running on.
        if (!std::filesystem::exists(std::filesystem::symlink_status(backup, ec))) break;
    }
    if (platform::RenameNoReplace(fileName, backup)) return backup;
    logger->logError(Format("Cannot rename file registry from %s to %s: %s", {fileName, backup, SysErrorMessage(errno)}));
    // When the rename fails the file is deleted instead, so that the next start does not meet it
    // again. Its content is then lost, and the empty answer tells the caller that no backup
    // exists.
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec) && !std::filesystem::remove(fileName, ec))
        logger->logError(Format("Cannot delete file registry %s: %s", {fileName, ec.message()}));
    return {};
}

// ---- TFileRegistry

TSerializableObject& TFileRegistry::AddData(std::unique_ptr<TSerializableObject> ARegistryData)
{
    // The mutex is recursive because GetOrCreate calls GetData and this method while already
    // holding it.
    std::lock_guard lock(cs);
    KELVARA_ASSERT(ARegistryData != nullptr, "No registry data to add");
    // Taken before the move, which leaves ARegistryData null; the object itself stays at its
    // address.
    TSerializableObject& added = *ARegistryData;
    Data->Add(std::move(ARegistryData));
    return added;
}

TSerializableObject* TFileRegistry::GetData(const TClassInfo& ARegistryDataClass)
{
    std::lock_guard lock(cs);
    for (int i = 0; i < Data->Count(); ++i) {
        TObject* item = Data->Items(i);
        // The second test makes the cast valid: asked for a class as general as TObject, the first
        // alone would also accept an item that is not a TSerializableObject.
        if (item && item->InheritsFrom(ARegistryDataClass) && item->InheritsFrom(TSerializableObject::StaticClass()))
            return static_cast<TSerializableObject*>(item);
    }
    return nullptr;
}

TSerializableObject* TFileRegistry::GetData(std::string_view ARegistryDataClassName)
{
    std::lock_guard lock(cs);
    for (int i = 0; i < Data->Count(); ++i) {
        TObject* item = Data->Items(i);
        if (!item || !item->InheritsFrom(TSerializableObject::StaticClass())) continue;
        auto* data = static_cast<TSerializableObject*>(item);
        // ActualClassName lets an anonymous object be found under the class it stands for. Unlike
        // the overload taking a class, this one does not match derived classes by their base's
        // name.
        if (data->ClassName() == ARegistryDataClassName || data->ActualClassName() == ARegistryDataClassName)
            return data;
    }
    return nullptr;
}

TSerializableObject& TFileRegistry::GetOrCreate(const TClassInfo& ARegistryDataClass)
{
    // Held until the new object is in the list, so two threads cannot both miss it and add one
    // each.
    std::lock_guard lock(cs);
    if (TSerializableObject* found = GetData(ARegistryDataClass)) return *found;
    std::unique_ptr<TObject> created = ARegistryDataClass.CreateInstance();
    // Checked before the unchecked cast below; a failure leaves the list unchanged, and created
    // frees the object.
    KELVARA_ASSERT(created && created->InheritsFrom(TSerializableObject::StaticClass()),
                   "PROGRAMMING ERROR: " + ARegistryDataClass.Name() + " is no persistent class");
    return AddData(std::unique_ptr<TSerializableObject>(static_cast<TSerializableObject*>(created.release())));
}

TSerializableObject& TFileRegistry::GetOrCreate(std::string_view ARegistryDataClassName)
{
    std::lock_guard lock(cs);
    if (TSerializableObject* found = GetData(ARegistryDataClassName)) return *found;
    std::unique_ptr<TObject> created =
        TSerializableObject::CreateNewInstance(ARegistryDataClassName, TVersionedSerializableObject::StaticClass());
    KELVARA_ASSERT(created && created->InheritsFrom(TSerializableObject::StaticClass()),
                   "PROGRAMMING ERROR: " + std::string(ARegistryDataClassName) + " is no persistent class");
    // A versioned object whose loaded version is 0 takes over this registry's version. For an
    // object that is not versioned the cast gives null and nothing is set.
    auto* versioned = dynamic_cast<TVersionedSerializableObject*>(created.get());
    if (versioned && versioned->LoadedVersion() == 0) versioned->OverrideVersion = GetVersion();
    return AddData(std::unique_ptr<TSerializableObject>(static_cast<TSerializableObject*>(created.release())));
}

// ---- the table

bool IsFileStoredApp(TQuorvaneApplication application)
{
    // Resolved first, so that qvaCurrent is judged by the program it stands for; 1 and 11 pass, 0
    // and 12 do not.
    const TQuorvaneApplication actual = ActualApplicationID(application);
    return actual >= 1 && actual <= 11;
}

TFileRegistry& GetAppRegistry(TQuorvaneApplication application, TFileRegistryFolderType folderType)
{
    // Resolving before the lookup makes qvaCurrent and the running program's own identifier share
    // one slot.
    const TQuorvaneApplication actual = ActualApplicationID(application);
    std::unique_ptr<TFileRegistry>& slot = Slot(actual, folderType);
    // The slot is assigned after creation has succeeded. If creation raises, for example because
    // the root folder is unknown, the slot stays empty and the next call tries again.
    if (!slot) slot = IsFileStoredApp(actual) ? CreateAppRegistry(folderType) : New<TFileRegistry>();
    return *slot;
}

bool SaveAppRegistry(TQuorvaneApplication application, TFileRegistryFolderType folderType)
{
    const TQuorvaneApplication actual = ActualApplicationID(application);
    if (!IsFileStoredApp(actual)) return false;
    // Looks at the slot without filling it: a registry nobody asked for is not written, and the
    // answer is still true.
    if (const std::unique_ptr<TFileRegistry>& slot = Slot(actual, folderType))
        slot->SaveToFileRegistry(smXML, {});
    return true;
}

void InitializeFileRegistryUnit()
{
    RegisterClasses<TFileRegistry>();
}

void FinalizeFileRegistryUnit()
{
    TLogger* logger = TLogger::GetLogger();
    logger->logInfo("RegistryStoredData - finit");
    // Frees the registries but keeps the table, so references from GetAppRegistry end here, and a
    // later call would create a registry anew.
    for (auto& row : Table())
        for (auto& slot : row) slot.reset();
    logger->logInfo("RegistryStoredData - finit - done");
}

}  // namespace kelvara
