// The end of a program that comes from outside, and what the program keeps of it:
//   - a termination signal (SIGTERM, which the desktop session and the system send at logout and
//     shutdown; SIGHUP; SIGINT) and the desktop session's own end (the session manager's "die",
//     which Qt delivers as a spontaneous quit event) end the program as closing its main window
//     does, with no question nobody could answer (EndWithoutQuestions);
//   - the session manager's request to save before the session ends (commitDataRequest) saves as
//     closing does, without ending; closing's question is asked only where the manager lets the
//     program ask (TdefaultForm::saveForSession).
// A changed named document is never written over without the user's word: only the default
// document, the window placement and the per-user values are saved unasked.
#pragma once

#include <memory>
#include <string>

#include "CommonUtils/MessageDialogs.h"

namespace kelvara {

// Ends the program without questions: every question and modal dialog from now on is answered
// "Cancel" (logged, never shown), the dialogs and menus open now are closed unanswered, and every
// event loop ends (TApplication::Terminate). The main window then closes as it closes at the end of
// the session (destroyMainForm: TdefaultForm::closeWithoutQuestion, then FormDestroy), and the
// program's main finalises its units. A second request while ending is logged and changes nothing.
// GUI thread only.
void EndWithoutQuestions(const std::string& reason);

// What is answered while nobody can answer: each message is logged with the reason and answered as
// its Cancel (or No, or OK where it has neither) button; file and folder dialogs are cancelled.
class TUnansweredDialogs final : public TMessageDialogs {
public:
    explicit TUnansweredDialogs(std::string reason) : reason_(std::move(reason)) {}
    int Show(const std::string& caption, const std::string& text, TMsgDlgType type, unsigned buttons,
             int helpContext = 0) override;

private:
    std::string reason_;
};

// For a program's main, after its application object and for as long as its main window may run:
// the termination signals and the session manager's requests reach the main window.
class TSessionEnd {
public:
    TSessionEnd();
    ~TSessionEnd();
    TSessionEnd(const TSessionEnd&) = delete;
    TSessionEnd& operator=(const TSessionEnd&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvara
