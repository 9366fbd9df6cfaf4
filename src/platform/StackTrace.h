// The calling thread's current stack, for logs: as text (one frame a line) and as frames.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelvara::platform {

struct StackFrame {
    std::string function;  // demangled routine name; empty when unknown
    std::string file;      // source file; empty without debug information
    std::size_t line = 0;
};

// The calling function's frame and those above it, innermost first; skip drops that many more.
std::vector<StackFrame> CurrentStackFrames(std::size_t skip = 0);
// The same as text, one frame a line ("#n routine at file:line"), lines ended by CR LF.
std::string CurrentStackTrace(std::size_t skip = 0);

}  // namespace kelvara::platform
