// What the main window asks of the pieces built on top of it, one small interface each: the help
// panel at the window's right, the web update check and the support e-mail. The help panel's
// default is the framework's own (ThelpPanelForm) and the update check's the update dialog
// (TUpdateDialogCheck); the e-mail's does nothing (logged), so a window runs before the piece
// exists; a program installs another with setCurrent at start, a test its fake. The tips strip
// (TfTipOfTheDay), the About box (ShowAboutBox) and the help viewer (THelpViewer) have their own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/gui/BaseForm.h"

class QWidget;

namespace kelvara {

// The "Need help?" panel. The window formats the captions of its labels "prompt" and
// "questionLabel" (each holding "%s") with the program name, places it on helpPanelLocation and
// shows it.
class THelpPanelFactory {
public:
    virtual ~THelpPanelFactory() = default;
    // A new panel owned by owner whose links call onClick with the clicked component (its Tag
    // selects the help command); nullptr: no panel, the place stays hidden.
    virtual QWidget* CreateHelpPanel(QWidget* owner, const TOnlineLinkHandler& onClick) = 0;

    static THelpPanelFactory& current();
    static void setCurrent(THelpPanelFactory* factory);
};

// The web update check: a dialog without owner that runs the check and frees itself.
class TUpdateCheck {
public:
    virtual ~TUpdateCheck() = default;
    virtual void StartUpdateCheck() = 0;

    static TUpdateCheck& current();
    static void setCurrent(TUpdateCheck* check);
};

// A file to attach to a support or settings e-mail; a temporary one was made for the e-mail and
// is deleted once the mail program has read it.
struct TEmailAttachment {
    std::string fileName;
    bool temporary = false;
};
// Adds the files to attach.
using TEmailAttachments = std::function<void(std::vector<TEmailAttachment>& files)>;

struct TSupportEmailRequest {
    std::string address;      // the identity's support address
    std::string programName;
    std::string version;
    bool toSupport = false;   // a message to support; else the settings sent on
    TEmailAttachments attachments;
};

// The support e-mail composed in the user's mail program (the program installs one that runs
// SendOutlookEmail).
class TSupportEmail {
public:
    virtual ~TSupportEmail() = default;
    virtual void SendEmail(const TSupportEmailRequest& request) = 0;

    static TSupportEmail& current();
    static void setCurrent(TSupportEmail* email);
};

}  // namespace kelvara
