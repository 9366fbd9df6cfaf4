#include "Redemption/library/MAPIUtils.h"

#include <vector>

#include "Redemption/library/Guarded.h"
#include "olk/MapiProp.h"

namespace kelvara::redemption {

namespace {

class TPropTagList : public olk::ComObject<IPropTagList> {
public:
    explicit TPropTagList(std::vector<std::uint32_t> tags) : tags_(std::move(tags)) {}

    olk::HRESULT get_Count(std::int32_t* count) override
    {
        if (!count) return olk::E_POINTER;
        *count = static_cast<std::int32_t>(tags_.size());
        return olk::S_OK;
    }
    olk::HRESULT get_Item(std::int32_t index, TPropTag* tag) override
    {
        if (!tag) return olk::E_POINTER;
        if (index < 1 || static_cast<std::size_t>(index) > tags_.size()) return olk::DISP_E_BADINDEX;
        *tag = tags_[static_cast<std::size_t>(index - 1)];
        return olk::S_OK;
    }

private:
    std::vector<std::uint32_t> tags_;
};

olk::ComPtr<olk::IMAPIProp> PropsOf(olk::IUnknown* mapiObject)
{
    olk::ComPtr<olk::IMAPIProp> props;
    if (mapiObject) olk::ComPtr<olk::IUnknown>(mapiObject).As(props);
    return props;
}

}  // namespace

olk::HRESULT TMAPIUtils::GetProperty(olk::IUnknown* mapiObject, TPropTag tag, olk::Variant* value)
{
    return Guarded("GetProperty", [&] {
        if (!value) return olk::E_POINTER;
        *value = olk::Variant();
        const auto props = PropsOf(mapiObject);
        if (!props) return olk::E_INVALIDARG;
        olk::Variant result;
        const olk::HRESULT hr = props->GetProp(tag, &result);
        // A property the object lacks is an answer (empty), not a failure: callers try the next tag.
        if (hr == olk::MAPI_E_NOT_FOUND) return olk::S_OK;
        if (olk::SUCCEEDED(hr)) *value = std::move(result);
        return hr;
    });
}

olk::HRESULT TMAPIUtils::GetPropertyTags(olk::IUnknown* mapiObject, bool unicode, IPropTagList** tags)
{
    return Guarded("GetPropertyTags", [&] {
        if (!tags) return olk::E_POINTER;
        *tags = nullptr;
        const auto props = PropsOf(mapiObject);
        if (!props) return olk::E_INVALIDARG;
        std::vector<std::uint32_t> list;
        if (const olk::HRESULT hr = props->GetPropList(unicode, &list); olk::FAILED(hr)) return hr;
        *tags = olk::MakeComObject<TPropTagList>(std::move(list)).Detach();
        return olk::S_OK;
    });
}

olk::HRESULT TMAPIUtils::Cleanup() { return olk::S_OK; }

}  // namespace kelvara::redemption
