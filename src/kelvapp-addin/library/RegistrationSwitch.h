// The add-in's registration switch: a small INI file beside the library (its name with the
// extension ".ini") that makes registration per user. A fresh installation has none, so the library
// writes it when it is missing; an administrator who wants a machine-wide registration changes or
// removes the "Privileges" line, and the library never writes over that.
#pragma once

#include <string>
#include <string_view>

namespace kelvara {

// The switch file of the library at libraryPath.
std::string RegistrationSwitchFileName(std::string_view libraryPath);

// The bytes a new switch file holds: two lines, each ending in a blank and CR LF.
inline constexpr std::string_view RegistrationSwitchContent = "[Config] \r\nPrivileges=User \r\n";

// Writes the switch file with RegistrationSwitchContent unless a file of that name (or a link, a
// folder ...) exists. The file appears whole or not at all; a folder that cannot take it leaves
// registration machine-wide (logged). Raises nothing; answers why the file could not be written,
// in words, or nothing when it exists or was written.
std::string WriteRegistrationSwitchIfMissing(const std::string& fileName) noexcept;

// Whether registration is per user: the file exists and its "Privileges" key of the section
// "Config" (both without regard to case) is "User" in any case, blanks around it ignored. A file
// that cannot be read counts as machine-wide (logged). When the answer is false and why is given,
// it receives the reason in words, naming the file.
bool RegistersPerUser(const std::string& fileName, std::string* why = nullptr) noexcept;

}  // namespace kelvara
