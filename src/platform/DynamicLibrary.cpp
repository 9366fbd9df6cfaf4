/*
 * Ties a dlopen handle to one object, from a successful load until the destructor's dlclose.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace kelvara::platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& path, std::string& error)
{
    // RTLD_NOW makes an unresolved function fail the load here, with a reason, not at its first
    // call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* reason = dlerror();
        error = reason ? reason : "unknown error";
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, path));
}

DynamicLibrary::~DynamicLibrary()
{
    dlclose(handle_);
}

void* DynamicLibrary::Symbol(const char* name) const
{
    dlerror();
    return dlsym(handle_, name);
}

}  // namespace kelvara::platform
