#include "shell/Tips.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/text/QVMemIniFile.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "shell/StringLoader.h"

namespace kelvara {

namespace {
constexpr const char* TipsFileName = "TIPS.TXT";
}

TTips::TTips(const std::string& programFolder)
{
    const auto fileName = FindFileIgnoringCase(programFolder, TipsFileName);
    if (!fileName) {
        lines_.push_back(LoadStr(4360, "\tCouldn't find Tip Of The Day file " + programFolder + TipsFileName));
        return;
    }
    try {
        const platform::TEncoding* encoding = nullptr;
        bool lossy = false;
        for (std::string& line : ReadTextFileLines(*fileName, encoding, lossy))
            if (!Trim(line).empty()) lines_.push_back(std::move(line));
    } catch (const std::exception& e) {
        // The folder is an argument, never part of the format: a folder name may hold a "%".
        lines_.assign({LoadStrFmt(-1, "\tCouldn't load Tip Of The Day file %s%s: %s",
                                  {programFolder, TipsFileName, e.what()})});
    }
}

std::string TTips::ShowTip(int& currentTip) const
{
    // 64 bits: the absolute value of the lowest int does not fit an int.
    const auto count = static_cast<std::int64_t>(lines_.size());
    const std::int64_t index = std::llabs(static_cast<std::int64_t>(currentTip)) % count;
    currentTip = static_cast<int>(index + 1);
    const std::string& line = lines_[static_cast<std::size_t>(index)];
    // The first character, not the first byte: a tip need not begin with its tab.
    return line.substr(LeftChars(line, 1).size());
}

std::string TTips::GetTip(bool next, int& currentTip) const
{
    if (!next) {
        const std::int64_t previous = static_cast<std::int64_t>(currentTip) - 2;
        currentTip = previous < 0 ? static_cast<int>(lines_.size() - 1) : static_cast<int>(previous);
    }
    return ShowTip(currentTip);
}

}  // namespace kelvara
