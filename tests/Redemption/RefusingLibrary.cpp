// Test libraries that stand where the automation library should: built once as a library whose
// class factory refuses in each of the ways a caller must tell apart, and once (KELVARA_NO_EXPORT)
// as a library that lacks the class-object routine.
#include "Redemption/RedemptionInterfaces.h"
#include "olk/ClassFactory.h"

using namespace kelvara;

#ifdef KELVARA_NO_EXPORT

extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 42; }

#else

namespace {

// An object without the interfaces its class promises.
class Bare : public olk::ComObject<olk::IUnknown> {};

class RefusingFactory : public olk::ComObject<olk::IClassFactory> {
public:
    explicit RefusingFactory(const olk::CLSID& clsid) : clsid_(clsid) {}

    olk::HRESULT CreateInstance(olk::IUnknown*, const olk::IID& iid, void** object) override
    {
        *object = nullptr;
        if (clsid_ == CLSID_SafeMailItem) return olk::CO_E_WRONGOSFORAPP;
        if (clsid_ == CLSID_MAPIUtils) return olk::E_ACCESSDENIED;
        return olk::MakeComObject<Bare>()->QueryInterface(iid, object);
    }
    olk::HRESULT LockServer(bool) override { return olk::S_OK; }

private:
    olk::CLSID clsid_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) olk::HRESULT DllGetClassObject(const olk::CLSID& clsid,
                                                                                 const olk::IID& iid,
                                                                                 void** object)
{
    return olk::CallGuarded(
        [&] { return olk::MakeComObject<RefusingFactory>(clsid)->QueryInterface(iid, object); });
}

#endif
