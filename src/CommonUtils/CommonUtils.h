// The framework's small shared services: the module path and version text, a retrying file stream,
// the public documents folder, string and list helpers, raising helpers, the service-mode switch,
// and the unit's start and end. Message boxes (MessageDialogs.h), delayed messages
// (PushedMessageProcessor.h), splash notices and language-file encodings have headers of their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara {

KELVARA_EXCEPTION(EAbort, Exception);

namespace platform {
class TFileStream;
}

// Replaceable path-macro expansion: the identity until the environment unit installs its own.
using TExpandPathMacrosProc = std::string (*)(const std::string& path);
extern TExpandPathMacrosProc ExpandPathMacrosProc;

// English month abbreviations, as e-mail dates write them.
inline constexpr std::array<std::string_view, 12> EnglishShortMonthNames{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The running module's path in long form, cached after the first call. Raises Exception
// "Cannot get module name" when it cannot be read.
std::string GetModuleFileNameLong();

// A file stream (TFileStream modes), retrying while the file is busy: on Linux the counterpart of a
// file with a mapped section is an executable that is running (ETXTBSY). Retry n (from 1) waits
// delay * n milliseconds; other failures, and the last retry's, raise EFOpenError/EFCreateError.
std::unique_ptr<platform::TFileStream> CreateFileStreamWithRetry(const std::string& fileName, unsigned mode,
                                                                 int retries, int delay);
// The retry loop itself, with the opening and the waiting given (for tests).
std::unique_ptr<platform::TFileStream> CreateWithRetry(
    const std::function<std::unique_ptr<platform::TFileStream>()>& create, int retries, int delay,
    const std::function<void(int milliseconds)>& wait);

// The folder shared by all users' documents, with a trailing "/": the setting (created when
// missing), else $PUBLIC or $ALLUSERSPROFILE + "Documents/". Raises Exception
// "ALLUSERSPROFILE environment variable not set." when none gives one.
std::string GetPublicDocumentsFolder();
// The setting; "" restores the default, /var/local/Quorvane/Documents.
void SetPublicDocumentsFolderSetting(std::string folder);
std::string GetPublicDocumentsFolderSetting();

// The file version as "major.minor.release.build" (our own binaries carry it in a section of
// their own). Failures are logged; withErrorCodes gives "-2.1" for a missing file, "-2.3" for an
// unreadable one and "-2.4" for a file without version (the numbers then stay 255), else "".
std::string GetFileVersionInfoText(const std::string& fileName, int& major, int& minor, int& release, int& build,
                                   bool withErrorCodes);
std::string GetFileVersionInfoText(const std::string& fileName, bool withErrorCodes);
// "<module file name> - v<version> : <platform>", cached after the first call.
std::string GetAppTitleVersion();

// The lines of text, split at CR LF, LF or CR as the platform's string lists read text; a line
// break at the end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// s without leading and trailing blanks and control characters (every byte up to " ").
std::string_view Trim(std::string_view s);
// s without one leading c and without one trailing c, each removed only when present.
std::string TrimQuoteChar(std::string_view s, char c);
// The index of the first entry of list that contains text (ignoring case unless caseSensitive),
// or -1.
int IndexOfText(const std::vector<std::string>& list, std::string_view text, bool caseSensitive);
inline std::string IfThenStr(bool condition, std::string_view a, std::string_view b)
{
    return std::string(condition ? a : b);
}
// Raises the silent abort with "Operation aborted " + text.
[[noreturn]] void RaiseAbortWithMessage(std::string_view text);
// Raises Exception with Format(format, args) (the add-in's errors).
[[noreturn]] void RaiseFmt(std::string_view format, std::initializer_list<FormatArg> args);
// True when the process runs under a debugger (a tracer is attached).
bool IsDebugging();
// The platform name of the build: "x64".
std::string GetPlatformName();
// True when the command line holds "-svc" or "/svc" (any case) as a whole parameter.
bool IsServiceMode();

// The unit's start and end: trace lines, the hook, the delayed-message queue and its processor
// (whose timer runs on the initialising thread).
void InitializeCommonUtilsUnit();
void FinalizeCommonUtilsUnit();

}  // namespace kelvara
