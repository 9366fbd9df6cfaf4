// Opening documents and web addresses with the desktop's handler, and the fallback of leaving the
// address on the clipboard so that the user can paste it into a browser.
#pragma once

#include <string>

namespace kelvara {

constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// The shell's "open" verb on the file (a document or web address): above 32 on success, 0 to 32
// on failure; raises nothing. The opener takes the file alone: parameters, folder and show command
// have no meaning for it.
int ShellExecOpen(const std::string& file, const std::string& parameters = {}, const std::string& folder = {},
                  int showCommand = SW_SHOWNORMAL);

// Whether ShellExecOpen succeeded (its result is above 32).
bool TryShellExecOpen(const std::string& file, const std::string& parameters = {}, const std::string& folder = {},
                      int showCommand = SW_SHOWNORMAL);

// Opens the command; on failure puts it on the clipboard as text and raises Exception
// "Shell command failed. It has been copied to the clipboard.\r\n" + command. Needs a
// QGuiApplication for the clipboard.
bool ShellExecOrClipboard(const std::string& command);

}  // namespace kelvara
