#include "Redemption/gui/OutlookSupportEmail.h"

#include "Redemption/EmailUtils.h"

namespace kelvara {

void TOutlookSupportEmail::SendEmail(const TSupportEmailRequest& request)
{
    SendOutlookEmail(request.address, request.programName, request.version, request.toSupport,
                     [&request](TAttachmentFiles& attachments, std::string&, std::string&) {
                         std::vector<TEmailAttachment> files;
                         if (request.attachments) request.attachments(files);
                         for (auto& file : files) attachments.push_back({std::move(file.fileName), file.temporary});
                     });
}

namespace {

TOutlookSupportEmail& Instance()
{
    static TOutlookSupportEmail email;
    return email;
}

}  // namespace

void InstallOutlookSupportEmail() { TSupportEmail::setCurrent(&Instance()); }

void UninstallOutlookSupportEmail()
{
    if (&TSupportEmail::current() == &Instance()) TSupportEmail::setCurrent(nullptr);
}

}  // namespace kelvara
