// The class factory a library hands out for each class it serves, and the entry points by which
// a host or a registration tool reaches the library.
#pragma once

#include "olk/CallGuard.h"
#include "olk/ComObject.h"

namespace kelvara::olk {

struct IClassFactory : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{00000001-0000-0000-C000-000000000046}");

    // A new object of the factory's class as interface iid. An outer object (aggregation) is not
    // supported: CLASS_E_NOAGGREGATION.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    // Keeps the library loaded while lock is held (counted).
    virtual HRESULT LockServer(bool lock) = 0;
};

// The library's exports, looked up by these names (extern "C", so unmangled):
//   HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object);
//   HRESULT DllCanUnloadNow();     S_OK when no object of the library is alive, else S_FALSE
//   HRESULT DllRegisterServer();   the library records itself in the registry store
//   HRESULT DllUnregisterServer();
// DllGetClassObject answers CLASS_E_CLASSNOTAVAILABLE for a class it does not serve.
using DllGetClassObjectFunction = HRESULT(const CLSID& clsid, const IID& iid, void** object);
using DllCanUnloadNowFunction = HRESULT();
using DllRegisterServerFunction = HRESULT();
using DllUnregisterServerFunction = HRESULT();

inline constexpr char kDllGetClassObject[] = "DllGetClassObject";
inline constexpr char kDllCanUnloadNow[] = "DllCanUnloadNow";
inline constexpr char kDllRegisterServer[] = "DllRegisterServer";
inline constexpr char kDllUnregisterServer[] = "DllUnregisterServer";

// A factory that makes T with its default constructor; T is a ComObject. counter, when given,
// counts the server locks (for DllCanUnloadNow).
template <class T>
class ClassFactory : public ComObject<IClassFactory> {
public:
    explicit ClassFactory(std::atomic<long>* counter = nullptr) : counter_(counter) {}

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return CallGuarded([&] {
            ComPtr<T> instance = MakeComObject<T>();
            return instance->QueryInterface(iid, object);
        });
    }
    HRESULT LockServer(bool lock) override
    {
        if (counter_) lock ? ++*counter_ : --*counter_;
        return S_OK;
    }

private:
    std::atomic<long>* counter_;
};

}  // namespace kelvara::olk
