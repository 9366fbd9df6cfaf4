// Problems the chart gets past on its own (a zone text whose offset cannot be read, ...) are
// reported through this hook. It writes to stderr until the program points it at its log.
#pragma once

#include <string>

namespace kelvara {

using TChartWarningProc = void (*)(const std::string& message);

// Replaceable; nullptr silences the reports.
extern TChartWarningProc ChartWarningProc;

// Hands message to ChartWarningProc. Never throws: a report must not break a chart build.
void ChartWarning(const std::string& message) noexcept;

}  // namespace kelvara
