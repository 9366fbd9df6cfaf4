// The logger's diagnostic entries: stack traces, the calling place, what the system knows of a file,
// and stream dumps.
#include "CommonUtils/logging/Logger.h"

#include <filesystem>
#include <istream>
#include <iterator>
#include <vector>

#include "CommonUtils/logging/LogText.h"
#include "CommonUtils/text/qvSysUtils.h"
#include "platform/FileDetails.h"
#include "platform/MachineTimeZone.h"
#include "platform/Paths.h"
#include "platform/StackTrace.h"
#include "platform/ThreadId.h"

namespace kelvara {

namespace {

// Builds the text of the logger's diagnostic entries and hands it to log or logWithDetails, which
// do the writing. The logging methods test IsEnabled first, so a filtered-out entry costs no stack
// walk, file query or stream read. Text assembled here over several lines travels as details,
// which keep their line breaks, while text from outside goes through the message, where control
// characters are shown. The logging methods keep no state of their own, and a std::exception
// raised while a text is built ends here, since they are noexcept.
constexpr const char* CRLF = "\r\n";

std::string BoolText(bool value)
{
    return value ? "True" : "False";
}

// The separator goes in only once result holds text, so {"a", "b"} with ", " gives "a, b", one
// text stands alone and an empty list gives an empty string.
std::string JoinTexts(const std::vector<std::string>& texts, std::string_view separator)
{
    std::string result;
    for (const auto& text : texts) {
        if (!result.empty()) {
            result += separator;
        }
        result += text;
    }
    return result;
}

}  // namespace

namespace {

std::string PlaceText(std::string_view file, std::size_t line, std::string_view function, bool includeMethod)
{
    std::string place = ChangeFileExt(ExtractFileName(std::string(file)), "") + ":" + std::to_string(line);
    if (includeMethod) {
        place += "[";
        place += function;
        place += "]";
    }
    return place;
}

}  // namespace

std::string TLogger::getCallingPlace(int depth, bool includeMethod)
{
    // A negative depth is raised to 0 before the cast, because as an unsigned value it would
    // become a huge frame number. A frame without a file name counts as not found.
    try {
        // Frame 0: this function.
        const auto frame = platform::CurrentStackFrame(static_cast<std::size_t>(std::max(depth, 0)));
        if (!frame || frame->file.empty()) {
            return "unkown:? ";
        }
        return PlaceText(frame->file, frame->line, frame->function, includeMethod);
    } catch (...) {
        return "unkown:? ";
    }
}

// Works from the place recorded at the call and walks no stack, so inlining cannot shift it. The
// catch covers a failure while the string is built.
std::string TLogger::CallingPlace(const TCallSite& where, bool includeMethod)
{
    try {
        return PlaceText(where.file_name(), where.line(), where.function_name(), includeMethod);
    } catch (...) {
        return "unkown:? ";
    }
}

void TLogger::printStackTrace(TLogLevel logLevel) noexcept
{
    if (!IsEnabled(logLevel)) {
        return;
    }
    log("printing stacktrace", logLevel);
    // The trace has its own try so that the closing line is still logged when capturing it fails.
    try {
        logWithDetails({}, WithCrLf(platform::CurrentStackTrace(1)), logLevel);
    } catch (...) {
    }
    log("done with stacktrace.", logLevel);
}

void TLogger::printThreadStackTrace(std::uint32_t threadID, TLogLevel logLevel) noexcept
{
    if (!IsEnabled(logLevel)) {
        return;
    }
    // Linux lets a thread read only its own stack.
    if (threadID != platform::GetCurrentThreadId()) {
        log("<COULD NOT GET THREAD INFO>", logLevel);
        return;
    }
    try {
        // Only the running thread gets this far, so the answer to the suspension question is a
        // constant False.
        log("Thread with ID " + std::to_string(threadID) + " has priority " +
                std::to_string(platform::GetCurrentThreadPriority()) + ". Is it suspended? " + BoolText(false),
            logLevel);
        logWithDetails({}, WithCrLf(platform::CurrentStackTrace(1)), logLevel);
    } catch (...) {
    }
}

void TLogger::logFileDetails(const std::string& fn, TLogLevel level) noexcept
{
    if (!IsEnabled(level)) {
        return;
    }
    try {
        // With ec the filesystem tests report a failure as false instead of throwing, so a missing
        // or unreachable path reads "False" and the report goes on.
        std::error_code ec;
        std::uint32_t attributes = 0;
        const bool haveAttributes = platform::GetFileAttributes(fn, attributes);
        std::string text = Format("  File Exists? %s", {BoolText(std::filesystem::is_regular_file(fn, ec))}) + CRLF;
        // Tests the folder that contains fn, not fn itself.
        text += Format("  Dir Exists? %s", {BoolText(std::filesystem::is_directory(ExtractFileDir(fn), ec))}) +
                CRLF;
        // Also "False" when the attributes could not be read; the attribute line below then says
        // "faInvalid".
        text += Format("  Is readonly? %s", {BoolText(haveAttributes && (attributes & platform::faReadOnly))}) +
                CRLF;

        platform::FileSystemFlags fs;
        std::string fsText;
        if (platform::GetFileSystemFlags(fn, fs, fsText)) {
            std::vector<std::string> names;
            const std::pair<bool, const char*> table[] = {
                {fs.caseSensitive, "fsCaseSensitive"}, {fs.casePreserving, "fsCasePreserving"},
                {fs.local, "fsLocal"},                 {fs.network, "fsNetwork"},
                {fs.removable, "fsRemovable"},         {fs.symLinks, "fsSymLink"}};
            for (const auto& [present, name] : table) {
                if (present) {
                    names.emplace_back(name);
                }
            }
            // On success the names replace fsText, as in "[fsCaseSensitive, fsLocal]", or "[]"
            // when no flag is set; on failure the line shows fsText as the call left it.
            fsText = '[' + JoinTexts(names, ", ") + ']';
        }
        text += Format("  File System Attributes: %s", {fsText}) + CRLF;

        platform::FileTimes times;
        std::string timesText;
        if (platform::GetFileTimes(fn, times)) {
            const auto& zone = platform::MachineTimeZone::current();
            const auto stampOf = [&zone](TDateTime utc) {
                return FormatDateTime("yyyy-mm-dd hh:nn:ss:zzz", zone.utcToLocal(utc));
            };
            timesText = Format("Created: %s | Last Access: %s | Time Stamp: %s",
                               {stampOf(times.created), stampOf(times.lastAccess), stampOf(times.lastWrite)});
        } else {
            // errno must be read before any other call, which could overwrite it.
            timesText = SysErrorMessage(errno);
        }
        text += Format("  File DateTime Info: %s", {timesText}) + CRLF;

        std::string attributeText = "faInvalid";
        if (haveAttributes) {
            std::vector<std::string> names;
            const std::pair<std::uint32_t, const char*> table[] = {
                {platform::faReadOnly, "faReadOnly"},     {platform::faHidden, "faHidden"},
                {platform::faSysFile, "faSysFile"},       {platform::faVolumeID, "faVolumeID"},
                {platform::faDirectory, "faDirectory"},   {platform::faArchive, "faArchive"},
                {platform::faNormal, "faNormal"},         {platform::faTemporary, "faTemporary"},
                {platform::faSymLink, "faSymLink"},       {platform::faCompressed, "faCompressed"},
                {platform::faEncrypted, "faEncrypted"},   {platform::faVirtual, "faVirtual"}};
            for (const auto& [bit, name] : table) {
                if (attributes & bit) {
                    names.emplace_back(name);
                }
            }
            // Needs all nine low bits: 0x1FF adds the name after the individual ones, 0x1FE does
            // not.
            if ((attributes & 0x1FF) == 0x1FF) {
                names.emplace_back("faAnyFile");
            }
            attributeText = JoinTexts(names, ", ");
        }
        text += Format("  File Attributes: %s", {attributeText}) + CRLF;
        // fn is part of the message, so a control character in a file name is shown, while the
        // report's own line breaks stay intact in the details.
        logWithDetails("File details on \"" + fn + "\"", text, level);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "logging: file details lost: %s\n", e.what());
    }
}

