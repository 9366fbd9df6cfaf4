// The crash reporter: the full text of a report on one exception, and the reporter's own
// bug-report file (where a report goes that nobody saves elsewhere).
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace kelvara::platform {

// The report: time, program, exception class (demangled) and message, thread and whether it is the
// main thread, the system (uname and /etc/os-release), the loaded modules (file names only) and the
// stack: where one of our own exceptions was raised, else where this report is made (the handler
// that caught it). Lines end in CR LF.
std::string BugReportText(const std::exception& e, std::string_view program);

// The reporter's own bug-report file; empty until set.
std::string BugReportFile();
void SetBugReportFile(std::string fileName);

}  // namespace kelvara::platform
