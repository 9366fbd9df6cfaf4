#include "CommonUtils/logging/SimpleLogging.h"

#include <cstdio>

#include "CommonUtils/logging/CyclingLogFile.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/text/qvSysUtils.h"
#include "platform/Paths.h"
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
        std::string line(text);
        line += "\r\n";
        // Opened for each line: the units that write here come and go, and keep no logger.
        CyclingLogFile file(SimpleLogFileName(), SimpleLogMaxSize, false);
        std::string failure;
        if (!file.Append(line, failure)) {
            std::fprintf(stderr, "trace file: %s: %s", failure.c_str(), line.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "trace file: %s\n", e.what());
    } catch (...) {
    }
}

}  // namespace kelvara
