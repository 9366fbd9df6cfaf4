// Starting another program of ours with an argument vector: no shell and no search of PATH, so the
// arguments reach the program as they are, whatever characters they hold.
#pragma once

#include <string>
#include <vector>

namespace kelvara::platform {

// Starts the program file argv[0] with argv and does not wait for it; it is reaped whenever it
// ends. Answers 0, or the errno value of the failure (ENOENT for a missing file, EACCES for one
// that may not be run, ENOEXEC for one that is no program).
int StartProgram(const std::vector<std::string>& argv);

}  // namespace kelvara::platform
