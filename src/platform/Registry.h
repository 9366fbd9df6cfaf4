// The registry store: the platform's registry as files of our own, one per hive (RegistryHive.h).
// The per-user hive lies in the config folder and may be changed; the machine-wide hive is read
// only, as it is for a user without administrator rights. Every change re-reads the file, applies
// itself and writes a temporary file that is renamed over the old one, all under a lock file, so
// changes of two processes never lose each other. A damaged file reads as empty and is never
// rewritten: changes to it fail with an error that names the file and what is wrong.
//
// TRegistry works like the platform's registry class: a root key, an open key (the root when none
// is open), paths relative to the open key unless they begin with "\", key and value names
// compared without case, and typed reads that fail on a value of another type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

namespace kelvara::platform {

enum HKEY : std::uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000,
    HKEY_CURRENT_USER = 0x80000001,
    HKEY_LOCAL_MACHINE = 0x80000002,
    HKEY_USERS = 0x80000003,
    HKEY_PERFORMANCE_DATA = 0x80000004,
    HKEY_CURRENT_CONFIG = 0x80000005,
    HKEY_DYN_DATA = 0x80000006,
};

// "HKEY_CURRENT_USER" ...; empty for a value that is none of the seven predefined roots.
std::string RootKeyName(HKEY key);

inline constexpr unsigned KEY_QUERY_VALUE = 0x0001;
inline constexpr unsigned KEY_SET_VALUE = 0x0002;
inline constexpr unsigned KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr unsigned KEY_READ = 0x20019;
inline constexpr unsigned KEY_WRITE = 0x20006;
inline constexpr unsigned KEY_ALL_ACCESS = 0xF003F;

KELVARA_EXCEPTION(ERegistryException, Exception);

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
    int NumSubKeys = 0;
    int MaxSubKeyLen = 0;
    int NumValues = 0;
    int MaxValueLen = 0;
    int MaxDataLen = 0;
};

// The hive file of a root key: <folder>/HKEY_CURRENT_USER.reg and HKEY_LOCAL_MACHINE.reg, where the
// folder is the one set below, else XDG_CONFIG_HOME/kelvara/registry for the user's hive and
// /etc/kelvara/registry for the machine's. Empty for the other roots, which the store lacks.
std::string RegistryHiveFileName(HKEY root);
// Puts both hives into folder (tests); an empty folder returns to the defaults.
void SetRegistryFolder(const std::string& folder);

class TRegistry {
public:
    explicit TRegistry(unsigned access = KEY_ALL_ACCESS);
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return rootKey_; }
    void SetRootKey(HKEY key);  // closes the open key
    unsigned Access() const { return access_; }
    void SetAccess(unsigned access) { access_ = access; }
    // The open key's path below the root, without a leading "\"; empty at the root.
    const std::string& CurrentPath() const { return currentPath_; }

    // Opens key (relative to the open key, or to the root with a leading "\"), creating it and its
    // parents when canCreate. False when it does not exist, or when writing is asked of a hive
    // that is read only.
    bool OpenKey(std::string_view key, bool canCreate);
    bool OpenKeyReadOnly(std::string_view key);
    void CloseKey();
    bool KeyExists(std::string_view key) const;
    bool CreateKey(std::string_view key);
    bool DeleteKey(std::string_view key);  // with its subkeys
    // Why the last OpenKey, CreateKey, DeleteKey or DeleteValue that answered false did so, in
    // words ("The registry hive HKEY_LOCAL_MACHINE is read only." ...); empty after one that
    // succeeded, and when a key or value to open or delete was not there.
    const std::string& LastErrorMsg() const { return lastError_; }

    bool ValueExists(std::string_view name) const;
    TRegDataType GetDataType(std::string_view name) const;
    // Missing gives "". Raises ERegistryException "Invalid data type for 'name'" for a value that
    // is not text.
    std::string ReadString(std::string_view name) const;
    // Raise ERegistryException: "Failed to get data for 'name'" when missing, "Invalid data type
    // for 'name'" for a value that is not a 32-bit number.
    std::int32_t ReadInteger(std::string_view name) const;
    bool ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }
    std::string ReadBinaryData(std::string_view name) const;

    // Raise ERegistryException "Failed to set data for 'name'" (with the reason when the file is
    // damaged or cannot be written) when the value cannot be stored.
    void WriteString(std::string_view name, std::string_view value);
    void WriteExpandString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, std::int32_t value);
    void WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
    void WriteBinaryData(std::string_view name, std::string_view bytes);
    bool DeleteValue(std::string_view name);

    bool GetKeyInfo(TRegKeyInfo& info) const;
    bool HasSubKeys() const;
    std::vector<std::string> GetKeyNames() const;
    std::vector<std::string> GetValueNames() const;

private:
    std::string Resolve(std::string_view key) const;
    bool Writable() const;
    void WriteValue(std::string_view name, std::uint32_t type, std::string data);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    unsigned access_;
    std::string currentPath_;
    bool open_ = false;
    bool readOnly_ = false;
    std::string lastError_;
};

}  // namespace kelvara::platform
