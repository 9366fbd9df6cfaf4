/*
 * Gives typed access to keys and values whose only lasting state is the hive file. A TRegistry
 * keeps a root, a path and a few flags, not a loaded tree, so each query parses the file anew and
 * looks the path up again. Changes go through ModifyHive, which takes the lock, loads, runs the
 * caller's function on the tree and saves when that function reports a change. An open key is
 * therefore just a remembered path: another process can delete it between two calls, and the
 * methods handle a path that no longer resolves.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <cerrno>

#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/Format.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/RegistryHive.h"

namespace kelvara::platform {

namespace {

// Returned by reference, so SetRegistryFolder changes the very string that RegistryHiveFileName
// reads. Nothing synchronises the access: the folder must not be changed while another thread uses
// the store.
std::string& FolderOverride()
{
    static std::string folder;
    return folder;
}

bool IsUserHive(HKEY root)
{
    return root == HKEY_CURRENT_USER;
}

// A hive as read now: a missing file is an empty hive; a damaged one is empty too, with the reason.
struct LoadedHive {
    RegistryHive hive;
    std::string damage;
};

// Takes no lock itself. Queries call it unlocked and rely on the file being replaced whole by a
// rename; ModifyHive calls it with the lock held.
LoadedHive LoadHive(HKEY root)
{
    LoadedHive result{RegistryHive(RootKeyName(root)), {}};
    const std::string file = RegistryHiveFileName(root);
    if (file.empty()) return result;
    std::string text;
    try {
        text = ReadRegularFile(file);
    } catch (const EFOpenError& e) {
        // Just a missing file counts as an empty hive. Another open error, such as EACCES, must be
        // kept as damage, or ModifyHive would take the unread file for an empty one and replace
        // its contents.
        if (e.ErrorCode() != ENOENT) result.damage = e.Message();
        return result;
    }
    try {
        // When Parse throws, the assignment does not happen and result.hive remains the empty hive
        // built above.
        result.hive = RegistryHive::Parse(text, RootKeyName(root));
    } catch (const ERegistryFileError& e) {
        result.damage = e.Message();
    }
    return result;
}

std::string ReadOnlyHiveMessage(HKEY root)
{
    return Format("The registry hive %s is read only.", {RootKeyName(root)});
}

// WriteValue recognises its own errors by the opening words of this message, so the two texts must
// be changed together.
[[noreturn]] void RaiseSetFailed(std::string_view name, std::string_view reason)
{
    throw ERegistryException(Format("Failed to set data for '%s': %s", {name, reason}));
}

// Applies change to the hive as it is on disk now and writes the result, under the hive's lock.
// change answers whether it changed anything. Raises ERegistryException with the reason.
template <class Change>
void ModifyHive(HKEY root, Change change)
{
    const std::string file = RegistryHiveFileName(root);
    if (!IsUserHive(root) || file.empty())
        throw ERegistryException(ReadOnlyHiveMessage(root));
    try {
        // The folder has to exist before the lock, since the lock file is created inside it.
        if (!ForceDirectories(ExtractFileDir(file)))
            throw ERegistryException(Format("Cannot create the folder of the registry file \"%s\".", {file}));
        // The lock is a separate file because saving renames a new file over the hive: a lock on
        // the hive itself would stay with the replaced file and not hold back a process that opens
        // the new one.
        FileLock lock(file + ".lock");
        lock.Lock(FileLock::Mode::Exclusive);
        // Loaded only once the lock is held; a tree read earlier could lack another process's
        // change, and saving it would undo that change.
        LoadedHive loaded = LoadHive(root);
        if (!loaded.damage.empty())
            throw ERegistryException(Format("The registry file \"%s\" is damaged and is left unchanged: %s",
                                            {file, loaded.damage}));
        // When change answers false, as for a key to delete that is not there, the file is not
        // written at all.
        if (change(loaded.hive)) SaveFileAtomically(file, loaded.hive.Serialize());
    } catch (const ERegistryException&) {
        // Errors already in the store's type pass unchanged; the handler below turns lock, folder
        // and save errors into that type, so callers need to catch just one.
        throw;
    } catch (const Exception& e) {
        throw ERegistryException(e.Message());
    }
}

// The file holds one entry per line and its quoting escapes only backslash and quote, so a line
// break or NUL in a name could not be read back. The explicit length 3 keeps the NUL in the
// searched set.
bool IsStorableName(std::string_view name)
{
    return IsWellFormedUtf8(name) && name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The parser refuses deeper paths, so storing one would make the whole hive unreadable at the next
// load.
bool IsStorableKeyPath(std::string_view path)
{
    return IsStorableName(path) && SplitRegistryPath(path).size() <= MaxRegistryKeyDepth;
}

// Yields no leading separator: the parts "Software" and "App" become "Software\App", and no parts
// give the empty path, which means the root.
std::string JoinPath(const std::vector<std::string>& parts)
{
    std::string path;
    for (const std::string& part : parts) path += (path.empty() ? "" : "\\") + part;
    return path;
}

}  // namespace

std::string RootKeyName(HKEY key)
{
    static const char* const names[] = {"HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
                                        "HKEY_USERS",            "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                        "HKEY_DYN_DATA"};
    // The subtraction is unsigned, so one comparison rejects values on both sides of the range.
    // HKEY_CURRENT_USER gives 0x80000001 - 0x80000000 = 1, the second name; 0 wraps to 0x80000000
    // and fails the test.
    const std::uint32_t index = static_cast<std::uint32_t>(key) - HKEY_CLASSES_ROOT;
    return index < std::size(names) ? names[index] : std::string();
}

std::string RegistryHiveFileName(HKEY root)
{
    if (root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE) return {};
    std::string folder = FolderOverride();
    if (folder.empty()) {
        if (root == HKEY_LOCAL_MACHINE) {
            folder = "/etc/kelvara/registry";
        } else {
            const std::string config = XdgConfigHome();
            // Without a config folder there is no file name: queries then see an empty hive and
            // ModifyHive refuses changes.
            if (config.empty()) return {};
            folder = config + "/kelvara/registry";
        }
    }
    return IncludeTrailingPathDelimiter(folder) + RootKeyName(root) + ".reg";
}

void SetRegistryFolder(const std::string& folder)
{
    FolderOverride() = folder;
}

// ---- TRegistry

TRegistry::TRegistry(unsigned access) : access_(access) {}

void TRegistry::SetRootKey(HKEY key)
{
    // The open path belongs to the old root and must not be applied to the new one.
    CloseKey();
    rootKey_ = key;
}

// With "Software\App" open, "Sub" resolves to "Software\App\Sub", "\Sub" to "Sub", and an empty
// key to the open key itself. Doubled and trailing separators vanish because the path is split and
// joined again.
std::string TRegistry::Resolve(std::string_view key) const
{
    std::vector<std::string> parts;
    if ((key.empty() || key.front() != '\\') && open_) parts = SplitRegistryPath(currentPath_);
    for (std::string& part : SplitRegistryPath(key)) parts.push_back(std::move(part));
    return JoinPath(parts);
}

// With no key open readOnly_ is false, so values can be written at the user hive's root. access_
// is not consulted here: OpenKey turns it into readOnly_, so SetAccess takes effect with the next
// OpenKey.
bool TRegistry::Writable() const
{
    return !readOnly_ && IsUserHive(rootKey_);
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate)
{
    lastError_.clear();
    // Either right is enough: KEY_WRITE (0x20006) contains both bits, while KEY_READ (0x20019)
    // contains neither.
    const bool wantsWrite = (access_ & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
    if ((wantsWrite || canCreate) && !IsUserHive(rootKey_)) {
        lastError_ = ReadOnlyHiveMessage(rootKey_);
        return false;
    }
    const std::string path = Resolve(key);
    // path is already complete, so it needs the leading "\"; otherwise Resolve would put the open
    // key in front again, turning "A\B" into "A\A\B". When CreateKey fails, its reason stays in
    // lastError_; a key that is merely missing leaves it empty.
    if (!KeyExists("\\" + path) && !(canCreate && CreateKey("\\" + path))) return false;
    // State changes only from here on, so a failed open leaves the previous key open.
    currentPath_ = path;
    open_ = true;
    readOnly_ = !wantsWrite;
    return true;
}

// Ignores access_, so a key of the machine-wide hive can be opened even with the default full
// access, which OpenKey would refuse.
bool TRegistry::OpenKeyReadOnly(std::string_view key)
{
    const std::string path = Resolve(key);
    if (!KeyExists("\\" + path)) return false;
    currentPath_ = path;
    open_ = true;
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey()
{
    currentPath_.clear();
    open_ = false;
    readOnly_ = false;
}

// The empty path finds the hive's root, so the root exists even without a file.
bool TRegistry::KeyExists(std::string_view key) const
{
    return LoadHive(rootKey_).hive.FindKey(Resolve(key)) != nullptr;
}

bool TRegistry::CreateKey(std::string_view key)
{
    lastError_.clear();
    const std::string path = Resolve(key);
    if (!IsStorableKeyPath(path)) {
        lastError_ = "The key's name is not one line of UTF-8 text, or it nests too deeply.";
        return false;
    }
    try {
        ModifyHive(rootKey_, [&](RegistryHive& hive) {
            // An existing key counts as success for the caller but not as a change, so the file is
            // left alone.
            if (hive.FindKey(path)) return false;
            hive.CreateKey(path);
            return true;
        });
        return true;
    } catch (const ERegistryException& e) {
        lastError_ = e.Message();
        return false;
    }
}

bool TRegistry::DeleteKey(std::string_view key)
{
    lastError_.clear();
    const std::string path = Resolve(key);
    bool deleted = false;
    try {
        // The assignment serves both sides: ModifyHive learns whether to save, and the caller
        // whether the key was there.
        ModifyHive(rootKey_, [&](RegistryHive& hive) { return deleted = hive.DeleteKey(path); });
    } catch (const ERegistryException& e) {
        lastError_ = e.Message();
        return false;
    }
    return deleted;
}

namespace {

// The result points into hive, so a caller that goes on to use the value must keep the loaded hive
// in a variable; ValueExists may use a temporary because it only compares with null.
const RegistryValue* FindValue(const RegistryHive& hive, const std::string& path, std::string_view name)
{
    const RegistryKey* key = hive.FindKey(path);
    return key ? key->FindValue(name) : nullptr;
}

}  // namespace

bool TRegistry::ValueExists(std::string_view name) const
{
    return FindValue(LoadHive(rootKey_).hive, currentPath_, name) != nullptr;
}

TRegDataType TRegistry::GetDataType(std::string_view name) const
{
    const LoadedHive loaded = LoadHive(rootKey_);
    const RegistryValue* value = FindValue(loaded.hive, currentPath_, name);
    if (!value) return rdUnknown;
    switch (value->Type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    // A file can give a REG_DWORD in hex form with any number of bytes; ReadInteger would refuse
    // other lengths than 4, so they are not reported as integers.
    case REG_DWORD: return value->Data.size() == 4 ? rdInteger : rdUnknown;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
    }
}

// Expandable text is returned as stored, with its variable references unreplaced.
std::string TRegistry::ReadString(std::string_view name) const
{
    const LoadedHive loaded = LoadHive(rootKey_);
    const RegistryValue* value = FindValue(loaded.hive, currentPath_, name);
    if (!value) return {};
    if (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ)
        throw ERegistryException(Format("Invalid data type for '%s'", {name}));
    return value->Data;
}

std::int32_t TRegistry::ReadInteger(std::string_view name) const
{
    const LoadedHive loaded = LoadHive(rootKey_);
    const RegistryValue* value = FindValue(loaded.hive, currentPath_, name);
    if (!value) throw ERegistryException(Format("Failed to get data for '%s'", {name}));
    if (value->Type != REG_DWORD || value->Data.size() != 4)
        throw ERegistryException(Format("Invalid data type for '%s'", {name}));
    std::uint32_t n = 0;
    // The lowest byte is stored first, so the loop starts at the last: 2C 01 00 00 gives 0x12C,
    // 300. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the
    // others.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(value->Data[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(n);
}

std::string TRegistry::ReadBinaryData(std::string_view name) const
{
    const LoadedHive loaded = LoadHive(rootKey_);
    const RegistryValue* value = FindValue(loaded.hive, currentPath_, name);
    if (!value) throw ERegistryException(Format("Failed to get data for '%s'", {name}));
    if (value->Type != REG_BINARY) throw ERegistryException(Format("Invalid data type for '%s'", {name}));
    return value->Data;
}

void TRegistry::WriteValue(std::string_view name, std::uint32_t type, std::string data)
{
    if (!Writable()) RaiseSetFailed(name, "the key is open for reading only");
    if (!IsStorableName(name)) RaiseSetFailed(name, "the name is not one line of UTF-8 text");
    // Line breaks are allowed in the data, unlike in the name, because the hive writes such text
    // in hex form.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && !IsWellFormedUtf8(data))
        RaiseSetFailed(name, "the text is not UTF-8");
    try {
        ModifyHive(rootKey_, [&](RegistryHive& hive) {
            // Looked up again in the freshly loaded tree, since the key may have been deleted
            // since it was opened. It is not recreated.
            RegistryKey* key = hive.FindKey(currentPath_);
            if (!key) RaiseSetFailed(name, "the key no longer exists");
            key->SetValue(RegistryValue{std::string(name), type, std::move(data)});
            return true;
        });
    } catch (const ERegistryException& e) {
        // Errors raised inside the function above already carry this wording; wrapping them again
        // would repeat the prefix. Errors from ModifyHive itself get it here.
        if (e.Message().rfind("Failed to set data", 0) == 0) throw;
        RaiseSetFailed(name, e.Message());
    }
}

void TRegistry::WriteString(std::string_view name, std::string_view value)
{
    WriteValue(name, REG_SZ, std::string(value));
}

void TRegistry::WriteExpandString(std::string_view name, std::string_view value)
{
    WriteValue(name, REG_EXPAND_SZ, std::string(value));
}

void TRegistry::WriteInteger(std::string_view name, std::int32_t value)
{
    std::string data;
    const auto n = static_cast<std::uint32_t>(value);
    // Lowest byte first, as ReadInteger expects: 300 becomes 2C 01 00 00, and -1 becomes four FF
    // bytes.
    for (int i = 0; i < 4; ++i) data += static_cast<char>((n >> (8 * i)) & 0xFF);
    WriteValue(name, REG_DWORD, std::move(data));
}

void TRegistry::WriteBinaryData(std::string_view name, std::string_view bytes)
{
    WriteValue(name, REG_BINARY, std::string(bytes));
}

bool TRegistry::DeleteValue(std::string_view name)
{
    lastError_.clear();
    if (!Writable()) {
        lastError_ = IsUserHive(rootKey_) ? "The key is open for reading only." : ReadOnlyHiveMessage(rootKey_);
        return false;
    }
    bool deleted = false;
    try {
        ModifyHive(rootKey_, [&](RegistryHive& hive) {
            RegistryKey* key = hive.FindKey(currentPath_);
            // If the key itself has gone, this counts as a value that was not there: false, with
            // no error text and no save.
            return deleted = key && key->DeleteValue(name);
        });
    } catch (const ERegistryException& e) {
        lastError_ = e.Message();
        return false;
    }
    return deleted;
}

// info is reset first, so after a false answer it holds zeros. The lengths count bytes of the
// UTF-8 text, not characters.
bool TRegistry::GetKeyInfo(TRegKeyInfo& info) const
{
    info = {};
    const LoadedHive loaded = LoadHive(rootKey_);
    const RegistryKey* key = loaded.hive.FindKey(currentPath_);
    if (!key) return false;
    info.NumSubKeys = static_cast<int>(key->SubKeys().size());
    info.NumValues = static_cast<int>(key->Values().size());
    for (const auto& [folded, sub] : key->SubKeys())
        info.MaxSubKeyLen = std::max(info.MaxSubKeyLen, static_cast<int>(sub->Name().size()));
    for (const auto& [folded, value] : key->Values()) {
        info.MaxValueLen = std::max(info.MaxValueLen, static_cast<int>(value.Name.size()));
        info.MaxDataLen = std::max(info.MaxDataLen, static_cast<int>(value.Data.size()));
    }
    return true;
}

bool TRegistry::HasSubKeys() const
{
    TRegKeyInfo info;
    return GetKeyInfo(info) && info.NumSubKeys > 0;
}

// Gives the names as they were spelled when stored, not their folded forms. A vanished key gives
// an empty list, just like a key without subkeys.
std::vector<std::string> TRegistry::GetKeyNames() const
{
    std::vector<std::string> names;
    const LoadedHive loaded = LoadHive(rootKey_);
    if (const RegistryKey* key = loaded.hive.FindKey(currentPath_))
        for (const auto& [folded, sub] : key->SubKeys()) names.push_back(sub->Name());
    return names;
}

// The key's default value, if set, appears as an empty string.
std::vector<std::string> TRegistry::GetValueNames() const
{
    std::vector<std::string> names;
    const LoadedHive loaded = LoadHive(rootKey_);
    if (const RegistryKey* key = loaded.hive.FindKey(currentPath_))
        for (const auto& [folded, value] : key->Values()) names.push_back(value.Name);
    return names;
}

}  // namespace kelvara::platform
