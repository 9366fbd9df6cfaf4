// A message's MAPI object that can be changed: what the automation library's safe mail item sets
// on a mail program's item without the program's security prompts.
#pragma once

#include <string>

#include "olk/MapiProp.h"

namespace kelvara::olk {

inline constexpr std::uint32_t PR_BODY_W = 0x1000001F;

struct IMAPIMessage : IMAPIProp {
    using Base = IMAPIProp;
    static constexpr GUID Iid = MakeGuid("{9D4BCEA9-F35C-48C5-99F0-1CE717C5ACDF}");

    // Sets the property tag to value (PT_UNICODE text as VT_BSTR in UTF-8); E_INVALIDARG for a
    // type the message does not take.
    virtual HRESULT SetProp(std::uint32_t tag, const Variant& value) = 0;
    // Adds a recipient to the message's "To" line.
    virtual HRESULT AddRecipient(const std::string& address) = 0;
};

}  // namespace kelvara::olk
