// The command line on arbitrary arguments: the input holds the arguments separated by NUL bytes;
// after a line "--" the rest is what every "/Z=" response file holds. Every parameter must be
// classified without a crash, and a document name must stay within 255 characters and not be empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/CommandLineParams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view response;
    if (const std::size_t split = input.find("\n--\n"); split != std::string_view::npos) {
        response = input.substr(split + 4);
        input = input.substr(0, split);
    }
    std::vector<std::string> args;
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find('\0', start);
        args.emplace_back(input.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    using namespace kelvara;
    PreScanCommandLine(args);
    HasCommandLineSwitch(args, "debug");
    const std::string startFolder = "/start";
    const auto reader = [&](const std::string&) { return std::string(response); };
    for (const std::string& param : ExpandCommandLine(args, startFolder, reader)) {
        const TCommandLineParam p = ClassifyCommandLineParam(param, startFolder);
        // 255 characters of at most 4 bytes each, behind the start folder and its delimiter; never
        // no name at all (that would open the default document as a named one).
        if (p.fileName.size() > startFolder.size() + 1 + 255 * 4 ||
            (p.action == TCommandLineAction::OpenFile && p.fileName.empty()))
            std::abort();
    }
    return 0;
}
