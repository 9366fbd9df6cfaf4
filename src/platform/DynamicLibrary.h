// A shared library loaded at run time, as the platform loads a DLL: by path, its exports looked up
// by name. The code stays mapped after the object is gone (RTLD_NODELETE), since objects and
// function pointers that the library handed out may outlive the handle; its symbols stay local
// to it (RTLD_LOCAL), so two libraries never bind to each other's copies of a helper.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace kelvara::platform {

class DynamicLibrary {
public:
    // The library at path, or none with the loader's reason in error.
    static std::unique_ptr<DynamicLibrary> Load(const std::string& path, std::string& error);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    const std::string& Path() const { return path_; }
    // The exported symbol name, or nullptr when the library has none of that name.
    void* Symbol(const char* name) const;
    // The export name as a function of type Function (a function type, not a pointer).
    template <class Function>
    Function* Export(const char* name) const
    {
        return reinterpret_cast<Function*>(Symbol(name));
    }

private:
    DynamicLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::string path_;
};

}  // namespace kelvara::platform
