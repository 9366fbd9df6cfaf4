#include "chart/ChartWarning.h"

#include <cstdio>

namespace kelvara {

namespace {

void WriteToStderr(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

TChartWarningProc ChartWarningProc = &WriteToStderr;

void ChartWarning(const std::string& message) noexcept
{
    try {
        if (ChartWarningProc)
            ChartWarningProc(message);
    } catch (...) {
        // A failing report must not take the chart down with it.
    }
}

}  // namespace kelvara
