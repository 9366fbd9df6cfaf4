/*
 * Hands a file or web address to the desktop's opener and turns its numeric result into a success
 * flag or, for commands, an exception.
 */
#include "shell/ShellExc.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/ShellExecute.h"

namespace kelvara {

int ShellExecOpen(const std::string& file, const std::string&, const std::string&, int)
{
    return platform::ShellOpen(file);
}

bool TryShellExecOpen(const std::string& file, const std::string& parameters, const std::string& folder,
                      int showCommand)
{
    return ShellExecOpen(file, parameters, folder, showCommand) > 32;
}

bool ShellExecOrClipboard(const std::string& command)
{
    // It returns true or throws, never false; the command reaches the clipboard before the throw,
    // so the message is already accurate when shown.
    if (TryShellExecOpen(command, {}, {}, SW_SHOW)) return true;
    QGuiApplication::clipboard()->setText(QString::fromStdString(command));
    throw Exception(Format("Shell command failed. It has been copied to the clipboard.\r\n%s", {command}));
}

}  // namespace kelvara
