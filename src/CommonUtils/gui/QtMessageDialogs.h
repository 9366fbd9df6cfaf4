// The message boxes of a program with windows: QMessageBox, modal, without owner window.
#pragma once

#include "CommonUtils/MessageDialogs.h"

namespace kelvara {

class TQtMessageDialogs final : public TMessageDialogs {
public:
    int Show(const std::string& caption, const std::string& text, TMsgDlgType type, unsigned buttons) override;
};

}  // namespace kelvara
