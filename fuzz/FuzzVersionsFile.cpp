// The reader of the maker's versions file on arbitrary bytes (the network may send anything): it
// must answer without a crash, a line it finds must be the program's, and a date it accepts must
// be a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/TextCase.h"
#include "shell/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelvara;
    const std::string_view response(reinterpret_cast<const char*>(data), size);
    if (const auto line = FindProgramLine(response, "Kelvara")) {
        const std::size_t comma = line->find(',');
        if (comma == std::string::npos || AnsiLowerCase(line->substr(0, comma)) != "kelvara") std::abort();
        const TReleaseInfo release = ParseReleaseLine(*line);
        if (!std::isfinite(release.date) || (!release.dateValid && release.date != 0) || release.version.empty())
            std::abort();
        IsNewerRelease(release.date, 46357.0);
    }
    double value = 0;
    if (TryReadDayNumber(response, value) && !std::isfinite(value)) std::abort();
    return 0;
}
