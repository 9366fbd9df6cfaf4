/*
 * Collects process-wide helpers: the module's path and title, the public documents folder, file
 * versions, text functions and raising. The path and title are worked out once and kept in statics
 * under cacheLock, which guards the folder setting as well. The title is built from the module
 * path and its version text. The unit's start resets the path macro hook and creates the message
 * processor; its end frees the processor and empties both caches, so that a later call computes
 * them again.
 */
#include "CommonUtils/CommonUtils.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/PushedMessageProcessor.h"
#include "CommonUtils/logging/SimpleLogging.h"
#include "platform/CommandLine.h"
#include "platform/Environment.h"
#include "platform/FileStream.h"
#include "platform/FileVersion.h"
#include "platform/ModulePath.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

std::string IdentityPath(const std::string& path)
{
    return path;
}

// The caches are filled on first use, which happens on the main thread during start-up; the lock
// only guards against a careless later caller.
std::mutex cacheLock;
// Returns the shared string itself, so callers must hold cacheLock while they use it. The same
// goes for the two functions below.
std::string& CachedModulePath()
{
    static std::string path;
    return path;
}
std::string& CachedTitle()
{
    static std::string title;
    return title;
}
std::string& PublicDocumentsSetting()
{
    static std::string folder;
    return folder;
}

constexpr const char* DefaultPublicDocuments = "/var/local/Quorvane/Documents";

}  // namespace

TExpandPathMacrosProc ExpandPathMacrosProc = IdentityPath;

// ---- Module path, file streams, folders ----

std::string GetModuleFileNameLong()
{
    std::lock_guard guard(cacheLock);
    std::string& cached = CachedModulePath();
    if (cached.empty()) {
        std::string path;
        try {
            path = platform::CurrentModulePath();
        } catch (const std::exception&) {
        }
        // An exception and an empty answer end in the same error. Nothing is cached then, so the
        // next call tries again.
        if (path.empty())
            throw Exception("Cannot get module name");
        cached = ShortToLongName(path);
    }
    return cached;
}

std::unique_ptr<platform::TFileStream> CreateWithRetry(
    const std::function<std::unique_ptr<platform::TFileStream>()>& create, int retries, int delay,
    const std::function<void(int milliseconds)>& wait)
{
    // Calls create up to retries + 1 times, waiting longer each time: with 3 retries and a delay
    // of 100 the waits are 100, 200 and 300 ms, and the fourth failure is thrown.
    for (int retry = 1;; ++retry) {
        try {
            return create();
        } catch (const platform::EFileStreamError& e) {
            // Only ETXTBSY, a file busy because it is being executed, is worth waiting for; other
            // errors go to the caller at once.
            if (e.ErrorCode() != ETXTBSY || retry > retries)
                throw;
            wait(delay * retry);
        }
    }
}

std::unique_ptr<platform::TFileStream> CreateFileStreamWithRetry(const std::string& fileName, unsigned mode,
                                                                 int retries, int delay)
{
    return CreateWithRetry([&] { return std::make_unique<platform::TFileStream>(fileName, mode); }, retries, delay,
                           [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
}

void SetPublicDocumentsFolderSetting(std::string folder)
{
    std::lock_guard guard(cacheLock);
    PublicDocumentsSetting() = std::move(folder);
}

std::string GetPublicDocumentsFolderSetting()
{
    std::lock_guard guard(cacheLock);
    return PublicDocumentsSetting().empty() ? DefaultPublicDocuments : PublicDocumentsSetting();
}

std::string GetPublicDocumentsFolder()
{
    std::string folder = GetPublicDocumentsFolderSetting();
    std::error_code error;
    // The error is ignored because the directory test below decides: a folder that already exists
    // is as good as a new one.
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::is_directory(folder, error))
        return IncludeTrailingPathDelimiter(folder);
    // The fallback, used when the configured folder cannot be had: PUBLIC first, then
    // ALLUSERSPROFILE. PUBLIC set to "/srv/pub" gives "/srv/pub/Documents/", which is neither
    // created nor checked here.
    std::string base = platform::GetEnvironmentVariable("PUBLIC").value_or("");
    if (base.empty())
        base = platform::GetEnvironmentVariable("ALLUSERSPROFILE").value_or("");
    if (base.empty())
        throw Exception("ALLUSERSPROFILE environment variable not set.");
    return IncludeTrailingPathDelimiter(base) + "Documents/";
}

// ---- Version text ----

std::string GetFileVersionInfoText(const std::string& fileName, int& major, int& minor, int& release, int& build,
                                   bool withErrorCodes)
{
    // Set before any check, so that each failure return leaves defined numbers. With error codes
    // the text also tells the step that failed: "-2.1" no such regular file, "-2.3" not readable,
    // "-2.4" no version found. Without them it is empty.
    major = minor = release = build = withErrorCodes ? 255 : 0;
    TLogger* log = TLogger::GetLogger();
    std::error_code error;
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, error)) {
        log->logError(Format("File \"%s\" not found", {fileName}));
        return withErrorCodes ? "-2.1" : "";
    }
    // Opened only as a test and closed at once, to tell an unreadable file from one without a
    // version.
    if (!std::ifstream(fileName, std::ios::binary)) {
        log->logError("GetFileVersionInfoW: the file cannot be read");
        return withErrorCodes ? "-2.3" : "";
    }
    std::optional<platform::FileVersion> version = platform::ReadFileVersion(fileName);
    if (!version) {
        log->logError("GetFileVersionInfoSizeW failed: the file has no version section");
        return withErrorCodes ? "-2.4" : "";
    }
    major = version->Major;
    minor = version->Minor;
    release = version->Release;
    build = version->Build;
    return version->text();
}

