// A shared library linking the platform library, as the add-in does: where does it think it lives?
#include <string>

#include "platform/ModulePath.h"

extern "C" [[gnu::visibility("default")]] const char* kelvara_probe_module_path()
{
    static std::string path;
    path = kelvara::platform::CurrentModulePath();
    return path.c_str();
}
