// The add-in's one error path: every event handler hands its exception to ReportError, which logs
// it with its stack trace, saves a bug report into the data folder and tells the user where both
// went. Message boxes go through the message-dialog seam, so the host's script or a test answers them.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "CommonUtils/MessageDialogs.h"

namespace kelvara {

// A modal box captioned caption + " " + GetAppTitleVersion(); answers the pressed button's modal result.
int AddInMessageBox(const std::string& text, const std::string& caption, TMsgDlgType type, unsigned buttons);

// Saves the crash reporter's report of e as "bugreport_<yyyy-mm-dd_hh-nn-ss>.txt" in the data folder
// and answers its path. A report never replaces another: a name already taken gets " (2)", " (3)" ...
// before ".txt". When the data folder cannot take it, the report goes to the private TEMP folder
// (logged); raises when that fails too.
std::string SaveBugReport(const std::exception& e);

// Without an exception: logs text and shows it in an error box. An abort (EAbort) is ignored.
// Otherwise logs "(MainThread)" or "(NOT MainThread)", a line break and "<text> <class>: <message>"
// with the exception, saves a bug report and shows the message with the report's and the log's
// paths. Never raises: a report that cannot be saved leaves its line out of the message.
void ReportError(const std::exception* e, std::string_view text) noexcept;

// The unit's initialisation: the crash reporter's own file is "bugreport.txt" in TEMP.
void InitializeErrorReportingUnit();

}  // namespace kelvara
