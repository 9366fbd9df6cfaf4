#include "platform/StackTrace.h"

#include <sstream>
#include <vector>

#include <boost/stacktrace.hpp>

namespace kelvara::platform {

namespace {

// Frame 0 of a capture is the capturing function itself.
constexpr std::size_t OwnFrames = 1;

// Resolving a frame's name, file and line reads debug information: each is asked once.
std::vector<StackFrame> Resolve(const boost::stacktrace::stacktrace& trace)
{
    std::vector<StackFrame> frames;
    frames.reserve(trace.size());
    for (const auto& f : trace) {
        std::string file = f.source_file();
        const std::size_t line = file.empty() ? 0 : f.source_line();  // no file, no line
        frames.push_back({f.name(), std::move(file), line});
    }
    return frames;
}

}  // namespace

std::optional<StackFrame> CurrentStackFrame(std::size_t skip)
{
    std::vector<StackFrame> frames = Resolve(boost::stacktrace::stacktrace(OwnFrames + skip, 1));
    if (frames.empty()) {
        return std::nullopt;
    }
    return std::move(frames.front());
}

std::string CurrentStackTrace(std::size_t skip)
{
    const std::vector<StackFrame> frames =
        Resolve(boost::stacktrace::stacktrace(OwnFrames + skip, static_cast<std::size_t>(-1)));
    std::ostringstream out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        out << '#' << i << ' ' << frames[i].function;
        if (!frames[i].file.empty()) {
            out << " at " << frames[i].file << ':' << frames[i].line;
        }
        out << "\r\n";
    }
    return out.str();
}

}  // namespace kelvara::platform
