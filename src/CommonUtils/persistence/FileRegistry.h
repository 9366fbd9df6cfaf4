// The file registry: per-user and shared values kept in small files of persistent objects where
// older versions used the registry. A name plus a folder type (or a registry root key and a
// registry-style path) becomes a file path; TFileRegistry holds a list of persistent objects, one
// per class; and one registry per folder type and application identifier lives in
// "application.info" of the running program's folder, created on first use and kept until exit.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "CommonUtils/persistence/ObjectList.h"
#include "CommonUtils/QuorvaneApplication.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "platform/Registry.h"

namespace kelvara {

enum TFileRegistryFolderType : std::uint8_t { frftUser, frftAdmin, frftHidden, frftUserData, frftPublicDocuments };

KELVARA_EXCEPTION(EFileRegistryError, Exception);

// The full path of a file-registry name, which may hold subfolders ("Quorvane/Kelvara/x.xml"):
// frftUser and frftUserData below LOCALAPPDATA (else APPDATA), frftUserData with the company and
// product folders between; frftAdmin below ALLUSERSPROFILE; frftHidden and frftPublicDocuments
// below the public Documents folder. Raises EFileRegistryError when the folder is unknown.
std::string GetRegistryFileName(std::string_view AFileName, TFileRegistryFolderType AFolderType);

struct TRegistryFileLocation {
    std::string FileName;
    TFileRegistryFolderType FolderType;
};
// HKEY_CURRENT_USER "Software\A\B" + name gives "A/B/name" in frftUser, HKEY_LOCAL_MACHINE the same
// in frftAdmin. Other roots raise EFileRegistryError; a path of fewer than three parts or outside
// "Software" is an assertion failure.
TRegistryFileLocation MapRegistryPath(std::string_view AFileName, platform::HKEY ARegKey, std::string_view ARegPath);

// A new T that reads its file-registry file after construction when the file exists.
template <class T>
std::unique_ptr<T> CreateFromFileRegistry(std::string_view AFileName, TFileRegistryFolderType AFolderType)
{
    const std::string path = GetRegistryFileName(AFileName, AFolderType);
    return New<T>([&](T& o) { o.SetRegistryFileName(path); });
}
template <class T>
std::unique_ptr<T> CreateFromFileRegistry(std::string_view AFileName, platform::HKEY ARegKey, std::string_view ARegPath)
{
    const TRegistryFileLocation at = MapRegistryPath(AFileName, ARegKey, ARegPath);
    return CreateFromFileRegistry<T>(at.FileName, at.FolderType);
}

// Logs that the file-registry file cannot be loaded (e), moves it aside (MoveDamagedFileAside) and
// tells the user (PushMessage) that its values start afresh and where the file was kept.
void SetDamagedFileAside(const std::string& fileName, const std::exception& e);

// CreateFromFileRegistry, but a file that cannot be loaded is set aside, so that T starts empty
// instead of failing the same way at every start.
template <class T>
std::unique_ptr<T> CreateFromFileRegistryOrAfresh(std::string_view AFileName, TFileRegistryFolderType AFolderType)
{
    try {
        return CreateFromFileRegistry<T>(AFileName, AFolderType);
    } catch (const EPersistenceError& e) {
        const std::string path = GetRegistryFileName(AFileName, AFolderType);
        SetDamagedFileAside(path, e);
        // Empty and bound to its file, which is not read again: one that could not be moved aside
        // (its folder another user's) would fail the same way.
        std::unique_ptr<T> fresh = New<T>();
        fresh->SetRegistryFileName(path);
        return fresh;
    }
}

// An anonymous object of cls standing for the class AActualClassName, which reads its file-registry
// file after construction when the file exists.
std::unique_ptr<TSerializableObject> CreateAnonymousFromFileRegistry(
    std::string_view AActualClassName, std::string_view AFileName, TFileRegistryFolderType AFolderType,
    const TClassInfo& cls = TSerializableObject::StaticClass());
std::unique_ptr<TSerializableObject> CreateAnonymousFromFileRegistry(
    std::string_view AActualClassName, std::string_view AFileName, platform::HKEY ARegKey, std::string_view ARegPath,
    const TClassInfo& cls = TSerializableObject::StaticClass());

// Renames a file that cannot be loaded to the first free "<name>_Backup_<n><ext>" beside it, so the
// next start begins afresh instead of failing on it again; failures to rename or delete are only
// logged. Answers the backup's path, or "" when the file could not be moved.
std::string MoveDamagedFileAside(const std::string& fileName);

// A list of persistent objects stored as one file, at most one object per class in practice.
// Every operation holds the lock; GetOrCreate keeps it across the search and the addition.
class TFileRegistry : public TSerializableObject {
    KELVARA_CLASS(TFileRegistry, TSerializableObject)

public:
    std::int32_t GetDefaultVersion() const override { return 1; }

    // Takes ownership. An absent object is an assertion failure.
    TSerializableObject& AddData(std::unique_ptr<TSerializableObject> ARegistryData);
    // The first item of the class or one derived from it; nothing when there is none.
    TSerializableObject* GetData(const TClassInfo& ARegistryDataClass);
    // The first item whose class name, or stored class name, is the name (case-sensitive).
    TSerializableObject* GetData(std::string_view ARegistryDataClassName);
    TSerializableObject& GetOrCreate(const TClassInfo& ARegistryDataClass);
    TSerializableObject& GetOrCreate(std::string_view ARegistryDataClassName);

    template <class T>
    T* GetData()
    {
        return static_cast<T*>(GetData(T::StaticClass()));
    }
    template <class T>
    T& GetOrCreate()
    {
        return static_cast<T&>(GetOrCreate(T::StaticClass()));
    }

    std::unique_ptr<TObjectList> Data;
    std::recursive_mutex cs;

protected:
    TFileRegistry() = default;
};

// Whether the application (qvaCurrent: the running one) keeps its values in files: identifiers 1 to 11.
bool IsFileStoredApp(TQuorvaneApplication application);
// The registry of the pair, created on first use: for a file-stored application from
// company/product/"application.info" of the folder type (a damaged file is moved aside, logged and
// told, and the registry starts empty), else an empty registry with no file.
TFileRegistry& GetAppRegistry(TQuorvaneApplication application, TFileRegistryFolderType folderType);
// Saves the pair's registry (XML, no flags) when the application is file-stored and the registry
// was created; answers whether the application is file-stored. A failed save raises and leaves the
// previous file intact.
bool SaveAppRegistry(TQuorvaneApplication application, TFileRegistryFolderType folderType);

// Unit initialisation (registers TFileRegistry) and finalisation (frees the registries; saves nothing).
void InitializeFileRegistryUnit();
void FinalizeFileRegistryUnit();

}  // namespace kelvara
