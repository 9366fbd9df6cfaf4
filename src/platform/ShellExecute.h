// The shell's "open" verb: the desktop's opener (xdg-open) started with an argument vector, never
// through a shell, so whatever the address holds (blanks, quotes, "$(...)", ";") reaches the opener
// as one argument. Answers the shell's result code: above 32 on success, 0 to 32 on failure.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kelvara::platform {

// The shell's failure codes that the opener's exit statuses map to.
constexpr int ERROR_FILE_NOT_FOUND = 2;  // xdg-open 2: the file does not exist
constexpr int SE_ERR_OOM = 8;            // the opener could not be started for want of resources
constexpr int ERROR_BAD_FORMAT = 11;     // xdg-open 1: it refused its command line
constexpr int SE_ERR_DDEFAIL = 29;       // xdg-open 4 or any other failure: the opening itself failed
constexpr int SE_ERR_NOASSOC = 31;       // xdg-open 3 or no xdg-open at all: no program for it
constexpr int SHELL_OPEN_SUCCESS = 42;

// How long ShellOpen waits for the opener's exit status. Some desktops' openers only return once
// the program they started ends; one still running after this long has started its handler and
// counts as a success.
constexpr std::chrono::milliseconds kOpenerPatience{5000};

// Opens the document or address with the desktop's opener. While it waits, the calling thread's
// Qt events (timers, painting; not user input) keep running, so a slow or hung opener never
// freezes a window. The child is reaped whenever it ends, even after the wait has given up.
int ShellOpen(const std::string& file, std::chrono::milliseconds patience = kOpenerPatience);

// Starts an opener of the xdg-utils family (xdg-open, xdg-email ...) with the argument vector
// (argv[0] looked up on PATH) and waits for it as ShellOpen does. Their exit statuses share one
// meaning, so the answer is the shell's result code as for ShellOpen.
int RunOpener(std::vector<std::string> argv, std::chrono::milliseconds patience = kOpenerPatience);

// The shell's result code for an exit status of xdg-open.
int ShellResultOfOpenerExit(int exitStatus);

// What a failing result code means, in words for a message ("no program is set to open it").
std::string ShellResultReason(int result);

}  // namespace kelvara::platform
