// The start and end lines that units write into the trace file or a log ("<unit> - init",
// "<unit> - init - done" when a unit starts, "<unit> - finit", "<unit> - finit - done" when it
// ends), read from the lines of such a file, and what is wrong with their order.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::test {

struct UnitTrace {
    std::vector<std::string> started;   // the units in the order their start was done
    std::vector<std::string> ended;     // the same for their ends (some units trace only their end)
    std::vector<std::string> problems;  // empty when each unit's two lines of a kind follow each other
                                        // without another unit's between them, and every unit that
                                        // started ends after all have started, in reverse order
};

inline UnitTrace ReadUnitTrace(const std::vector<std::string>& lines)
{
    enum Kind { Init, InitDone, Finit, FinitDone };
    // One unit's end line lacks the blank before "done".
    static constexpr std::pair<std::string_view, Kind> suffixes[] = {{" - init - done", InitDone},
                                                                     {" - init", Init},
                                                                     {" - finit - done", FinitDone},
                                                                     {" - finit- done", FinitDone},
                                                                     {" - finit", Finit}};
    UnitTrace trace;
    std::vector<std::string>& ended = trace.ended;
    std::optional<std::pair<std::string, Kind>> open;  // the unit between its two lines
    for (const std::string& line : lines) {
        // A log entry's message follows its thread number; the trace file has only messages.
        const std::size_t at = line.find(") ");
        const std::string message = at == std::string::npos ? line : line.substr(at + 2);
        for (const auto& [suffix, kind] : suffixes) {
            if (!message.ends_with(suffix)) continue;
            const std::string unit = message.substr(0, message.size() - suffix.size());
            const bool opening = kind == Init || kind == Finit;
            if (opening && open)
                trace.problems.push_back(message + " while " + open->first + " has not done");
            if (kind == Init && !ended.empty()) trace.problems.push_back(message + " after units have ended");
            if (!opening && (!open || open->first != unit || open->second != kind - 1))
                trace.problems.push_back(message + " without its first line");
            if (kind == InitDone) trace.started.push_back(unit);
            if (kind == FinitDone) ended.push_back(unit);
            open = opening ? std::optional(std::pair(unit, kind)) : std::nullopt;
            break;
        }
    }
    if (open) trace.problems.push_back(open->first + " has not done");
    std::vector<std::string> endedOfStarted;
    for (const std::string& unit : ended)
        if (std::find(trace.started.begin(), trace.started.end(), unit) != trace.started.end())
            endedOfStarted.push_back(unit);
    if (std::vector<std::string>(trace.started.rbegin(), trace.started.rend()) != endedOfStarted)
        trace.problems.push_back("the units that started did not end in reverse order of their start");
    return trace;
}

}  // namespace kelvara::test
