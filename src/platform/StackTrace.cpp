#include "platform/StackTrace.h"

#include <atomic>
#include <mutex>
#include <sstream>
#include <unordered_map>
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

// The frames of return addresses already resolved: a logging call site asks for the same one on
// every entry. Bounded: when full it starts afresh, which costs a few resolutions again.
class FrameCache {
public:
    StackFrame Find(const boost::stacktrace::frame& frame)
    {
        const void* address = frame.address();
        {
            const std::lock_guard guard(lock_);
            const auto found = frames_.find(address);
            if (found != frames_.end()) {
                return found->second;
            }
        }
        // Resolved outside the lock: reading debug information is slow, and two threads resolving
        // the same address at once get the same answer.
        resolutions_.fetch_add(1, std::memory_order_relaxed);
        std::string file = frame.source_file();
        const std::size_t line = file.empty() ? 0 : frame.source_line();
        StackFrame resolved{frame.name(), std::move(file), line};
        const std::lock_guard guard(lock_);
        if (frames_.size() >= Capacity) {
            frames_.clear();
        }
        frames_.emplace(address, resolved);
        return resolved;
    }

    std::size_t Resolutions() const { return resolutions_.load(std::memory_order_relaxed); }

private:
    static constexpr std::size_t Capacity = 1024;
    std::mutex lock_;
    std::unordered_map<const void*, StackFrame> frames_;
    std::atomic<std::size_t> resolutions_{0};
};

FrameCache& Frames()
{
    static FrameCache* cache = new FrameCache;  // never destroyed: threads may log during exit
    return *cache;
}

}  // namespace

std::optional<StackFrame> CurrentStackFrame(std::size_t skip)
{
    const boost::stacktrace::stacktrace trace(OwnFrames + skip, 1);
    if (trace.empty()) {
        return std::nullopt;
    }
    return Frames().Find(trace[0]);
}

std::size_t ResolvedStackFrames()
{
    return Frames().Resolutions();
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
