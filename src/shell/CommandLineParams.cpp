#include "shell/CommandLineParams.h"

#include <filesystem>

#include "CommonUtils/CommonUtils.h"
#include "platform/FileStream.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "shell/StringLoader.h"

namespace kelvara {

namespace {

constexpr std::size_t kMaxFileNameChars = 255;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// An absolute path that is no switch: a folder and a name ("/home/ann/team.kvr"; no switch holds a
// second "/" before its own value), or anything that exists.
bool IsDocumentPath(std::string_view param)
{
    if (!param.starts_with('/'))
        return false;
    if (param.find('/', 1) != std::string_view::npos)
        return true;
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(param), ec);
}

}  // namespace

std::string ResolveAgainst(std::string_view startFolder, std::string_view path)
{
    if (path.empty() || path.front() == PathDelim || startFolder.empty())
        return std::string(path);
    return IncludeTrailingPathDelimiter(startFolder) + std::string(path);
}

TCommandLinePreScan PreScanCommandLine(const std::vector<std::string>& args)
{
    TCommandLinePreScan result;
    for (const std::string& arg : args) {
        if (AnsiStartsText("/MINIMIZED", arg))
            result.minimized = true;
        if (AnsiSameText(arg, "/UNINSTALL"))
            result.uninstall = true;
    }
    return result;
}

bool HasCommandLineSwitch(const std::vector<std::string>& args, std::string_view name)
{
    for (const std::string& arg : args)
        if (!arg.empty() && (arg.front() == '-' || arg.front() == '/') && AnsiSameText(arg.substr(1), name))
            return true;
    return false;
}

TResponseFileReader DefaultResponseFileReader()
{
    return [](const std::string& fileName) { return platform::ReadRegularFile(fileName); };
}

std::vector<std::string> ExpandCommandLine(const std::vector<std::string>& args, std::string_view startFolder,
                                           const TResponseFileReader& readFile)
{
    std::vector<std::string> params;
    for (const std::string& arg : args) {
        if (!AnsiStartsText("/Z=", arg)) {
            params.push_back(arg);
            continue;
        }
        const std::string bytes = readFile(ResolveAgainst(startFolder, std::string_view(arg).substr(3)));
        std::string_view text = bytes;
        if (text.starts_with(kUtf8Bom))
            text.remove_prefix(kUtf8Bom.size());
        // The lines as they stand: a path's bytes are its name on this system, whatever encoding.
        for (std::string& line : SplitLines(text))
            if (!line.empty())
                params.push_back(std::move(line));
    }
    return params;
}

TCommandLineParam ClassifyCommandLineParam(std::string_view param, std::string_view startFolder)
{
    TCommandLineParam result;
    if (AnsiStartsText("/F=", param)) {
        const std::string_view name = LeftChars(param.substr(3), kMaxFileNameChars);
        if (name.empty()) {
            // No document: opening "" would load the default document as if it were a named one.
            result.action = TCommandLineAction::Invalid;
            result.message = LoadStrFmt(2020, "Invalid command line parameter %s", {param});
        } else {
            result.action = TCommandLineAction::OpenFile;
            result.fileName = ResolveAgainst(startFolder, name);
        }
    } else if (AnsiStartsText("/UNINSTALL", param)) {
        result.action = TCommandLineAction::Uninstall;
    } else if (AnsiStartsText("/MAXIMIZED", param)) {
        result.action = TCommandLineAction::Maximize;
    } else if (AnsiStartsText("/MINIMIZED", param) || AnsiStartsText("/HIDDEN", param) ||
               AnsiStartsText("/DEBUG", param) || AnsiStartsText("/LOGLEVEL=", param)) {
        result.action = TCommandLineAction::Accepted;
    } else if (IsDocumentPath(param)) {
        result.action = TCommandLineAction::OpenFile;
        result.fileName = std::string(param);
    } else if (param.starts_with('/')) {
        result.action = TCommandLineAction::Invalid;
        result.message = LoadStrFmt(2020, "Invalid command line parameter %s", {param});
    } else if (!param.empty() && !param.starts_with('-')) {
        // A document's name as a shell passes it: relative to the folder the program started in.
        // What begins with "-" is a switch ("-debug", "-svc"), read where it is used.
        result.action = TCommandLineAction::OpenFile;
        result.fileName = ResolveAgainst(startFolder, param);
    }
    return result;
}

}  // namespace kelvara
