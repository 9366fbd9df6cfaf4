#include "CommonUtils/SimpleLogging.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "CommonUtils/DataFileLocator.h"
#include "CommonUtils/qvSysUtils.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/TempFolder.h"

namespace kelvara {

std::string LogTempFolder()
{
    // Unset, "TEMP + Quorvane.log" would name a file at the root; the private folder stands in.
    const std::string temp = GetEnvVar("TEMP");
    return IncludeTrailingPathDelimiter(temp.empty() ? platform::PrivateTempFolder() : temp);
}

std::string SimpleLogFileName()
{
    return LogTempFolder() + "Quorvane.log";
}

void WriteSimpleLog(std::string_view text) noexcept
{
    try {
        const std::string path = SimpleLogFileName();
        std::string line(text);
        line += "\r\n";
        // Only an existing file that cannot be opened is worth waiting for; failing to create one is final.
        for (int attempt = 1; attempt <= 5; ++attempt) {
            try {
                platform::AppendFile(path, line);
                return;
            } catch (const EInOutError&) {
                std::error_code ec;
                if (attempt == 5 || !std::filesystem::exists(path, ec)) {
                    throw;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "trace file: %s\n", e.what());
    } catch (...) {
    }
}

}  // namespace kelvara
