// The main window's command line as plain functions of the arguments, so that every rule can be
// tested without a window:
//   - the pre-scan at creation: "/MINIMIZED" (a prefix) and a whole "/UNINSTALL";
//   - the parameters in order, each "/Z=" response file replaced by its non-empty lines (a "/Z="
//     inside a response file stays a parameter, and so is reported as invalid);
//   - what the shell does with one parameter: switches match as prefixes without regard to case;
//     any other absolute path (as a file manager or a shell passes a document) is a document to
//     open, and so is a name that begins with neither "/" nor "-"; a "/" parameter that is
//     neither switch nor path is invalid, and "-" ones are switches read where they are used.
// Relative names ("/F=", "/Z=", a bare document name) name files in the folder the program
// started in: a first run changes the current folder before the command line is read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

struct TCommandLinePreScan {
    bool minimized = false;  // start minimised
    bool uninstall = false;  // open the uninstall page and end before the window appears
};

// A file named on the command line (or to a running copy): a relative path is taken in
// startFolder, an absolute one (or an empty one, or any without a start folder) as it is.
std::string ResolveAgainst(std::string_view startFolder, std::string_view path);

// The pre-scan of the program's own arguments (response files are not read yet).
TCommandLinePreScan PreScanCommandLine(const std::vector<std::string>& args);

// Whether an argument is the switch name after "-" or "/", ignoring case ("-debug").
bool HasCommandLineSwitch(const std::vector<std::string>& args, std::string_view name);

// Reads a response file's bytes; raises when it cannot (missing, unreadable, too large).
using TResponseFileReader = std::function<std::string(const std::string& fileName)>;
// platform::ReadRegularFile.
TResponseFileReader DefaultResponseFileReader();

// The parameters in order with each "/Z=" response file expanded. Raises the reader's error for a
// response file that cannot be read.
std::vector<std::string> ExpandCommandLine(const std::vector<std::string>& args, std::string_view startFolder,
                                           const TResponseFileReader& readFile);

enum class TCommandLineAction {
    OpenFile,   // "/F=", a document's absolute path or a bare name: open fileName
    Uninstall,  // "/UNINSTALL...": end the application
    Maximize,   // "/MAXIMIZED..."
    Accepted,   // "/MINIMIZED", "/HIDDEN", "/DEBUG", "/LOGLEVEL=": nothing (handled elsewhere)
    Invalid,    // "/F=" without a name, any other "/" parameter that is no document path: warn with message
    Other,      // empty or "-": the shell ignores it, a derived window may take it
};

struct TCommandLineParam {
    TCommandLineAction action = TCommandLineAction::Other;
    std::string fileName;  // OpenFile: resolved against the start folder; "/F=" takes at most 255 characters
    std::string message;   // Invalid: text 2020 with the parameter
};

// What the shell does with one parameter.
TCommandLineParam ClassifyCommandLineParam(std::string_view param, std::string_view startFolder);

}  // namespace kelvara
