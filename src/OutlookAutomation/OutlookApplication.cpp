/*
 * Offers a mail program's automation objects over a draft held in memory. The application object
 * creates mail items; an item owns one TMailDraft and hands out its recipient list, attachment
 * list and MAPI object, which share that draft, so a change made through one is seen through the
 * others. Most members run their work inside Guarded, which turns exceptions into result codes and
 * leaves the reason for the caller. Save writes the draft to a file and remembers its name;
 * Display opens the composer, and can point the user to that file only if Save succeeded before.
 */
#include "OutlookAutomation/OutlookApplication.h"

#include <memory>

#include "Common/Logging.h"
#include "CommonUtils/MessageDialogs.h"
#include "OutlookAutomation/MailDraft.h"
#include "olk/CallGuard.h"
#include "olk/ComObject.h"
#include "olk/ErrorInfo.h"
#include "olk/MapiMessage.h"
#include "platform/FileStream.h"
#include "platform/ShellExecute.h"

namespace kelvara::outlook {

namespace {

using olk::HRESULT;

// Runs an automation call guarded: a failure is logged with its reason and answered as a code, the
// reason left for the caller (olk::GetErrorInfo); any other outcome leaves none.
template <class Call>
HRESULT Guarded(const char* member, Call&& call) noexcept
{
    std::string error;
    const HRESULT hr = olk::CallGuarded(std::forward<Call>(call), &error);
    if (!error.empty()) Log(std::string("Mail automation: ") + member + ": " + error, lvError);
    // The reason is stored after a success too, with an empty text, so that the reason of an
    // earlier call is not taken for this one's. Logging comes first because the text is moved away
    // here. An exception from storing it is dropped: the function is noexcept, and hr already
    // tells the caller the outcome.
    try {
        olk::SetErrorInfo(std::move(error));
    } catch (...) {
    }
    return hr;
}

using TSharedDraft = std::shared_ptr<TMailDraft>;

// The draft's recipients or attachments as Outlook's collection of them, counted from 1.
template <class Interface>
class TDraftList : public olk::ComObject<Interface> {
public:
    using TList = std::vector<std::string> TMailDraft::*;
    // accept, when given, raises for an entry that cannot be added.
    TDraftList(TSharedDraft draft, TList list, const char* name, void (*accept)(const std::string&) = nullptr)
        : draft_(std::move(draft)), list_(list), name_(name), accept_(accept)
    {
    }

    HRESULT get_Count(int* count) override
    {
        if (!count) return olk::E_POINTER;
        *count = static_cast<int>(entries().size());
        return olk::S_OK;
    }
    HRESULT Item(int index, std::string* entry) override
    {
        return Guarded(name_, [&] {
            if (!entry) return olk::E_POINTER;
            // Testing for less than 1 first keeps a negative index out of the unsigned cast. With
            // two entries, 1 and 2 are valid, while 0 and 3 give DISP_E_BADINDEX and leave *entry
            // as it was.
            if (index < 1 || static_cast<std::size_t>(index) > entries().size()) return olk::DISP_E_BADINDEX;
            *entry = entries()[static_cast<std::size_t>(index - 1)];
            return olk::S_OK;
        });
    }
    HRESULT Add(const std::string& entry) override
    {
        return Guarded(name_, [&] {
            // The check comes before the push, so an entry it raises for is not in the list
            // afterwards. Without a check any text is taken, empty or repeated.
            if (accept_) accept_(entry);
            entries().push_back(entry);
        });
    }

private:
    // The member pointer is applied to the draft at each call instead of keeping a reference to
    // the vector, so one class serves both Recipients and Attachments.
    std::vector<std::string>& entries() { return (*draft_).*list_; }

    // Shared ownership lets a caller keep using the list after releasing the mail item it came
    // from.
    TSharedDraft draft_;
    TList list_;
    // Only the pointer is kept, so the name must outlive the list; the mail item passes string
    // literals.
    const char* name_;
    void (*accept_)(const std::string&);
};

// A file that cannot be attached fails at once, as it would in the mail program.
void AcceptAttachment(const std::string& path) { platform::ReadRegularFile(path); }

// The item's MAPI object: the draft's subject and body as properties, its recipients.
class TDraftMessage : public olk::ComObject<olk::IMAPIMessage> {
public:
    explicit TDraftMessage(TSharedDraft draft) : draft_(std::move(draft)) {}

