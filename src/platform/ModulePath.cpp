/*
 * Finds the file that holds a piece of running code. The dynamic linker's map names the module
 * around an address, and the /proc/self/exe link names the main program. CurrentModulePath hands
 * its own address to ModulePathOf, which turns to ProgramPath for the one entry without a name.
 */
#include "platform/ModulePath.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/Exception.h"

namespace kelvara::platform {

std::string ProgramPath()
{
    // readlink does not say whether it truncated: grow until the answer leaves room.
    for (std::size_t size = 1024; size <= 1024 * 64; size *= 2) {
        std::vector<char> buffer(size);
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            throw Exception(std::string("Cannot get module name: ") + SysErrorMessage(errno));
        }
        // An answer that fills the buffer exactly may have been cut, so a path of 1024 bytes goes
        // round again with 2048.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    throw Exception("Cannot get module name");
}

std::string ModulePathOf(const void* address)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) {
        throw Exception("Cannot get module name: no module contains the address");
    }
    // The main program's entry in the link map has an empty name.
    if (!map->l_name || !*map->l_name) {
        return ProgramPath();
    }
    char resolved[PATH_MAX];
    // When the links cannot be resolved, the linker's own spelling is returned instead of raising.
    if (!::realpath(map->l_name, resolved)) {
        return map->l_name;
    }
    return resolved;
}

std::string CurrentModulePath()
{
    return ModulePathOf(reinterpret_cast<const void*>(&CurrentModulePath));
}

}  // namespace kelvara::platform
