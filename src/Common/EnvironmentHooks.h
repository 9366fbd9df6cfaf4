// The environment unit: what the units that start before the application identity ask through
// their hooks (names, paths, temporary names), answered from the identity once it exists; the
// operating-system diagnostics it logs at start; and the tidying at the end.
#pragma once

#include <string>

#include "platform/OsInformation.h"

namespace kelvara {

// The identity's program name, else the executable's file name with its extension.
std::string GetApplicationDisplayName();
// With an identity its per-user data folder + "Quorvane.log", else the Documents folder +
// "quorvane.log". Never raises (it runs inside LogError): without either folder, TEMP +
// "quorvane.log".
std::string GetErrorLogFileName() noexcept;
// Replaces "%MyDocuments%", "%QVUserFolder%", "%QVAppFolder%" and "%QVUserDataFolder%" (case
// ignored) by those folders without their trailing delimiter. Needs the identity.
std::string ExpandPathMacros(const std::string& text);
// A new empty file in the private TEMP whose name starts with "QVA": the file the system made, so no
// other process can take the name between choosing and creating it. Raises EOSError.
std::string GetUniqueTempFileName();
// TEMP + the display name + "-" + the process id + "/", created when missing.
std::string GetProcessTempFolder();

// Writes the start-up diagnostics for os: system information and version, edition, product type
// and the user report.
void LogEnvironmentDiagnostics(const platform::TOsInformation& os);

// Unit initialisation: the identity unit, the diagnostics of this machine, the hooks, the module
// line; finalisation: the per-process TEMP folder removed when empty, the identity freed. Both
// write their trace lines.
void InitializeEnvironmentUnit();
void FinalizeEnvironmentUnit();

}  // namespace kelvara
