// The program's command-line parameters (the first parameter after the program name first).
#pragma once

#include <string>
#include <vector>

namespace kelvara::platform {

// Until a program's main (or a test) sets them, they are the running process's own, which is also
// what a library sees.
std::vector<std::string> ParamList();
void SetParamList(std::vector<std::string> params);
// Back to the running process's own parameters.
void ResetParamList();

// Whether a parameter is "-" or "/" followed by name, ignoring case (the switches "debug", "svc").
bool FindCmdLineSwitch(const std::string& name);

}  // namespace kelvara::platform
