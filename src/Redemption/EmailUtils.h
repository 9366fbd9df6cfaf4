// The support e-mail: composed in the user's mail program with the program's documents attached
// and left open for the user to complete and send.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvara {

struct TAttachmentFile {
    std::string FileName;    // full path
    bool Temporary = false;  // a file made for this e-mail, not the user's own
};
using TAttachmentFiles = std::vector<TAttachmentFile>;

// Fills the attachments and may name a second component and its version for the body.
using TGetAttachmentsEvent =
    std::function<void(TAttachmentFiles& attachments, std::string& extraName, std::string& extraVersion)>;

// The subject and body of a support request (toSupport) or of a settings e-mail.
std::string SupportEmailSubject(const std::string& appName, bool toSupport);
std::string SupportEmailBody(const std::string& appName, const std::string& appVersion,
                             const std::string& extraName, const std::string& extraVersion, bool toSupport);

// Composes the e-mail through the mail program's automation and the library's safe mail item
// (recipient toAddress only for a support request), saves it to the drafts and displays it.
// Temporary attachments are kept in the attachments folder of the private TEMP until a later
// start (the mail program reads them after this returns). Errors of the mail program or the
// library reach the caller, but for the display, whose errors are logged and ignored.
void SendOutlookEmail(const std::string& toAddress, const std::string& appName, const std::string& appVersion,
                      bool toSupport, const TGetAttachmentsEvent& getAttachments);

// Unit initialisation: removes temporary attachments of earlier e-mails older than a day.
void InitializeEmailUtilsUnit();

}  // namespace kelvara
