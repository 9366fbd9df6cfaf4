// The message boxes and file dialogs of a program with windows: QMessageBox and QFileDialog.
#pragma once

#include "CommonUtils/MessageDialogs.h"

namespace kelvara {

class TQtMessageDialogs final : public TMessageDialogs {
public:
    int Show(const std::string& caption, const std::string& text, TMsgDlgType type, unsigned buttons,
             int helpContext) override;
    // QFileDialog, modal, without owner window.
    std::optional<std::string> FileDialog(const TFileDialogRequest& request) override;
    // QFileDialog choosing an existing folder, modal, without owner window.
    std::optional<std::string> BrowseForFolder(const std::string& caption, const std::string& startFolder) override;
};

}  // namespace kelvara
