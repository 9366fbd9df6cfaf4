// The root of every interface between the mail host, the add-in and the libraries they load:
// reference counting and asking an object for another of its interfaces by identifier.
//
// An interface is a struct of pure virtual functions that derives from exactly one other interface,
// names it as Base and carries its identifier as Iid. Every call returns an HRESULT (or a count)
// and lets no C++ exception out, since caller and object may live in different libraries. Text
// crosses as UTF-8 std::string. Objects are destroyed by their last Release, never by delete.
#pragma once

#include <cstdint>

#include "olk/Guid.h"
#include "olk/HResult.h"

namespace kelvara::olk {

struct IUnknown {
    static constexpr GUID Iid = MakeGuid("{00000000-0000-0000-C000-000000000046}");

    // Stores the object's interface iid into *object, counted, or nullptr with E_NOINTERFACE.
    // Asked for IUnknown, every interface of one object gives the same pointer.
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

}  // namespace kelvara::olk
