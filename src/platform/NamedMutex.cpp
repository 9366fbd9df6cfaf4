#include "platform/NamedMutex.h"

#include <cstdio>
#include <filesystem>

#include "platform/Environment.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <QCryptographicHash>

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

std::string NamedMutex::LockFileNameFor(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::filesystem::path file = std::filesystem::weakly_canonical(absolute, ec);
    if (ec) file = absolute.lexically_normal();
    const std::string text = file.string();
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Sha256);
    return LockFileName("file-" + digest.toHex().left(32).toStdString());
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
