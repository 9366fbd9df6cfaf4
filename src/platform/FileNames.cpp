/*
 * Splits paths at the last "/" and edits the pieces as plain text, without asking the file system.
 * NameStart finds the split point on which the extraction and extension functions build.
 */
#include "platform/FileNames.h"

namespace kelvara {

namespace {

std::size_t NameStart(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    // Without a "/" the whole path is the name; "/a/b" gives 3.
    return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

std::string ExtractFilePath(std::string_view path)
{
    return std::string(path.substr(0, NameStart(path)));
}

std::string ExtractFileDir(std::string_view path)
{
    std::string dir = ExtractFilePath(path);
    if (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir;
}

std::string ExtractFileName(std::string_view path)
{
    return std::string(path.substr(NameStart(path)));
}

std::string ExtractFileExt(std::string_view path)
{
    const auto start = NameStart(path);
    const auto dot = path.find_last_of('.');
    // A dot before the name belongs to a folder: in "/a.b/c" the dot is at 2 and the name starts
    // at 5, so there is no extension. A name like ".profile" is all extension.
    return dot == std::string_view::npos || dot < start ? std::string() : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext)
{
    const auto start = NameStart(path);
    auto dot = path.find_last_of('.');
    if (dot == std::string_view::npos || dot < start) {
        // Without an extension the new one is appended at the end.
        dot = path.size();
    }
    return std::string(path.substr(0, dot)) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string result(path);
    if (result.empty() || result.back() != '/') {
        result += '/';
    }
    return result;
}

std::string LowerCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        // Bytes outside A to Z stay as they are, which keeps UTF-8 sequences intact.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::string LowerCaseFileName(std::string_view path)
{
    const auto start = NameStart(path);
    return std::string(path.substr(0, start)) + LowerCase(path.substr(start));
}

}  // namespace kelvara
