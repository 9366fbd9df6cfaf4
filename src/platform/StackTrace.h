// The calling thread's current stack, for logs: as text (one frame a line) and as a single frame.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kelvara::platform {

struct StackFrame {
    std::string function;  // demangled routine name; empty when unknown
    std::string file;      // source file; empty without debug information
    std::size_t line = 0;
};

// The frame skip levels above the calling function (0: the calling function itself); nothing when
// the stack is not that deep. Only this frame is resolved, once per return address (a bounded cache
// keeps the answers), which keeps a per-entry calling place cheap.
std::optional<StackFrame> CurrentStackFrame(std::size_t skip = 0);
// How many frames CurrentStackFrame has resolved from debug information (its cache's misses).
std::size_t ResolvedStackFrames();
// The calling function's frame and those above it, innermost first, skip frames dropped, as text:
// one frame a line ("#n routine at file:line"), lines ended by CR LF.
std::string CurrentStackTrace(std::size_t skip = 0);

}  // namespace kelvara::platform
