// Temporary files handed to the user's mail program as attachments. The mail program reads them
// after the e-mail was displayed (some only when the user sends), so they cannot be deleted once
// attached: they are moved into a folder of their own in the private TEMP and removed there at a
// later start, once they are older than a day.
#pragma once

#include <chrono>
#include <string>

namespace kelvara {

// TEMP + "MailAttachments/".
std::string TemporaryAttachmentsFolder();

// Moves the file into a new subfolder of the attachments folder, keeping its name (the name the
// recipient sees), and answers its new path. Raises EOSError or EInOutError naming the file.
std::string KeepTemporaryAttachment(const std::string& fileName);

// Removes what the attachments folder holds that was put there longer than maxAge ago; what cannot
// be removed is logged and left. Never raises.
void RemoveOldTemporaryAttachments(std::chrono::hours maxAge = std::chrono::hours(24));

}  // namespace kelvara
