#include "platform/Paths.h"

#include <filesystem>

#include "platform/TextCase.h"

namespace kelvara {

namespace fs = std::filesystem;

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string result(path);
    if (result.empty() || result.back() != PathDelim) {
        result += PathDelim;
    }
    return result;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path)
{
    std::string result(path);
    if (!result.empty() && result.back() == PathDelim) {
        result.pop_back();
    }
    return result;
}

std::string ExtractFilePath(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind(PathDelim);
    return slash == std::string_view::npos ? std::string() : std::string(fileName.substr(0, slash + 1));
}

std::string ExtractFileDir(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind(PathDelim);
    if (slash == std::string_view::npos) {
        return {};
    }
    // The root keeps its delimiter: the folder of "/x" is "/".
    return std::string(fileName.substr(0, slash == 0 ? 1 : slash));
}

std::string ExtractFileName(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind(PathDelim);
    return std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind(PathDelim);
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return std::string(fileName.substr(dot));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension)
{
    const std::size_t extLength = ExtractFileExt(fileName).size();
    return std::string(fileName.substr(0, fileName.size() - extLength)) + std::string(extension);
}

std::string LowerCaseFileName(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind(PathDelim);
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(fileName.substr(0, start)) + AnsiLowerCase(fileName.substr(start));
}

std::optional<std::string> FindFileIgnoringCase(std::string_view folder, std::string_view relativeName)
{
    std::error_code ec;
    fs::path current(folder);
    for (const fs::path& part : fs::path(relativeName).relative_path()) {
        const std::string name = part.string();
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == ".." || fs::exists(current / part, ec)) {
            current /= part;
            continue;
        }
        std::optional<fs::path> match;
        for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
            // Several spellings of one name: take the first in byte order, not the directory's order.
            if (AnsiSameText(it->path().filename().string(), name) && (!match || it->path() < *match)) {
                match = it->path();
            }
        }
        if (!match) {
            return std::nullopt;
        }
        current = *match;
    }
    if (!fs::exists(current, ec)) {
        return std::nullopt;
    }
    return current.string();
}

}  // namespace kelvara
