// File-name arithmetic on "/"-separated paths, named as the run-time library names it.
#pragma once

#include <string>
#include <string_view>

namespace kelvara {

// The folder part up to and including the last delimiter ("" when none).
std::string ExtractFilePath(std::string_view path);
// The folder part without its trailing delimiter (but "/" stays "/").
std::string ExtractFileDir(std::string_view path);
// The part after the last delimiter.
std::string ExtractFileName(std::string_view path);
// The extension of the file name, with its dot ("" when none).
std::string ExtractFileExt(std::string_view path);
// The path with the extension of its file name replaced (ext with its dot, or "" to remove it).
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);
// ASCII lower case, as the run-time library's LowerCase.
std::string LowerCase(std::string_view text);
// The path with only its file name in lower case: Linux folders are case-sensitive, so lower-casing
// a whole path would name another folder.
std::string LowerCaseFileName(std::string_view path);

}  // namespace kelvara