std::string GetFileVersionInfoText(const std::string& fileName, bool withErrorCodes)
{
    // Left unset here because the other overload assigns all four first.
    int major, minor, release, build;
    return GetFileVersionInfoText(fileName, major, minor, release, build, withErrorCodes);
}

std::string GetAppTitleVersion()
{
    {
        // The lock must be released before GetModuleFileNameLong, which takes the same
        // non-recursive mutex and would otherwise deadlock. Two threads may therefore both build
        // the title; the later one is kept.
        std::lock_guard guard(cacheLock);
        if (!CachedTitle().empty())
            return CachedTitle();
    }
    std::string module = GetModuleFileNameLong();
    // Asks for error codes, so a module without a version shows "v-2.4" instead of a bare "v".
    std::string title = Format("%s - v%s : %s", {ExtractFileName(module), GetFileVersionInfoText(module, true),
                                                 GetPlatformName()});
    std::lock_guard guard(cacheLock);
    CachedTitle() = title;
    return title;
}

// ---- Strings, lists, raising ----

std::vector<std::string> SplitLines(std::string_view text)
{
    // Text after the last line end counts as a line, but a closing line end adds no empty one:
    // "a\r\n\r\nb\n" gives "a", "" and "b". Empty text gives an empty list.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise count as a second, empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string_view Trim(std::string_view s)
{
    // The cast matters where char is signed: the bytes of non-ASCII UTF-8 characters would be
    // negative and be trimmed as blanks. The result is a view into the caller's text.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string TrimQuoteChar(std::string_view s, char c)
{
    // Takes at most one character from each end, each on its own, so an unpaired quote goes too.
    // The second check for emptiness covers a text that was a single quote.
    if (!s.empty() && s.front() == c)
        s.remove_prefix(1);
    if (!s.empty() && s.back() == c)
        s.remove_suffix(1);
    return std::string(s);
}

int IndexOfText(const std::vector<std::string>& list, std::string_view text, bool caseSensitive)
{
    // Looks for text anywhere within an entry, not for an equal entry, so an empty text is found
    // in the first one.
    std::string upperText = caseSensitive ? std::string() : AnsiUpperCase(text);
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool found = caseSensitive ? list[i].find(text) != std::string::npos
                                   : AnsiUpperCase(list[i]).find(upperText) != std::string::npos;
        if (found)
            return static_cast<int>(i);
    }
    return -1;
}

void RaiseAbortWithMessage(std::string_view text)
{
    throw EAbort("Operation aborted " + std::string(text));
}

void RaiseFmt(std::string_view format, std::initializer_list<FormatArg> args)
{
    throw Exception(Format(format, args));
}

bool IsDebugging()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The value starts at position 10, after "TracerPid:". A 0 means no tracer, so any character
    // but zeros and blanks means true, as in "TracerPid: 4120". If the file cannot be opened, the
    // loop does not run and the answer is false.
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0)
            return line.find_first_not_of("0 \t", 10) != std::string::npos;
    return false;
}

std::string GetPlatformName()
{
    return "x64";
}

bool IsServiceMode()
{
    return platform::FindCmdLineSwitch("svc");
}

// ---- Unit ----

void InitializeCommonUtilsUnit()
{
    WriteSimpleLog("CommonUtils - init");
    // Drops a hook installed earlier, so an own macro expansion must be set after this unit has
    // started.
    ExpandPathMacrosProc = IdentityPath;
    CreatePushedMessageProcessor();
    WriteSimpleLog("CommonUtils - init - done");
}

void FinalizeCommonUtilsUnit()
{
    WriteSimpleLog("CommonUtils - finit");
    FreePushedMessageProcessor();
    WriteSimpleLog("CommonUtils - finit - done");
    // The folder setting is not cleared with the caches and survives the unit's end.
    std::lock_guard guard(cacheLock);
    CachedModulePath().clear();
    CachedTitle().clear();
}

}  // namespace kelvara
