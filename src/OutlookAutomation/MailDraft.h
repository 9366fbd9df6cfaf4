// What the stand-in for the mail program's automation collects of a new e-mail before it is saved
// and shown: the user's mail program on Linux has no automation, so the draft is kept as an .eml
// file and handed to the desktop's mail composer.
#pragma once

#include <string>
#include <vector>

namespace kelvara::outlook {

struct TMailDraft {
    std::string Subject;
    std::string Body;  // lines end in CR LF or LF
    std::vector<std::string> Recipients;
    std::vector<std::string> Attachments;  // full paths, in the order added
};

// The draft as an RFC 5322 message marked unsent (a mail program opens it for editing): a plain
// UTF-8 text part and each attachment's bytes, read now, under its file name. Raises EFOpenError
// naming an attachment that cannot be read, Exception when the e-mail writer cannot be loaded.
std::string DraftToEml(const TMailDraft& draft);

// Where the e-mail writer library (OutlookAutomation/EmlWriter.h) lies, when it is not beside the
// running program or add-in library; the next draft loads it from there.
void SetEmlWriterPath(std::string path);

// Writes the draft as a new file "draft-XXXXXX.eml" (0600) in folder, created when missing, whole or
// not at all; answers its path. Raises EOSError or EInOutError naming the file and the reason.
std::string SaveDraft(const TMailDraft& draft, const std::string& folder);

// The folder where drafts are kept: the user's data folder + "Drafts/".
std::string DraftsFolder();

// The mail composer's argument vector: xdg-email with the subject, the body, each attachment and the
// recipients; each value is one argument, whatever characters it holds.
std::vector<std::string> MailComposerArguments(const TMailDraft& draft);

// Opens the desktop's mail composer on the draft; answers the shell's result code (above 32 on
// success).
int OpenInMailComposer(const TMailDraft& draft);

}  // namespace kelvara::outlook
