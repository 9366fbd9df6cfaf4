// The host's mail items: one read from an .eml file (a received message with its MAPI object), or
// a new one made by CreateItem, which keeps what it is given and prints what it is asked to do.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mailhost/EmlMessage.h"
#include "olk/CallGuard.h"
#include "olk/ComObject.h"
#include "olk/MapiMessage.h"
#include "olk/Outlook.h"

namespace kelvara::mailhost {

// A mail item's recipients (addresses) or attachments (file paths): a list of texts.
template <class Interface>
class TextList : public olk::ComObject<Interface> {
public:
    olk::HRESULT get_Count(int* count) override { return olk::ReturnValue(static_cast<int>(Texts.size()), count); }
    olk::HRESULT Item(int index, std::string* text) override
    {
        if (index < 1 || index > static_cast<int>(Texts.size())) return olk::DISP_E_BADINDEX;
        return olk::CallGuarded([&] { return olk::ReturnValue(Texts[index - 1], text); });
    }
    olk::HRESULT Add(const std::string& text) override
    {
        return olk::CallGuarded([&] { Texts.push_back(text); });
    }

    std::vector<std::string> Texts;
};

using Recipients = TextList<olk::IRecipients>;
using Attachments = TextList<olk::IAttachments>;

// The MAPI object of an item: its properties by tag (the item's subject and body among them) and
// its recipients, which the automation library's safe item changes as the item's own calls do.
class MapiMessage : public olk::ComObject<olk::IMAPIMessage> {
public:
    // Sets or replaces the property tag.
    void Set(std::uint32_t tag, olk::Variant value);
    // The text of property tag; empty when the message lacks it.
    std::string Text(std::uint32_t tag) const;
    Recipients& RecipientList() { return *recipients_; }

    olk::HRESULT GetProp(std::uint32_t tag, olk::Variant* value) override;
    olk::HRESULT GetPropList(bool unicode, std::vector<std::uint32_t>* tags) override;
    // Takes text properties (PT_UNICODE as VT_BSTR) only.
    olk::HRESULT SetProp(std::uint32_t tag, const olk::Variant& value) override;
    olk::HRESULT AddRecipient(const std::string& address) override;

private:
    // The value of property tag; nullptr when the message lacks it.
    const olk::Variant* Find(std::uint32_t tag) const;
    olk::Variant* Find(std::uint32_t tag);

    std::vector<std::pair<std::uint32_t, olk::Variant>> properties_;
    olk::ComPtr<Recipients> recipients_ = olk::MakeComObject<Recipients>();
};

class MailItem : public olk::ComObject<olk::IMailItem> {
public:
    // Where Save and Display report (the host's output).
    using Report = std::function<void(const std::string& line)>;

    // A new item of class olMail.
    explicit MailItem(Report report);
    // The item of a received message: its class (43, 46, 47 or 53), its MAPI properties, and
    // without transport headers when withoutHeaders.
    MailItem(EmlMessage message, int itemClass, bool withoutHeaders, Report report);

    olk::HRESULT get_Class(int* itemClass) override;
    olk::HRESULT get_MAPIObject(olk::IUnknown** mapiObject) override;
    olk::HRESULT get_Subject(std::string* subject) override;
    olk::HRESULT put_Subject(const std::string& subject) override;
    olk::HRESULT get_Body(std::string* body) override;
    olk::HRESULT put_Body(const std::string& body) override;
    olk::HRESULT get_Recipients(olk::IRecipients** recipients) override;
    olk::HRESULT get_Attachments(olk::IAttachments** attachments) override;
    olk::HRESULT Save() override;
    olk::HRESULT Display(bool modal) override;

    const std::string& FileName() const { return fileName_; }
    const std::string& SenderName() const { return sender_; }
    std::string Subject() const { return mapi_->Text(olk::PR_SUBJECT_W); }
    // The item as text: its file, class, sender, subject, times and header fields, one per line.
    std::string Describe() const;

private:
    std::string fileName_;
    int class_ = olk::olMail;
    std::string sender_;
    std::optional<TDateTime> submitTime_, deliveryTime_;
    std::vector<std::pair<std::string, std::string>> fields_;
    olk::ComPtr<MapiMessage> mapi_;  // also holds the subject, the body and the recipients
    olk::ComPtr<Attachments> attachments_;
    Report report_;
};

// "2015-11-02 23:20:30" (UTC), the form the host prints times in.
std::string FormatUtc(TDateTime value);

}  // namespace kelvara::mailhost
