// What the environment unit offers the units that start before the application identity: the
// temporary names of the program and the operating-system diagnostics it logs at start.
#pragma once

#include <string>

#include "platform/OsInformation.h"

namespace kelvara {

// A new empty file in the private TEMP whose name starts with "QVA": the file the system made, so no
// other process can take the name between choosing and creating it. Raises EOSError.
std::string GetUniqueTempFileName();

// Writes the start-up diagnostics for os: system information and version, edition, product type
// and the user report.
void LogEnvironmentDiagnostics(const platform::TOsInformation& os);

}  // namespace kelvara
