#include "Redemption/TemporaryAttachments.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Common/Logging.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/TempFolder.h"

namespace kelvara {

namespace fs = std::filesystem;

std::string TemporaryAttachmentsFolder() { return platform::GetTempPath() + "MailAttachments/"; }

std::string KeepTemporaryAttachment(const std::string& fileName)
{
    const std::string parent = TemporaryAttachmentsFolder();
    if (!platform::ForceDirectories(parent)) throw EInOutError("Cannot create the folder " + parent);
    const std::string target = platform::CreateUniqueTempFolder(parent, "mail-") + ExtractFileName(fileName);
    if (std::rename(fileName.c_str(), target.c_str()) == 0) return target;
    if (errno != EXDEV) throw platform::EOSError(SysErrorMessage(errno) + " (" + fileName + ")");
    // TEMP lies on another file system: copy, then drop the original as a move would.
    platform::CopyFileKeepingTime(fileName, target, false);
    std::remove(fileName.c_str());
    return target;
}

void RemoveOldTemporaryAttachments(std::chrono::hours maxAge)
{
    try {
        const fs::path folder = TemporaryAttachmentsFolder();
        std::error_code error;
        if (!fs::is_directory(fs::symlink_status(folder, error))) return;
        const auto limit = fs::file_time_type::clock::now() - maxAge;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            // A subfolder's time is when its file was moved in.
            const auto time = fs::last_write_time(entry.path(), error);
            if (error || time > limit) continue;
            fs::remove_all(entry.path(), error);  // removes links, never what they point to
            if (error)
                Log("Cannot remove the old mail attachment " + entry.path().string() + ": " + error.message(),
                    lvWarning);
        }
    } catch (const std::exception& e) {
        LogError(lvWarning, "Cannot clean up the old mail attachments", &e);
    }
}

}  // namespace kelvara