void TLogger::logStream(std::istream& AStream, std::string_view s, TLogLevel level, TCallSite where) noexcept
{
    if (!IsEnabled(level)) {
        return;
    }
    try {
        // A stream already read to its end may carry a fail state, in which tellg would return -1
        // and no position could be restored.
        AStream.clear();
        const auto position = AStream.tellg();
        AStream.seekg(0, std::ios::beg);
        // Stream buffer iterators take each byte, white space included. The extra parentheses keep
        // the line from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(AStream)), std::istreambuf_iterator<char>());
        AStream.clear();
        // With the caller at byte 10 of 50, all 50 are logged and its next read still starts at
        // 10.
        AStream.seekg(position);
        // Handing on where makes the entry name the caller's place instead of this line.
        log(std::string(s) + ShowUnprintable(bytes), level, nullptr, where);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "logging: stream dump lost: %s\n", e.what());
    }
}

void TLogger::logStream(std::istream& AStream, std::string_view format, std::initializer_list<FormatArg> args,
                        TLogLevel level, TCallSite where) noexcept
{
    // Tested here as well as in the overload below, so that a filtered-out message is not
    // formatted first.
    if (!IsEnabled(level)) {
        return;
    }
    logStream(AStream, SafeFormat(format, args), level, where);
}

}  // namespace kelvara
