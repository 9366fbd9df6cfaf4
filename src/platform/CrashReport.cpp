/*
 * Builds the text of a crash report from an exception and the state of the running process, and
 * remembers the file name set for such reports. BugReportText gathers everything at the moment it
 * is called, on the thread that calls it, so it belongs in the handler of the failing thread. It
 * only returns the text and does not write the file. The file name is the one piece of shared
 * state, guarded by settingLock.
 */
#include "platform/CrashReport.h"

#include <sys/utsname.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/OsInformation.h"
#include "platform/StackTrace.h"
#include "platform/Synchronize.h"
#include "platform/ThreadId.h"

namespace kelvara::platform {

namespace {

std::mutex settingLock;
std::string bugReportFile;

std::string SystemText()
{
    std::string text;
    utsname u{};
    if (uname(&u) == 0)
        text = std::string(u.sysname) + " " + u.release + " " + u.version + " " + u.machine;
    const std::string release = OsReleaseValue("PRETTY_NAME");
    // The separator is added only if uname gave something, so neither half leaves a stray comma
    // when the other is absent.
    if (!release.empty()) text += (text.empty() ? "" : ", ") + release;
    return text;
}

// The file names of the mapped files, each once, in order of name.
std::set<std::string> LoadedModules()
{
    std::set<std::string> names;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto path = line.find('/');
        // Lines without a slash are anonymous memory or entries such as [heap]. A library is
        // mapped in several pieces, and the set keeps its name once.
        if (path == std::string::npos) continue;
        std::string name = line.substr(line.rfind('/') + 1);
        if (!name.empty()) names.insert(std::move(name));
    }
    return names;
}

}  // namespace

std::string BugReportText(const std::exception& e, std::string_view program)
{
    // Null for any exception not derived from our Exception; that choice decides both the heading
    // and the source of the stack below.
    const auto* own = dynamic_cast<const Exception*>(&e);
    std::ostringstream out;
    out << "date/time          : " << FormatDateTime("yyyy-mm-dd hh:nn:ss", LocalNow()) << "\r\n"
        << "program            : " << program << "\r\n"
        << "exception class    : " << ExceptionClassName(e) << "\r\n"
        << "exception message  : " << e.what() << "\r\n"
        << "thread             : " << GetCurrentThreadId() << (IsMainThread() ? " (main thread)" : " (not the main thread)")
        << "\r\n"
        << "operating system   : " << SystemText() << "\r\n"
        << "\r\nmodules:\r\n";
    for (const auto& name : LoadedModules()) out << name << "\r\n";
    // Our own exceptions carry the stack of the place that raised them; of any other only the
    // handler's place is known.
    out << "\r\n" << (own ? "stack where the exception was raised:" : "stack where the exception was caught:") << "\r\n";
    std::string trace = own ? own->StackTrace() : CurrentStackTrace(1);
    std::string lines;
    for (char c : trace) {
        // A bare LF becomes CR LF, while an existing CR LF stays as it is instead of gaining a
        // second CR.
        if (c == '\n' && (lines.empty() || lines.back() != '\r')) lines += '\r';
        lines += c;
    }
    out << lines;
    return out.str();
}

std::string BugReportFile()
{
    // The string is copied while the lock is held, so a concurrent SetBugReportFile cannot change
    // it midway.
    std::lock_guard lock(settingLock);
    return bugReportFile;
}

void SetBugReportFile(std::string fileName)
{
    std::lock_guard lock(settingLock);
    bugReportFile = std::move(fileName);
}

}  // namespace kelvara::platform