    HRESULT GetProp(std::uint32_t tag, olk::Variant* value) override
    {
        // The output is emptied before the lookup, so a tag that is not found leaves an empty
        // Variant and not the caller's old value.
        if (!value) return olk::E_POINTER;
        *value = olk::Variant();
        return Guarded("MAPIObject.GetProp", [&] {
            if (const std::string* text = Text(tag)) {
                *value = olk::Variant::FromString(*text);
                return olk::S_OK;
            }
            return olk::MAPI_E_NOT_FOUND;
        });
    }
    HRESULT GetPropList(bool unicode, std::vector<std::uint32_t>* tags) override
    {
        if (!tags) return olk::E_POINTER;
        return Guarded("MAPIObject.GetPropList", [&] {
            // The high word of a tag is the property and the low word its type, so the type is
            // swapped by masking. For the subject, 0x0037001F becomes 0x0037001E when unicode is
            // false.
            const std::uint32_t type = unicode ? olk::PT_UNICODE : olk::PT_STRING8;
            *tags = {(olk::PR_SUBJECT_W & 0xFFFF0000) | type, (olk::PR_BODY_W & 0xFFFF0000) | type};
        });
    }
    HRESULT SetProp(std::uint32_t tag, const olk::Variant& value) override
    {
        return Guarded("MAPIObject.SetProp", [&] {
            std::string* text = Text(tag);
            const auto* string = std::get_if<std::string>(&value.value());
            // The tag must be one that Text knows, and the Variant must both be marked VT_BSTR and
            // really hold a string. Otherwise the draft stays unchanged and the caller gets
            // E_INVALIDARG.
            if (!text || value.VarType() != olk::VT_BSTR || !string) return olk::E_INVALIDARG;
            *text = *string;
            return olk::S_OK;
        });
    }
    HRESULT AddRecipient(const std::string& address) override
    {
        // Goes into the same vector that the item's Recipients list shows, so its count grows as
        // well.
        return Guarded("MAPIObject.AddRecipient", [&] { draft_->Recipients.push_back(address); });
    }

private:
    std::string* Text(std::uint32_t tag)
    {
        // The whole tag is compared, type word included. A null result means that the draft has no
        // such property; otherwise the pointer leads into the draft itself, so SetProp writes
        // through it.
        if (tag == olk::PR_SUBJECT_W) return &draft_->Subject;
        if (tag == olk::PR_BODY_W) return &draft_->Body;
        return nullptr;
    }

    TSharedDraft draft_;
};

// A mail item and the owner of its draft. The objects it hands out get the shared pointer and not
// a copy of the draft, so text or recipients set through them are in what Save writes and Display
// opens.
class TDraftMailItem : public olk::ComObject<olk::IMailItem> {
public:
    HRESULT get_Class(int* itemClass) override
    {
        if (!itemClass) return olk::E_POINTER;
        *itemClass = olk::olMail;
        return olk::S_OK;
    }
    HRESULT get_MAPIObject(olk::IUnknown** mapiObject) override
    {
        if (!mapiObject) return olk::E_POINTER;
        // Detach gives the new object's reference to the caller, who has to release it. If the
        // creation throws, the assignment is not reached and Guarded reports the failure.
        return Guarded("MAPIObject",
                       [&] { *mapiObject = olk::MakeComObject<TDraftMessage>(draft_).Detach(); });
    }
    HRESULT get_Subject(std::string* subject) override { return Get("Subject", subject, draft_->Subject); }
    HRESULT put_Subject(const std::string& subject) override
    {
        return Put("Subject", draft_->Subject, subject);
    }
    HRESULT get_Body(std::string* body) override { return Get("Body", body, draft_->Body); }
    HRESULT put_Body(const std::string& body) override { return Put("Body", draft_->Body, body); }
    HRESULT get_Recipients(olk::IRecipients** recipients) override
    {
        if (!recipients) return olk::E_POINTER;
        return Guarded("Recipients", [&] {
            *recipients = olk::MakeComObject<TDraftList<olk::IRecipients>>(draft_, &TMailDraft::Recipients,
                                                                           "Recipients")
                              .Detach();
        });
    }
    HRESULT get_Attachments(olk::IAttachments** attachments) override
    {
        if (!attachments) return olk::E_POINTER;
        // Unlike the recipients, the attachments get a check: AcceptAttachment reads the file when
        // it is added, so a bad path fails in Add and not later in Save.
        return Guarded("Attachments", [&] {
            *attachments = olk::MakeComObject<TDraftList<olk::IAttachments>>(draft_, &TMailDraft::Attachments,
                                                                             "Attachments", AcceptAttachment)
                               .Detach();
        });
    }
    HRESULT Save() override
    {
        return Guarded("Save", [&] {
            // When SaveDraft throws, the assignment does not happen, so savedAs_ keeps the name of
            // the last successful save or stays empty.
            savedAs_ = SaveDraft(*draft_, DraftsFolder());
            Log("Mail draft saved as " + savedAs_);
        });
    }
    HRESULT Display(bool) override
    {
        // The composer runs on its own; it is never waited for beyond its start. When it cannot be
        // opened the user is told where the draft lies, since no mail window will show it.
        return Guarded("Display", [&] {
            const int result = OpenInMailComposer(*draft_);
            // Results follow the ShellExecute convention: above 32 the start succeeded, 32 and
            // below are error codes.
            if (result > 32) return;
            const std::string reason = platform::ShellResultReason(result);
            ShowWarningMessage("The mail program could not be opened (" + reason + ")." +
                               (savedAs_.empty() ? std::string()
                                                 : "\nThe e-mail was saved as\n" + savedAs_ +
                                                       "\nso that it can be sent from there by hand."));
            // Raised after the user has been told, so that Guarded also logs the failure and the
            // caller gets a failing code with the reason.
            throw Exception("the mail composer xdg-email failed: " + reason);
        });
    }

private:
    static HRESULT Get(const char* member, std::string* out, const std::string& value)
    {
        if (!out) return olk::E_POINTER;
        return Guarded(member, [&] { *out = value; });
    }
    static HRESULT Put(const char* member, std::string& field, const std::string& value)
    {
        return Guarded(member, [&] { field = value; });
    }

