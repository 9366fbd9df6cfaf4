#include "platform/NamedMutex.h"

#include <cstdio>

#include "platform/Environment.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

namespace kelvara::platform {

namespace {

// The runtime folder only when it is ours alone: another user could otherwise plant the lock file.
std::string RuntimeFolder()
{
    const std::string runtime = GetEnvironmentVariable("XDG_RUNTIME_DIR").value_or(std::string());
    if (!runtime.empty() && IsPrivateFolder(runtime)) return IncludeTrailingPathDelimiter(runtime);
    return GetTempPath();
}

}  // namespace

std::string NamedMutex::LockFileName(std::string_view name)
{
    std::string encoded;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '.' || c == '_' || c == '-') {
            encoded += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            encoded += hex;
        }
    }
    return RuntimeFolder() + "kelvara-mutex-" + encoded + ".lock";
}

NamedMutex::NamedMutex(std::string_view name)
{
    const std::string fileName = LockFileName(name);
    // Creators take the guard around test-and-hold, so two starting copies cannot both see the
    // name free while one of them turns its exclusive test lock into the shared hold.
    FileLock guard(fileName + ".guard");
    guard.Lock(FileLock::Mode::Exclusive);
    lock_ = std::make_unique<FileLock>(fileName);
    alreadyExisted_ = !lock_->TryLock(FileLock::Mode::Exclusive);
    // Never waits: a foreign exclusive holder leaves this copy without a hold rather than stalled.
    lock_->TryLock(FileLock::Mode::Shared);
}

NamedMutex::~NamedMutex() = default;

}  // namespace kelvara::platform
