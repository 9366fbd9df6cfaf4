// The main window's support e-mail composed in the user's mail program (SendOutlookEmail).
#pragma once

#include "shell/gui/MainWindowServices.h"

namespace kelvara {

class TOutlookSupportEmail final : public TSupportEmail {
public:
    // The window names its own documents: none is marked temporary, so none is moved away.
    void SendEmail(const TSupportEmailRequest& request) override;
};

// Makes the main window's support e-mail this one (the chart program's start), and takes it back.
void InstallOutlookSupportEmail();
void UninstallOutlookSupportEmail();

}  // namespace kelvara
