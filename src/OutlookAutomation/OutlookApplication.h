// The automation object that stands in for "Outlook.Application" on Linux, where the user's mail
// program has no automation: a new mail item collects a draft (subject, recipients, body,
// attachments); Save writes it as an .eml file into the drafts folder of the user's data folder,
// so nothing is lost if no mail program opens, and Display hands it to the desktop's mail
// composer (xdg-email). The item's MAPIObject offers IMAPIMessage, through which the automation
// library's safe mail item sets the recipients and the body.
#pragma once

#include "olk/ComPtr.h"
#include "olk/Outlook.h"

namespace kelvara::outlook {

// A new automation object (what creating "Outlook.Application" by name gives).
olk::ComPtr<olk::IOutlookApplication> CreateOutlookApplication();

}  // namespace kelvara::outlook
