/*
 * Composes the support or settings e-mail and leaves it open in the mail program. Attachments are
 * collected first, then a mail item is created and wrapped in a safe item; recipient and body go
 * through the safe item, subject and attachments through the mail item itself. The item is saved
 * before it is displayed, so a failed display still leaves a draft. Other failures leave through
 * OleCheck as exceptions.
 */
#include "Redemption/EmailUtils.h"

#include "Common/Logging.h"
#include "OutlookAutomation/OutlookApplication.h"
#include "Redemption/ComUtils.h"
#include "Redemption/RedemptionUtils.h"
#include "Redemption/TemporaryAttachments.h"
#include "olk/ErrorInfo.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/OleException.h"

namespace kelvara {

namespace {

// The subject endings begin with a space because they are joined directly to the program's name.
constexpr const char* kSupportSubject = " application support request";
constexpr const char* kSettingsSubject = " settings file";
constexpr const char* kSupportBody =
    "Please take a moment to describe what you're trying to do with %s.\r\nWe'll get back to you "
    "promptly:\r\n\r\n\r\n--\r\n%s version %s\r\n";
constexpr const char* kSettingsBody = "\r\n\r\n--\r\n%s version %s\r\n";
constexpr const char* kComponentLine = "%s version %s\r\n";
// Takes two arguments like kComponentLine, so the argument list keeps its length whether or not
// there is a second component.
constexpr const char* kNoComponentLine = "%s%s";
constexpr const char* kClosingLine = "Note: Your %s settings have been attached, but may not be visible";

}  // namespace

std::string SupportEmailSubject(const std::string& appName, bool toSupport)
{
    return appName + (toSupport ? kSupportSubject : kSettingsSubject);
}

std::string SupportEmailBody(const std::string& appName, const std::string& appVersion,
                             const std::string& extraName, const std::string& extraVersion, bool toSupport)
{
    const std::string component = extraName.empty() ? kNoComponentLine : kComponentLine;
    // Without a name the version is dropped too, so both placeholders print nothing. With "B" and
    // "2.0" the line reads "B version 2.0".
    const std::string version = extraName.empty() ? std::string() : extraVersion;
    if (toSupport) {
        // The arguments must match the placeholders of the joined text in number and order: three
        // in the support body, two in the component line, one in the closing line. The settings
        // body below has one fewer, as it does not open with the program's name.
        return Format(std::string(kSupportBody) + component + kClosingLine,
                      {appName, appName, appVersion, extraName, version, appName});
    }
    return Format(std::string(kSettingsBody) + component + kClosingLine,
                  {appName, appVersion, extraName, version, appName});
}

void SendOutlookEmail(const std::string& toAddress, const std::string& appName, const std::string& appVersion,
                      bool toSupport, const TGetAttachmentsEvent& getAttachments)
{
    TAttachmentFiles attachments;
    std::string extraName, extraVersion;
    // Runs before any mail object exists, so an exception from the callback leaves no draft
    // behind.
    if (getAttachments) getAttachments(attachments, extraName, extraVersion);

    olk::ComPtr<olk::IOutlookApplication> application = outlook::CreateOutlookApplication();
    olk::ComPtr<olk::INameSpace> nameSpace;
    OleCheck(application->GetNamespace("MAPI", nameSpace.put()), "Outlook.GetNamespace");
    OleCheck(nameSpace->Logon(), "Outlook.Logon");

    olk::ComPtr<ISafeMailItem> safeItem = CreateSafeMailItem();
    olk::ComPtr<olk::IOutlookItem> newItem;
    OleCheck(application->CreateItem(olk::olMailItem, newItem.put()), "Outlook.CreateItem");
    OleCheck(safeItem->put_Item(newItem.get()), "SafeMailItem.Item");
    olk::ComPtr<olk::IUnknown> itemBack;
    OleCheck(safeItem->get_Item(itemBack.put()), "SafeMailItem.Item");
    // The item is read back from the safe item and asked for IMailItem, so the steps below work on
    // the very item that the safe item holds.
    olk::ComPtr<olk::IMailItem> mailItem = itemBack.As<olk::IMailItem>();
    KELVARA_ASSERT(mailItem, "EmailUtils");

    if (toSupport) {
        olk::ComPtr<ISafeRecipients> recipients;
        OleCheck(safeItem->get_Recipients(recipients.put()), "SafeMailItem.Recipients");
        OleCheck(recipients->Add(toAddress), "SafeMailItem.Recipients.Add");
    }
    OleCheck(mailItem->put_Subject(SupportEmailSubject(appName, toSupport)), "MailItem.Subject");
    OleCheck(safeItem->put_Body(SupportEmailBody(appName, appVersion, extraName, extraVersion, toSupport)),
          "SafeMailItem.Body");

    olk::ComPtr<olk::IAttachments> mailAttachments;
    OleCheck(mailItem->get_Attachments(mailAttachments.put()), "MailItem.Attachments");
    for (const auto& attachment : attachments) {
        // The mail program reads an attachment after the e-mail is shown: a temporary file is kept
        // in a folder of its own until a later start instead of being deleted now.
        const std::string path =
            attachment.Temporary ? KeepTemporaryAttachment(attachment.FileName) : attachment.FileName;
        OleCheck(mailAttachments->Add(path), "MailItem.Attachments.Add");
    }

    // Saving comes first because Display can tell the user where the draft lies only once it has a
    // file. A failed save ends the function here, while a failed display is only logged.
    OleCheck(mailItem->Save(), "MailItem.Save");
    if (const olk::HRESULT hr = mailItem->Display(false); olk::FAILED(hr)) {
        const std::string reason = olk::GetErrorInfo();
        Log("The e-mail could not be displayed: 0x" + olk::HResultHex(hr) +
                (reason.empty() ? "" : ": " + reason),
            lvWarning);
    }

    nameSpace.reset();
    application.reset();
    CleanupMAPI();
}

void InitializeEmailUtilsUnit() { RemoveOldTemporaryAttachments(); }

}  // namespace kelvara
