/*
 * Keeps a process-wide map from lower-cased class name to class description, guarded by a mutex.
 * Registration and lookup fold the name the same way, so case never matters.
 */
#include "CommonUtils/persistence/ClassRegistry.h"

#include "CommonUtils/persistence/ClassInfo.h"
#include "platform/TextCase.h"

#include <map>
#include <mutex>
#include <string>

namespace kelvara {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, const TClassInfo*, std::less<>> classes;  // by lower-cased name
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}
}  // namespace

void TClassRegistry::RegisterClass(const TClassInfo& cls)
{
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Only the address is stored, so the description must outlive the registry's use.
    r.classes.emplace(AnsiLowerCase(cls.Name()), &cls);
}

const TClassInfo* TClassRegistry::FindClass(std::string_view name)
{
    auto& r = TheRegistry();
    const std::string key = AnsiLowerCase(name);
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(key);
    return it == r.classes.end() ? nullptr : it->second;
}

}  // namespace kelvara
