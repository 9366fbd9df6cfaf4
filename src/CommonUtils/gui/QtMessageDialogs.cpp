#include "CommonUtils/gui/QtMessageDialogs.h"

#include <QMessageBox>

namespace kelvara {

int TQtMessageDialogs::Show(const std::string& caption, const std::string& text, TMsgDlgType type, unsigned buttons)
{
    QMessageBox::Icon icon = type == mtWarning       ? QMessageBox::Warning
                             : type == mtError       ? QMessageBox::Critical
                             : type == mtInformation ? QMessageBox::Information
                             : type == mtConfirmation ? QMessageBox::Question
                                                      : QMessageBox::NoIcon;
    QMessageBox::StandardButtons qtButtons;
    if (buttons & mbYes) qtButtons |= QMessageBox::Yes;
    if (buttons & mbNo) qtButtons |= QMessageBox::No;
    if (buttons & mbOK) qtButtons |= QMessageBox::Ok;
    if (buttons & mbCancel) qtButtons |= QMessageBox::Cancel;
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), qtButtons);
    switch (box.exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrNone;
    }
}

}  // namespace kelvara
