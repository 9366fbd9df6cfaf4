// One hive of the registry store in memory, and its file: UTF-8 text laid out as an exported
// registry file, so a person can read and edit it:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Quorvane\Kelvapp]
//   "First"="Ann"
//   "updateDate"=dword:0000b5a3
//   "Blob"=hex:01,02,ff
//
// Key and value names compare without case; a key keeps the spelling it was created with. Strings
// that cannot stand between quotes (control characters) are written as hex(1): UTF-16LE with a
// terminating zero, as the exported form does; expandable strings always as hex(2).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

namespace kelvara::platform {

// A file that cannot be read as a hive. The message says what is wrong in words; the line is
// kept apart for the log.
class ERegistryFileError : public Exception {
public:
    ERegistryFileError(std::string message, int line) : Exception(std::move(message)), line_(line) {}
    const char* ClassName() const override { return "ERegistryFileError"; }
    int Line() const { return line_; }

private:
    int line_;
};

// The stored value types (the platform's REG_* codes).
enum : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

struct RegistryValue {
    std::string Name;         // "" is the key's default value
    std::uint32_t Type = REG_SZ;
    std::string Data;         // UTF-8 text for REG_SZ and REG_EXPAND_SZ, else the bytes (REG_DWORD: 4, little-endian)

    bool operator==(const RegistryValue&) const = default;
};

class RegistryKey {
public:
    explicit RegistryKey(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    // Ordered by the names without case, which is also the order of the file.
    const std::map<std::string, std::unique_ptr<RegistryKey>>& SubKeys() const { return subKeys_; }
    const std::map<std::string, RegistryValue>& Values() const { return values_; }

    RegistryKey* FindSubKey(std::string_view name) const;
    RegistryKey& AddSubKey(std::string_view name);  // the existing one when present
    bool DeleteSubKey(std::string_view name);       // with everything below it
    const RegistryValue* FindValue(std::string_view name) const;
    void SetValue(RegistryValue value);
    bool DeleteValue(std::string_view name);

    bool operator==(const RegistryKey& other) const;

private:
    std::string name_;
    std::map<std::string, std::unique_ptr<RegistryKey>> subKeys_;
    std::map<std::string, RegistryValue> values_;
};

// Names are folded to upper case for comparison, as the platform's registry compares them.
std::string FoldRegistryName(std::string_view name);
// A key path split at "\", empty parts dropped ("\Software\\X\" is Software, X).
std::vector<std::string> SplitRegistryPath(std::string_view path);

// Whether text is well-formed UTF-8 (the only text a hive file holds).
bool IsWellFormedUtf8(std::string_view text);

// Keys nest at most this deep (the platform's own limit); deeper paths are refused, so walking a
// hive never recurses without bound.
inline constexpr std::size_t MaxRegistryKeyDepth = 512;

class RegistryHive {
public:
    // rootName: "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE", the prefix of every key line.
    explicit RegistryHive(std::string rootName);

    RegistryKey& Root() { return *root_; }
    const RegistryKey& Root() const { return *root_; }
    const std::string& RootName() const { return root_->Name(); }

    // The key at path below the root, or nothing.
    RegistryKey* FindKey(std::string_view path) const;
    // Creates the missing keys of path. Raises ERegistryFileError when it would nest too deep.
    RegistryKey& CreateKey(std::string_view path);
    // Deletes the key at path with its subkeys; false when there is none (the root stays).
    bool DeleteKey(std::string_view path);

    // Reads a hive file's text. Raises ERegistryFileError with the reason in words and its line.
    static RegistryHive Parse(std::string_view text, std::string_view rootName);
    std::string Serialize() const;

    bool operator==(const RegistryHive& other) const { return *root_ == *other.root_; }

private:
    std::unique_ptr<RegistryKey> root_;
};

}  // namespace kelvara::platform
