/*
 * Keeps a small INI file beside the library that decides whether registration is per user or
 * machine-wide. The file's name is derived from the library's path, the file is created when
 * nothing of that name exists, and it is read afresh when a registration asks. The functions share
 * no state but the file itself, so an edit made between two calls counts at the next read. The
 * writer and the reader are noexcept: they log failures and answer them as values.
 */
#include "kelvapp-addin/library/RegistrationSwitch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Common/Logging.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/text/QVMemIniFile.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

std::string SystemError(int error)
{
    return std::strerror(error);
}

// Writes content into a new file beside fileName and links it to fileName, which fails when any
// entry of that name exists: never a half-written switch file, never one written over.
void CreateWhole(const std::string& fileName, std::string_view content)
{
    // The temporary file lies in the same folder because a hard link cannot cross file systems.
    std::string temporary = ExtractFilePath(fileName) + ".kvr-switch-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) throw std::runtime_error("cannot create a file in the folder: " + SystemError(errno));
    const auto fail = [&](const std::string& what) {
        // Kept first, since close and unlink may overwrite errno before the message is built.
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        throw std::runtime_error(what + ": " + SystemError(error));
    };
    // mkstemp creates the file with mode 0600, readable by its owner alone.
    if (fchmod(fd, 0644) != 0) fail("cannot set its permissions");
    if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) fail("cannot write it");
    if (fsync(fd) != 0) fail("cannot write it");
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw std::runtime_error("cannot write it: " + SystemError(error));
    }
    const int linked = link(temporary.c_str(), fileName.c_str());
    const int error = errno;
    unlink(temporary.c_str());
    // Another load of the library may have written it meanwhile: that one stands.
    if (linked != 0 && error != EEXIST) throw std::runtime_error("cannot name it: " + SystemError(error));
}

}  // namespace

std::string RegistrationSwitchFileName(std::string_view libraryPath)
{
    return ChangeFileExt(libraryPath, ".ini");
}

std::string WriteRegistrationSwitchIfMissing(const std::string& fileName) noexcept
{
    try {
        struct stat status{};
        // lstat does not follow links, so even a dangling link counts as existing and is left
        // alone.
        if (lstat(fileName.c_str(), &status) == 0) return {};
        CreateWhole(fileName, RegistrationSwitchContent);
        return {};
    } catch (const std::exception& e) {
        try {
            LogError(lvError, "The registration switch \"" + fileName + "\" cannot be written; registration stays machine-wide", e);
            return e.what();
        } catch (...) {
            return {};
        }
    }
}

bool RegistersPerUser(const std::string& fileName, std::string* why) noexcept
{
    try {
        struct stat status{};
        // stat follows links, so a dangling link counts as a missing file here.
        if (stat(fileName.c_str(), &status) != 0) {
            if (why) *why = "the registration switch \"" + fileName + "\" does not exist";
            return false;
        }
        const TQVMemIniFile file(fileName);
        if (AnsiSameText(Trim(file.ReadString("Config", "Privileges", "")), "USER")) return true;
        if (why) *why = "the registration switch \"" + fileName + "\" does not say \"Privileges=User\" in its section \"Config\"";
        return false;
    } catch (const std::exception& e) {
        // Building the text or logging may throw, and an exception leaving a noexcept function
        // would end the process.
        try {
            LogError(lvError, "The registration switch \"" + fileName + "\" cannot be read; registration is machine-wide", e);
            if (why) *why = "the registration switch \"" + fileName + "\" cannot be read: " + e.what();
        } catch (...) {
        }
        return false;
    }
}

}  // namespace kelvara
