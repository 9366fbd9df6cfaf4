/*
 * Starts the chart program with a sender's offset and name as two separate arguments.
 * StartChartProgram finds the file, lets ChartProgramArguments build the switches from the offset
 * and the cleaned name, and shows a dialog when a step fails; an abort ends it silently.
 */
#include "kelvapp-addin/ChartProgram.h"

#include <filesystem>

#include "Common/InstallFolder.h"
#include "Common/Logging.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/ProgramStart.h"

namespace kelvara {

namespace {

constexpr const char* kChartProgram = "kelvapp";
constexpr std::size_t kMaxNameCharacters = 255;

bool IsFile(const std::string& path)
{
    // With an error code the check does not throw: a path that cannot be examined counts as no
    // file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The name as UTF-8 without control characters (C0, DEL and C1), at most 255 characters. A name
// that is no UTF-8 is read as Windows-1252, as every 8-bit text of the mail program.
std::string CleanName(const std::string& name)
{
    const std::string text = platform::IsValidUtf8(name) ? name : platform::AnsiTextToUtf8(name);
    std::string result;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size() && characters < kMaxNameCharacters;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, which relies on the text being valid UTF-8: 0xC3 starts
        // two bytes, 0xE2 three, 0xF0 four. Whole characters are copied, so the cut cannot split
        // one.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // U+0080 to U+009F are encoded as C2 80 to C2 9F; C2 A0, the no-break space, is kept.
        const bool c1 = lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (!(lead < 0x20 || lead == 0x7F || c1)) {
            result.append(text, i, length);
            // Removed characters do not count towards the limit.
            ++characters;
        }
        i += length;
    }
    return result;
}

}  // namespace

std::string FindChartProgram()
{
    const std::string beside = getAppPathRegistry(qvaCurrent) + kChartProgram;
    if (IsFile(beside)) return beside;
    return getAppPathRegistry(qvaKelvara) + kChartProgram;
}

std::vector<std::string> ChartProgramArguments(const std::string& AKelvapp, const std::string& ASenderName)
{
    return {"/TZ=" + AKelvapp, "/NAME=" + CleanName(ASenderName)};
}

void StartChartProgram(const std::string& AKelvapp, const std::string& ASenderName) noexcept
{
    try {
        // Inside the try, so that a failed folder lookup is handled here too.
        const std::string exe = FindChartProgram();
        std::vector<std::string> argv{exe};
        for (std::string& argument : ChartProgramArguments(AKelvapp, ASenderName)) argv.push_back(std::move(argument));
        LogFmt("Starting the chart program \"%s\" with %s %s", {exe, argv[1], QuoteExcerpt(argv[2])});
        if (const int error = platform::StartProgram(argv); error != 0)
            ShowFmt("Error starting Kelvara chart program in \"%s\".\r\nPossible problem description: %s",
                    {exe, SysErrorMessage(error)});
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        TMessageDialogs::current().Show("Kelvara Error running chart program", e.what(), mtError, mbOK);
    }
}

}  // namespace kelvara
