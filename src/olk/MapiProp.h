// The MAPI object of a message (an item's MAPIObject): its properties read by property tag. The
// low 16 bits of a tag are the value's type, the high 16 bits the property's number.
#pragma once

#include <cstdint>
#include <vector>

#include "olk/Unknown.h"
#include "olk/Variant.h"

namespace kelvara::olk {

inline constexpr std::uint32_t PT_STRING8 = 0x001E;  // 8-bit text
inline constexpr std::uint32_t PT_UNICODE = 0x001F;  // text
inline constexpr std::uint32_t PT_SYSTIME = 0x0040;  // a point in time (UTC)

inline constexpr std::uint32_t PR_SENDER_NAME_W = 0x0C1A001F;
inline constexpr std::uint32_t PR_TRANSPORT_MESSAGE_HEADERS_W = 0x007D001F;
inline constexpr std::uint32_t PR_TRANSPORT_MESSAGE_HEADERS_A = 0x007D001E;
inline constexpr std::uint32_t PR_CLIENT_SUBMIT_TIME = 0x00390040;
inline constexpr std::uint32_t PR_ORIGINAL_SUBMIT_TIME = 0x004E0040;
inline constexpr std::uint32_t PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
inline constexpr std::uint32_t PR_CREATION_TIME = 0x30070040;
inline constexpr std::uint32_t PR_LAST_MODIFICATION_TIME = 0x30080040;
inline constexpr std::uint32_t PR_SUBJECT_W = 0x0037001F;

inline constexpr HRESULT MAPI_E_NOT_FOUND = detail::Code(0x8004010F);

struct IMAPIProp : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{8F3A1C52-6E0B-4D27-9A41-3C5E7B2D9F10}");

    // The value of the property tag: text (PT_UNICODE as UTF-8, PT_STRING8 as its bytes) as VT_BSTR,
    // a time as VT_DATE (UTC). MAPI_E_NOT_FOUND and an empty value when the object lacks it.
    virtual HRESULT GetProp(std::uint32_t tag, Variant* value) = 0;
    // The tags of the properties the object has; with unicode, text properties are listed as
    // PT_UNICODE, else as PT_STRING8.
    virtual HRESULT GetPropList(bool unicode, std::vector<std::uint32_t>* tags) = 0;
};

}  // namespace kelvara::olk
