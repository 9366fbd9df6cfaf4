// File names as the rest of the system handles them, with "/" as the delimiter. Where the Windows
// rules only make sense with drive letters, the Linux meaning applies: a path is absolute when it
// starts with "/".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

inline constexpr char PathDelim = '/';

std::string IncludeTrailingPathDelimiter(std::string_view path);  // "" gives "/"
std::string ExcludeTrailingPathDelimiter(std::string_view path);
std::string ExtractFilePath(std::string_view fileName);  // the folder with its delimiter, or ""
std::string ExtractFileDir(std::string_view fileName);   // the folder without its delimiter
std::string ExtractFileName(std::string_view fileName);
std::string ExtractFileExt(std::string_view fileName);   // with the dot, or ""
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
// The path with only its file name in lower case (AnsiLowerCase): folders are case-sensitive on Linux, so
// lower-casing a whole path would name another folder.
std::string LowerCaseFileName(std::string_view fileName);

// The existing file or folder relativeName below folder, each part of it matched without regard to
// case (AnsiSameText), an exact match preferred; nothing when there is none. Install files are
// named in any case ("TIPS.TXT", "Languages"), and Linux file names are case-sensitive.
std::optional<std::string> FindFileIgnoringCase(std::string_view folder, std::string_view relativeName);
// An install file of folder (which ends with a delimiter), found whatever its case ("whatsnew.txt"
// for "WhatsNew.Txt"); folder + name as written when there is none, so that opening it fails naming
// the file asked for.
std::string InstallFilePath(std::string_view folder, std::string_view name);

// Whether name matches a Windows file mask: "*" any run of characters, "?" one character, every
// other character itself, ignoring case. Cost at most the product of the two lengths.
bool MatchesMask(std::string_view name, std::string_view mask);

// The names (without folder) of the regular files in folder that match mask, sorted without regard
// to case; folders and other entries are left out. Empty when the folder cannot be read.
std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask);

}  // namespace kelvara
