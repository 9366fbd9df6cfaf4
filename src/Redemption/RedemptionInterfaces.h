// The interfaces of the Outlook-automation library that this system calls, as the library
// publishes them (the stand-in library of Redemption/library implements them). Every call returns
// an HRESULT; nothing is thrown across.
#pragma once

#include <cstdint>
#include <string>

#include "olk/Unknown.h"
#include "olk/Variant.h"

namespace kelvara {

// A MAPI property tag: the property's identifier in the high word, its type in the low word.
using TPropTag = std::uint32_t;

struct ISafeRecipients : olk::IUnknown {
    using Base = olk::IUnknown;
    static constexpr olk::GUID Iid = olk::MakeGuid("{9FA828F1-D076-4CFF-AD6C-3B42FE083D16}");

    // Adds one recipient (an address or a name to resolve) to the item's "To" line.
    virtual olk::HRESULT Add(const std::string& address) = 0;
};

// Sets what the mail program would otherwise guard with a security prompt on one of its mail items.
struct ISafeMailItem : olk::IUnknown {
    using Base = olk::IUnknown;
    static constexpr olk::GUID Iid = olk::MakeGuid("{0A95BE2D-1543-46BE-AD6D-18653034BF87}");

    // The mail item the safe item works on (the mail program's item; nullptr before put_Item).
    virtual olk::HRESULT get_Item(olk::IUnknown** item) = 0;
    virtual olk::HRESULT put_Item(olk::IUnknown* item) = 0;
    virtual olk::HRESULT get_Recipients(ISafeRecipients** recipients) = 0;
    virtual olk::HRESULT put_Body(const std::string& body) = 0;
};

// Property tags of a MAPI object, indexed from 1.
struct IPropTagList : olk::IUnknown {
    using Base = olk::IUnknown;
    static constexpr olk::GUID Iid = olk::MakeGuid("{A6F85887-CB49-4421-9545-720FB12A36AD}");

    virtual olk::HRESULT get_Count(std::int32_t* count) = 0;
    virtual olk::HRESULT get_Item(std::int32_t index, TPropTag* tag) = 0;
};

struct IMAPIUtils : olk::IUnknown {
    using Base = olk::IUnknown;
    static constexpr olk::GUID Iid = olk::MakeGuid("{D45B0772-5801-4E61-9CBA-84120557A4D7}");

    // One property of a MAPI object (an item's MAPIObject) by its tag; an empty Variant when the
    // object lacks it.
    virtual olk::HRESULT GetProperty(olk::IUnknown* mapiObject, TPropTag tag, olk::Variant* value) = 0;
    // The tags of every property the object has, with Unicode text types when unicode is set.
    virtual olk::HRESULT GetPropertyTags(olk::IUnknown* mapiObject, bool unicode, IPropTagList** tags) = 0;
    // Releases what the library keeps of the MAPI session.
    virtual olk::HRESULT Cleanup() = 0;
};

// The classes the stand-in library serves.
inline constexpr olk::CLSID CLSID_SafeMailItem = olk::MakeGuid("{741BEEFD-AEC0-4AFF-84AF-4F61D15F5526}");
inline constexpr olk::CLSID CLSID_MAPIUtils = olk::MakeGuid("{4A5E947E-C407-4DCC-A0B5-5658E457153B}");

}  // namespace kelvara
