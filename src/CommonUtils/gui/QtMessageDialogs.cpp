/*
 * Shows message boxes, file dialogs and folder dialogs with Qt widgets, turning the neutral
 * request into Qt enums and Qt's answer back into an mr code or an optional path. Each call builds
 * its dialog on the stack, runs it with exec() and reads the result before the dialog goes, so the
 * calls share no state. An empty optional means that nothing was chosen. The dialogs are widgets,
 * so a QApplication must exist and the calls belong on its thread.
 */
#include "CommonUtils/gui/QtMessageDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "CommonUtils/CommonUtils.h"
#include "platform/Paths.h"

namespace kelvara {

int TQtMessageDialogs::Show(const std::string& caption, const std::string& text, TMsgDlgType type, unsigned buttons,
                            int helpContext)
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
    // A mask without a known flag, such as 0, gives a box with OK alone.
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), qtButtons);
    if (helpContext > 0)
        box.setProperty("HelpContext", helpContext);  // where F1 looks for the topic
    // Escape reports Qt's escape button, so with a lone OK it gives mrOk and with Yes and No it
    // gives mrNo.
    switch (box.exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrNone;
    }
}

std::optional<std::string> TQtMessageDialogs::FileDialog(const TFileDialogRequest& request)
{
    QFileDialog dialog(nullptr, QString::fromStdString(request.title), {}, QString::fromStdString(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet; opening must not.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    if (!request.initialDir.empty())
        dialog.setDirectory(QString::fromStdString(request.initialDir));
    if (!request.fileName.empty())
        dialog.selectFile(QString::fromStdString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> TQtMessageDialogs::BrowseForFolder(const std::string& caption, const std::string& startFolder)
{
    const std::string start = startFolder.empty() ? ExtractFilePath(GetModuleFileNameLong()) : startFolder;
    QFileDialog dialog(nullptr, QString::fromStdString(caption), QString::fromStdString(start));
    dialog.setFileMode(QFileDialog::Directory);
    // Qt honours ShowDirsOnly only in Directory mode, so it goes together with the mode set above.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace kelvara
