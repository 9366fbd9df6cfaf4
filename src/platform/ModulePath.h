// Where the running code lives: the program file, or the shared library that contains the code.
#pragma once

#include <string>

namespace kelvara::platform {

// The running program's file (/proc/self/exe), absolute. Raises Exception when it cannot be read.
std::string ProgramPath();
// The file of the program or shared library that contains address, absolute.
std::string ModulePathOf(const void* address);
// The module this platform library is linked into: the program, or the add-in library.
std::string CurrentModulePath();

}  // namespace kelvara::platform