    TSharedDraft draft_ = std::make_shared<TMailDraft>();
    std::string savedAs_;  // the draft's file once saved
};

class TAutomationNameSpace : public olk::ComObject<olk::INameSpace> {
public:
    // There is no profile to log on to: the desktop's mail program has its own.
    HRESULT Logon() override { return olk::S_OK; }
};

// The root object from which a caller reaches everything else. It holds no state, so items created
// from it are independent of each other and of its lifetime.
class TAutomationApplication : public olk::ComObject<olk::IOutlookApplication> {
public:
    HRESULT get_Version(std::string* version) override
    {
        if (!version) return olk::E_POINTER;
        return Guarded("Version", [&] { *version = "16.0.0.0"; });
    }
    // No windows: the automation object has no user interface of its own.
    HRESULT get_ActiveWindow(olk::IOutlookWindow** window) override { return None(window); }
    HRESULT get_ActiveExplorer(olk::IExplorer** explorer) override { return None(explorer); }
    HRESULT get_ActiveInspector(olk::IInspector** inspector) override { return None(inspector); }
    HRESULT GetNamespace(const std::string& type, olk::INameSpace** nameSpace) override
    {
        if (!nameSpace) return olk::E_POINTER;
        *nameSpace = nullptr;
        // The comparison is exact: "mapi" is refused as well. The output is already null by then,
        // so a refused caller holds no stale pointer.
        if (type != "MAPI") return olk::E_INVALIDARG;
        return Guarded("GetNamespace",
                       [&] { *nameSpace = olk::MakeComObject<TAutomationNameSpace>().Detach(); });
    }
    HRESULT CreateItem(int itemType, olk::IOutlookItem** item) override
    {
        if (!item) return olk::E_POINTER;
        *item = nullptr;
        // Mail items are the only kind that can be created; other item types answer E_NOTIMPL with
        // a null item.
        if (itemType != olk::olMailItem) return olk::E_NOTIMPL;
        return Guarded("CreateItem", [&] { *item = olk::MakeComObject<TDraftMailItem>().Detach(); });
    }

private:
    template <class T>
    static HRESULT None(T** out)
    {
        if (!out) return olk::E_POINTER;
        *out = nullptr;
        // S_FALSE is a success code, so a check for failure passes; a caller has to test the
        // returned pointer before using it.
        return olk::S_FALSE;
    }
};

}  // namespace

// Each call makes a separate object, and the returned pointer holds its reference.
olk::ComPtr<olk::IOutlookApplication> CreateOutlookApplication()
{
    return olk::MakeComObject<TAutomationApplication>();
}

}  // namespace kelvara::outlook
