// The classes that documents may create, by name (compared without case). Documents travel between
// users, so this is also the allow-list: a stored class name that is not registered never leads to
// an object of that class. Filled during start-up, before documents are read.
#pragma once

#include <string_view>

namespace kelvara {

class TClassInfo;

class TClassRegistry {
public:
    // Registering a class again, or another class of the same name, keeps the first.
    static void RegisterClass(const TClassInfo& cls);
    static const TClassInfo* FindClass(std::string_view name);
};

template <class... T>
void RegisterClasses()
{
    (TClassRegistry::RegisterClass(T::StaticClass()), ...);
}

}  // namespace kelvara
