/*
 * Keeps a mail item's data and serves it through COM-style calls that return an HRESULT. Subject,
 * body and recipients live only in the MAPI object, so a change made through the item's own calls
 * also shows in the object from get_MAPIObject, and the other way round. Sender, times and header
 * fields are set at construction, and the item keeps its own copies for Describe. Save and Display
 * store and open nothing: they pass Describe's text to the report callback.
 */
#include "mailhost/MailItem.h"

#include <algorithm>
#include <utility>

namespace kelvara::mailhost {

using namespace olk;

std::string FormatUtc(TDateTime value)
{
    // "nn" is the minutes, because "mm" already means the month. The value is printed as it
    // stands, with no time zone conversion here.
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

void MapiMessage::Set(std::uint32_t tag, Variant value)
{
    // Replacing in place keeps each tag unique and leaves the order of first setting, which
    // GetPropList follows.
    if (olk::Variant* found = Find(tag)) *found = std::move(value);
    else properties_.emplace_back(tag, std::move(value));
}

const olk::Variant* MapiMessage::Find(std::uint32_t tag) const
{
    // The whole tag is compared, including the type in its low 16 bits, so the _W and _A forms of
    // one property are two separate entries.
    for (const auto& [propertyTag, value] : properties_)
        if (propertyTag == tag) return &value;
    return nullptr;
}

olk::Variant* MapiMessage::Find(std::uint32_t tag)
{
    // as_const picks the const overload; without it this function would call itself without end.
    return const_cast<olk::Variant*>(std::as_const(*this).Find(tag));
}

std::string MapiMessage::Text(std::uint32_t tag) const
{
    const olk::Variant* found = Find(tag);
    // A property that holds something other than text, such as a date, reads as empty just like a
    // missing one.
    const std::string* text = found ? std::get_if<std::string>(&found->value()) : nullptr;
    return text ? *text : std::string();
}

HRESULT MapiMessage::GetProp(std::uint32_t tag, Variant* value)
{
    // The output is emptied before the lookup, so a caller who gets MAPI_E_NOT_FOUND never sees an
    // earlier value.
    if (!value) return E_POINTER;
    *value = Variant();
    const olk::Variant* found = Find(tag);
    if (!found) return MAPI_E_NOT_FOUND;
    return CallGuarded([&] { *value = *found; });
}

HRESULT MapiMessage::SetProp(std::uint32_t tag, const Variant& value)
{
    // The low 16 bits of a tag are its type. The value must also really hold a string, since
    // Text() would read anything else as empty.
    if ((tag & 0xFFFF) != PT_UNICODE || value.VarType() != VT_BSTR || !std::holds_alternative<std::string>(value.value())) {
        return E_INVALIDARG;
    }
    return CallGuarded([&] { Set(tag, value); });
}

HRESULT MapiMessage::AddRecipient(const std::string& address)
{
    return recipients_->Add(address);
}

HRESULT MapiMessage::GetPropList(bool unicode, std::vector<std::uint32_t>* tags)
{
    if (!tags) return E_POINTER;
    return CallGuarded([&] {
        tags->clear();
        for (const auto& [tag, value] : properties_) {
            const bool text = (tag & 0xFFFF) == PT_UNICODE || (tag & 0xFFFF) == PT_STRING8;
            // One entry per property: its text form of the kind asked for.
            if (text && (tag & 0xFFFF) != (unicode ? PT_UNICODE : PT_STRING8)) {
                // Keeps the property id in the high 16 bits and swaps the type: 0x0037001F
                // (PT_UNICODE) becomes 0x0037001E when unicode is false. The duplicate check
                // matters for the transport headers, which are stored in both forms but must be
                // listed once.
                const std::uint32_t other = (tag & 0xFFFF0000) | (unicode ? PT_UNICODE : PT_STRING8);
                if (std::find(tags->begin(), tags->end(), other) == tags->end()) tags->push_back(other);
                continue;
            }
            if (std::find(tags->begin(), tags->end(), tag) == tags->end()) tags->push_back(tag);
        }
    });
}

MailItem::MailItem(Report report)
    : mapi_(MakeComObject<MapiMessage>()),
      attachments_(MakeComObject<Attachments>()),
      report_(std::move(report))
{
}

// Takes the message by value and empties it field by field, so each part may be read only before
// its move. Sender and subject become properties only when they are not empty.
MailItem::MailItem(EmlMessage message, int itemClass, bool withoutHeaders, Report report)
    : MailItem(std::move(report))
{
    // Moved, not copied: a message's header block can be as large as its file.
    fileName_ = std::move(message.FileName);
    class_ = itemClass;
    sender_ = std::move(message.SenderName);
    submitTime_ = message.SubmitTime;
    deliveryTime_ = message.DeliveryTime;
    if (!withoutHeaders) fields_ = std::move(message.Fields);
    // Reads sender_, not message.SenderName, which was moved from above.
    if (!sender_.empty()) mapi_->Set(PR_SENDER_NAME_W, Variant::FromString(sender_));
    if (!message.Subject.empty()) mapi_->Set(PR_SUBJECT_W, Variant::FromString(std::move(message.Subject)));
    if (!withoutHeaders) {
        // Set even when the text is empty, so GetProp finds the headers of each item made with
        // them; withoutHeaders makes it answer MAPI_E_NOT_FOUND instead.
        mapi_->Set(PR_TRANSPORT_MESSAGE_HEADERS_W, Variant::FromString(std::move(message.TransportHeaders)));
        mapi_->Set(PR_TRANSPORT_MESSAGE_HEADERS_A, Variant::FromString(std::move(message.TransportHeaders8)));
    }
    // A message without this time gets no property at all, and Describe prints "-" for it.
    if (submitTime_) mapi_->Set(PR_CLIENT_SUBMIT_TIME, Variant::FromDate(*submitTime_));
    if (deliveryTime_) mapi_->Set(PR_MESSAGE_DELIVERY_TIME, Variant::FromDate(*deliveryTime_));
}

HRESULT MailItem::get_Class(int* itemClass)
{
    return ReturnValue(class_, itemClass);
}

HRESULT MailItem::get_MAPIObject(IUnknown** mapiObject)
{
    if (!mapiObject) return E_POINTER;
    *mapiObject = mapi_->Identity();
    // The raw pointer handed out carries a reference of its own, which the caller must release.
    mapi_->AddRef();
    return S_OK;
}

HRESULT MailItem::get_Subject(std::string* subject)
{
    // A missing subject is returned as empty text, not as an error; get_Body does the same.
    return CallGuarded([&] { return ReturnValue(mapi_->Text(PR_SUBJECT_W), subject); });
}

HRESULT MailItem::put_Subject(const std::string& subject)
{
    return CallGuarded([&] { mapi_->Set(PR_SUBJECT_W, Variant::FromString(subject)); });
}

HRESULT MailItem::get_Body(std::string* body)
{
    return CallGuarded([&] { return ReturnValue(mapi_->Text(PR_BODY_W), body); });
}

HRESULT MailItem::put_Body(const std::string& body)
{
    return CallGuarded([&] { mapi_->Set(PR_BODY_W, Variant::FromString(body)); });
}

HRESULT MailItem::get_Recipients(IRecipients** recipients)
{
    return ReturnInterface<IRecipients>(&mapi_->RecipientList(), recipients);
}

HRESULT MailItem::get_Attachments(IAttachments** attachments)
{
    return ReturnInterface<IAttachments>(attachments_.get(), attachments);
}

HRESULT MailItem::Save()
{
    return CallGuarded([&] { report_("[mail item saved to the drafts]\n" + Describe()); });
}

HRESULT MailItem::Display(bool modal)
{
    // modal changes only the reported text; no window opens here.
    return CallGuarded([&] { report_(std::string("[mail item displayed") + (modal ? ", modal" : "") + "]\n" + Describe()); });
}

std::string MailItem::Describe() const
{
    std::string text;
    const auto line = [&](const std::string& name, const std::string& value) { text += name + ": " + value + "\n"; };
    if (!fileName_.empty()) line("file", fileName_);
    line("class", std::to_string(class_));
    line("sender", sender_);
    line("subject", Subject());
    line("submit", submitTime_ ? FormatUtc(*submitTime_) : "-");
    line("delivery", deliveryTime_ ? FormatUtc(*deliveryTime_) : "-");
    // Read from the MAPI object, so addresses added through its AddRecipient are listed too.
    for (const auto& address : mapi_->RecipientList().Texts) line("to", address);
    for (const auto& path : attachments_->Texts) line("attachment", path);
    if (const std::string body = mapi_->Text(PR_BODY_W); !body.empty()) line("body", body);
    for (const auto& [name, value] : fields_) line("field", name + ": " + value);
    return text;
}

}  // namespace kelvara::mailhost
