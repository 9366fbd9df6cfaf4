// Message boxes and message dialogs, through one seam: the program installs the Qt dialogs at
// start (CommonUtils/gui/QtMessageDialogs.h); tests install a recorder, so no test opens a modal
// box. Without an installed seam a message is logged and answered with OK.
//
// The helpers below caption every box with the application title and GetAppTitleVersion, and in
// service mode (switch "svc") never show one: the text goes to the log at the message's level.
#pragma once

#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Format.h"

namespace kelvara {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// Buttons of a message dialog (a set).
inline constexpr unsigned mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8;

// An open or save dialog: the file chosen, or nothing when cancelled.
struct TFileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;      // Qt's form: "Documents (*.kvr);;All files (*)"
    std::string defaultExt;  // added to a name typed without extension ("kvr")
    std::string fileName;    // preset name (and folder)
    std::string initialDir;  // the folder it starts in; empty: the dialog's own choice
};

class TMessageDialogs {
public:
    virtual ~TMessageDialogs() = default;
    // A modal box with text and buttons; answers the modal result of the button pressed. A help
    // context above 0 is the manual's topic that F1 opens in the box.
    virtual int Show(const std::string& caption, const std::string& text, TMsgDlgType type, unsigned buttons,
                     int helpContext = 0) = 0;
    // The default has no window system: logged and cancelled.
    virtual std::optional<std::string> FileDialog(const TFileDialogRequest& request);
    // A folder browser with the caption, opened at startFolder (the running module's folder when
    // empty): the folder chosen, or nothing when cancelled. The default is logged and cancelled.
    virtual std::optional<std::string> BrowseForFolder(const std::string& caption, const std::string& startFolder);

    // The seam in force; nullptr restores the logging default.
    static TMessageDialogs& current();
    static void setCurrent(TMessageDialogs* dialogs);
};

// Service mode: logs text at llInfo. Otherwise an information box with OK.
void ShowInfoMessage(const std::string& text);
// Service mode: logs at llWarn and answers 0. Otherwise a warning dialog with OK, answering its
// result. Then, when abort, raises EAbort "Operation aborted " + text.
int ShowWarningMessage(const std::string& text, bool abort = false);
int ShowWarningMessage(std::string_view format, std::initializer_list<FormatArg> args, bool abort = false);
// The same as an information dialog, logged at llInfo.
int ShowInformationMessage(const std::string& text, bool abort = false);
// The same as an error dialog, logged at llError (the add-in's error messages).
int ShowErrorMessage(const std::string& text, bool abort = false);
int ShowFmt(std::string_view format, std::initializer_list<FormatArg> args, bool abort = false);
// An error raised to the user: an error dialog with its message (logged at llError), whose F1
// opens the error's topic of the manual when it has one.
void ShowExceptionMessage(const std::exception& e);

// A question with the buttons (mbYes | mbNo | mbCancel ...), captioned like the messages; answers
// the modal result of the button pressed.
int ShowConfirmation(const std::string& text, unsigned buttons);

// The application title (the task bar's caption, which message captions start with): what the
// program last set, else the program's name.
std::string ApplicationTitle();
void SetApplicationTitle(std::string title);

}  // namespace kelvara
