#include "Redemption/library/SafeMailItem.h"

#include "Redemption/library/Guarded.h"
#include "Redemption/library/ItemMessage.h"

namespace kelvara::redemption {

namespace {

class TSafeRecipients : public olk::ComObject<ISafeRecipients> {
public:
    explicit TSafeRecipients(olk::ComPtr<olk::IMAPIMessage> message) : message_(std::move(message)) {}

    olk::HRESULT Add(const std::string& address) override
    {
        return Guarded("Recipients.Add", [&] { return message_->AddRecipient(address); });
    }

private:
    olk::ComPtr<olk::IMAPIMessage> message_;
};

}  // namespace

olk::HRESULT TSafeMailItem::get_Item(olk::IUnknown** item)
{
    if (!item) return olk::E_POINTER;
    *item = item_.get();
    if (*item) (*item)->AddRef();
    return olk::S_OK;
}

olk::HRESULT TSafeMailItem::put_Item(olk::IUnknown* item)
{
    return Guarded("Item", [&] {
        olk::ComPtr<olk::IMAPIMessage> message = MessageOfItem(item);
        if (!message) return olk::E_INVALIDARG;
        item_ = olk::ComPtr<olk::IUnknown>(item);
        message_ = std::move(message);
        return olk::S_OK;
    });
}

olk::HRESULT TSafeMailItem::get_Recipients(ISafeRecipients** recipients)
{
    return Guarded("Recipients", [&] {
        if (!recipients) return olk::E_POINTER;
        *recipients = nullptr;
        if (!message_) return olk::E_UNEXPECTED;
        *recipients = olk::MakeComObject<TSafeRecipients>(message_).Detach();
        return olk::S_OK;
    });
}

olk::HRESULT TSafeMailItem::put_Body(const std::string& body)
{
    return Guarded("Body", [&] {
        if (!message_) return olk::E_UNEXPECTED;
        return message_->SetProp(olk::PR_BODY_W, olk::Variant::FromString(body));
    });
}

}  // namespace kelvara::redemption
