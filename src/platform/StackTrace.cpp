#include "platform/StackTrace.h"

#include <sstream>

#include <boost/stacktrace.hpp>

namespace kelvara::platform {

namespace {

// Frame 0 of a capture is the capturing function itself.
constexpr std::size_t OwnFrames = 1;

}  // namespace

std::vector<StackFrame> CurrentStackFrames(std::size_t skip)
{
    std::vector<StackFrame> frames;
    const boost::stacktrace::stacktrace trace(OwnFrames + skip, static_cast<std::size_t>(-1));
    frames.reserve(trace.size());
    for (const auto& f : trace) {
        frames.push_back({f.name(), f.source_file(), f.source_line()});
    }
    return frames;
}

std::string CurrentStackTrace(std::size_t skip)
{
    const boost::stacktrace::stacktrace trace(OwnFrames + skip, static_cast<std::size_t>(-1));
    std::ostringstream out;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        out << '#' << i << ' ' << trace[i].name();
        if (!trace[i].source_file().empty()) {
            out << " at " << trace[i].source_file() << ':' << trace[i].source_line();
        }
        out << "\r\n";
    }
    return out.str();
}

}  // namespace kelvara::platform
