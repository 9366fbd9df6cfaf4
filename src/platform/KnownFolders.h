// The Windows-named folders the rest of the system reads from the environment, and where they come
// from on Linux. Only a program's main calls FillWindowsFoldersFromXdg; library code reads the
// variables and never fills them, so tests can set or unset them literally.
#pragma once

#include <string>

namespace kelvara::platform {

inline constexpr const char* kLocalAppDataVar = "LOCALAPPDATA";  // XDG_DATA_HOME, ~/.local/share
inline constexpr const char* kAppDataVar = "APPDATA";            // XDG_CONFIG_HOME, ~/.config
inline constexpr const char* kMyDocumentsVar = "MyDocuments";    // the XDG documents folder
inline constexpr const char* kProgramFilesVar = "ProgramFiles";  // /opt
// The machine-wide data of the maker's programs: a folder that root owns and users only read (the
// installer creates it), so a user's program never changes what other users see.
inline constexpr const char* kAllUsersProfileVar = "ALLUSERSPROFILE";  // /var/lib/Quorvane
inline constexpr const char* kTempVar = "TEMP";                  // PrivateTempFolder()
inline constexpr const char* kTmpVar = "TMP";

// The user's home: HOME, else the password database's entry; empty when neither exists.
std::string HomeFolder();
// The XDG base folders: the variable when it holds an absolute path, else the default under the
// home folder; empty without a home folder.
std::string XdgDataHome();
std::string XdgConfigHome();
std::string XdgCacheHome();
// XDG_DOCUMENTS_DIR, else its entry in user-dirs.dirs of the config folder, else ~/Documents.
std::string XdgDocumentsFolder();

// For main only: sets each Windows-named variable that is unset or empty from the XDG locations.
// TEMP and TMP are also replaced when they name a folder that is not private to this user.
void FillWindowsFoldersFromXdg();

// "My Documents": the MyDocuments variable; empty when unset.
std::string GetMyDocumentsFolder();

}  // namespace kelvara::platform
