// The named mutex with the meaning the single-instance check needs: a name exists while any copy
// holds it. Each name is a lock file in the user's runtime folder; every holder keeps a shared
// flock on it, so a name held by a program that was killed goes with its process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kelvara::platform {

class FileLock;

class NamedMutex {
public:
    // Holds the name until the object goes. Raises EFileLockError when the lock file cannot be
    // opened or locked.
    explicit NamedMutex(std::string_view name);
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

    // Whether another holder had the name when this one was created.
    bool AlreadyExisted() const { return alreadyExisted_; }

    // The lock file of a name: XDG_RUNTIME_DIR (else the private TEMP folder) + "/kelvara-mutex-"
    // + the name with every byte outside [A-Za-z0-9._-] written as %XX + ".lock".
    static std::string LockFileName(std::string_view name);
    // The lock file standing for the file at path, by its absolute path with links resolved: the
    // LockFileName of "file-" and a digest of that path. Whoever locks a file through it leaves
    // nothing beside the file.
    static std::string LockFileNameFor(const std::string& path);

private:
    std::unique_ptr<FileLock> lock_;
    bool alreadyExisted_ = false;
};

}  // namespace kelvara::platform
